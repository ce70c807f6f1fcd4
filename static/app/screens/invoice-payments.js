// Money coming in against an invoice: the Record payment dialog (the
// balance offered as the amount, the asset account it went into, the date),
// the list of payments with their removal, and voiding an invoice that has
// no payments, saying first what the reversing entry takes back.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { todayIso } from '../dates.js';
import { formatMoney } from '../money.js';
import { notify } from '../notices.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DateField } from '../components/date-input.js';
import { Modal } from '../components/modal.js';
import { PaymentForm, bankFirst } from '../components/payment-form.js';
import { PaymentsTable } from '../components/payments-table.js';

// Asset accounts the money can go into, bank and cash accounts first; never receivables itself.
const depositAccounts = (list) => bankFirst(list.filter((a) => a.type === 'asset' && !/receivable/i.test(a.name)));

function recorded(answer) {
  notify(answer.status === 'paid' ? 'Payment recorded: the invoice is paid.' : 'Payment recorded.', 'info');
}

export function RecordPayment({ invoice, onChanged }) {
  const { list } = useAccounts();
  const [open, setOpen] = useState(false);
  if (!['open', 'paid'].includes(invoice.status)) return null;
  return html`
    <button type="button" class="btn btn-primary" disabled=${invoice.balance <= 0} onClick=${() => setOpen(true)}>Record payment</button>
    <${Modal} open=${open} title="Record payment" onClose=${() => setOpen(false)}>
      <${PaymentForm} path=${`/api/invoices/${invoice.id}/payments`} balance=${invoice.balance} accounts=${depositAccounts(list)}
                      accountLabel="Deposited into" balanceLabel="Still outstanding" memoPlaceholder="Cheque number or reference"
                      onCancel=${() => setOpen(false)} onDone=${(answer) => { recorded(answer); setOpen(false); onChanged(); }} />
    <//>`;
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
  const [open, setOpen] = useState(false);
  const [date, setDate] = useState(todayIso());
  if (invoice.status !== 'open' || invoice.amount_paid > 0) return null;
  async function voidIt() {
    await api.post(`/api/invoices/${invoice.id}/void`, { date }, { silent: true });
    notify('Invoice voided: a reversing entry was posted.', 'info');
    setOpen(false);
    onChanged();
  }
  return html`
    <button type="button" class="btn btn-danger-quiet" onClick=${() => setOpen(true)}>Void</button>
    <${ConfirmDialog} open=${open} title=${`Void invoice ${invoice.invoice_number}?`} confirmLabel="Void invoice" danger
                      working="Voiding…" onConfirm=${voidIt} onClose=${() => setOpen(false)}>
      <p>The finalizing entry stays in the ledger. A reversing entry credits Accounts Receivable
         ${' '}${formatMoney(invoice.total)} and takes the income back out of:</p>
      <ul data-testid="void-reversal">${reversal(invoice).map((text) => html`<li key=${text}>${text}</li>`)}</ul>
      <p>A void invoice takes no payments and cannot be changed again.</p>
      <${DateField} label="Void date" value=${date} onChange=${setDate} />
    <//>`;
}

export function InvoicePayments({ invoice, onChanged }) {
  return html`<${PaymentsTable} payments=${invoice.payments} path=${`/api/invoices/${invoice.id}`} onChanged=${onChanged}
                                removedNote="The invoice owes that much again." />`;
}
