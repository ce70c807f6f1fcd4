// Money paid out against a bill: the Pay bill dialog (the balance offered
// as the amount, the asset account it is paid from, the date and a check
// number or memo), the list of payments with their remittance advice and
// removal, and voiding a bill that has no payments.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { todayIso } from '../dates.js';
import { notify } from '../notices.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DateField } from '../components/date-input.js';
import { Modal } from '../components/modal.js';
import { PaymentForm, bankFirst } from '../components/payment-form.js';
import { PaymentsTable } from '../components/payments-table.js';

function recorded(answer) {
  notify(answer.status === 'paid' ? 'Payment recorded: the bill is paid.' : 'Payment recorded.', 'info');
}

export function PayBill({ bill, onChanged }) {
  const { list } = useAccounts();
  const [open, setOpen] = useState(false);
  if (!['open', 'paid'].includes(bill.status)) return null;
  return html`
    <button type="button" class="btn btn-primary" disabled=${bill.balance <= 0} onClick=${() => setOpen(true)}>Pay bill</button>
    <${Modal} open=${open} title="Pay bill" onClose=${() => setOpen(false)}>
      <${PaymentForm} path=${`/api/bills/${bill.id}/payments`} balance=${bill.balance} accounts=${bankFirst(list.filter((a) => a.type === 'asset'))}
                      accountLabel="Paid from" balanceLabel="Still owed" memoLabel="Check number or reference"
                      onCancel=${() => setOpen(false)} onDone=${(answer) => { recorded(answer); setOpen(false); onChanged(); }} />
    <//>`;
}

export function VoidBill({ bill, onChanged }) {
  const [open, setOpen] = useState(false);
  const [date, setDate] = useState(todayIso());
  if (bill.status !== 'open') return null;
  async function voidIt() {
    await api.post(`/api/bills/${bill.id}/void`, { date }, { silent: true });
    notify('Bill voided: a reversing entry was posted.', 'info');
    setOpen(false);
    onChanged();
  }
  return html`
    <button type="button" class="btn btn-danger-quiet" onClick=${() => setOpen(true)}>Void</button>
    <${ConfirmDialog} open=${open} title="Void this bill?" confirmLabel="Void bill" danger working="Voiding…"
                      onConfirm=${voidIt} onClose=${() => setOpen(false)}>
      <p>The approval stays in the ledger and a reversing entry takes it back out of payables.</p>
      <${DateField} label="Void date" value=${date} onChange=${setDate} />
    <//>`;
}

export function BillPayments({ bill, onChanged }) {
  const remittance = (p) => html`
    <a class="btn btn-small" href=${`/bills/${bill.id}/remittance/${p.id}`} target="_blank" rel="noopener">Print remittance</a>
    ${p.txn_id && html`<a class="btn btn-small" href=${`/check/${p.txn_id}/print`} target="_blank" rel="noopener">Print check</a>`}`;
  return html`<${PaymentsTable} payments=${bill.payments} path=${`/api/bills/${bill.id}`} onChanged=${onChanged}
                                actions=${remittance} removedNote="The bill owes that much again." />`;
}
