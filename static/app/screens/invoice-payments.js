// Money coming in against an invoice: the Record payment dialog (the
// balance offered as the amount, the asset account it went into, the date),
// the list of payments with their removal, and voiding an invoice that has
// no payments, saying first what the reversing entry takes back.
import { html } from '../html.js';
import { useAccounts } from '../accounts.js';
import { formatMoney } from '../money.js';
import { RecordDocumentPayment, VoidDocument } from '../components/document-payments.js';
import { bankFirst } from '../components/payment-form.js';
import { PaymentsTable } from '../components/payments-table.js';

// Asset accounts the money can go into, bank and cash accounts first; never receivables itself.
const depositAccounts = (list) => bankFirst(list.filter((a) => a.type === 'asset' && !/receivable/i.test(a.name)));

export function RecordPayment({ invoice, onChanged }) {
  const { list } = useAccounts();
  return html`
    <${RecordDocumentPayment} document=${invoice} path=${`/api/invoices/${invoice.id}`} label="Record payment" noun="invoice"
                              onChanged=${onChanged} accounts=${depositAccounts(list)} accountLabel="Deposited into"
                              balanceLabel="Still outstanding" memoPlaceholder="Cheque number or reference" />`;
}

// What the reversing entry posts: receivables credited the total, each income account debited its lines.
function reversal(invoice) {
  const byAccount = new Map();
  for (const line of invoice.lines) {
    const name = line.account_name ? `${line.account_code} · ${line.account_name}` : 'an account no longer in the chart';
    byAccount.set(name, (byAccount.get(name) || 0) + Math.round(line.amount * 100));
  }
  return [...byAccount].map(([name, cents]) => `${name}: ${formatMoney(cents / 100)}`);
}

export function VoidInvoice({ invoice, onChanged }) {
  return html`
    <${VoidDocument} allowed=${invoice.status === 'open' && !(invoice.amount_paid > 0)} path=${`/api/invoices/${invoice.id}`}
                     title=${`Void invoice ${invoice.invoice_number}?`} confirmLabel="Void invoice"
                     done="Invoice voided: a reversing entry was posted." onChanged=${onChanged}>
      <p>The finalizing entry stays in the ledger. A reversing entry credits Accounts Receivable
         ${' '}${formatMoney(invoice.total)} and takes the income back out of:</p>
      <ul data-testid="void-reversal">${reversal(invoice).map((text) => html`<li key=${text}>${text}</li>`)}</ul>
      <p>A void invoice takes no payments and cannot be changed again.</p>
    <//>`;
}

export function InvoicePayments({ invoice, onChanged }) {
  return html`<${PaymentsTable} payments=${invoice.payments} path=${`/api/invoices/${invoice.id}`} onChanged=${onChanged}
                                removedNote="The invoice owes that much again." />`;
}
