// Money paid out against a bill: the Pay bill dialog (the balance offered
// as the amount, the asset account it is paid from, the date and a check
// number or memo), the list of payments with their remittance advice and
// removal, and voiding a bill that has no payments.
import { html } from '../html.js';
import { useAccounts } from '../accounts.js';
import { RecordDocumentPayment, VoidDocument } from '../components/document-payments.js';
import { bankFirst } from '../components/payment-form.js';
import { PaymentsTable } from '../components/payments-table.js';

export function PayBill({ bill, onChanged }) {
  const { list } = useAccounts();
  return html`
    <${RecordDocumentPayment} document=${bill} path=${`/api/bills/${bill.id}`} label="Pay bill" noun="bill" onChanged=${onChanged}
                              accounts=${bankFirst(list.filter((a) => a.type === 'asset'))} accountLabel="Paid from"
                              balanceLabel="Still owed" memoLabel="Check number or reference" />`;
}

export function VoidBill({ bill, onChanged }) {
  return html`
    <${VoidDocument} allowed=${bill.status === 'open'} path=${`/api/bills/${bill.id}`} title="Void this bill?"
                     confirmLabel="Void bill" done="Bill voided: a reversing entry was posted." onChanged=${onChanged}>
      <p>The approval stays in the ledger and a reversing entry takes it back out of payables.</p>
    <//>`;
}

export function BillPayments({ bill, onChanged }) {
  const remittance = (p) => html`
    <a class="btn btn-small" href=${`/bills/${bill.id}/remittance/${p.id}`} target="_blank" rel="noopener">Print remittance</a>
    ${p.txn_id && html`<a class="btn btn-small" href=${`/check/${p.txn_id}/print`} target="_blank" rel="noopener">Print check</a>`}`;
  return html`<${PaymentsTable} payments=${bill.payments} path=${`/api/bills/${bill.id}`} onChanged=${onChanged}
                                actions=${remittance} removedNote="The bill owes that much again." />`;
}
