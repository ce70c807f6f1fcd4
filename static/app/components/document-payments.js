// What the payment and void actions of documents share: the button that
// opens the payment dialog with the balance offered, and the Void button
// whose confirmation asks for the void date and posts the reversing entry.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { proposedDate } from '../dates.js';
import { notify } from '../notices.js';
import { ConfirmDialog } from './confirm-dialog.js';
import { DateField } from './date-input.js';
import { Modal } from './modal.js';
import { PaymentForm } from './payment-form.js';

// `document` has status and balance; `path` is its API route; `noun` names it
// in the notice; the rest goes to the payment form.
export function RecordDocumentPayment({ document: doc, path, label, noun, onChanged, ...form }) {
  const [open, setOpen] = useState(false);
  if (!['open', 'paid'].includes(doc.status)) return null;
  const done = (answer) => {
    notify(answer.status === 'paid' ? `Payment recorded: the ${noun} is paid.` : 'Payment recorded.', 'info');
    setOpen(false);
    onChanged();
  };
  return html`
    <button type="button" class="btn btn-primary" disabled=${doc.balance <= 0} onClick=${() => setOpen(true)}>${label}</button>
    <${Modal} open=${open} title=${label} onClose=${() => setOpen(false)}>
      <${PaymentForm} path=${`${path}/payments`} balance=${doc.balance} onCancel=${() => setOpen(false)} onDone=${done} ...${form} />
    <//>`;
}

// Shown only when `allowed`; the children say what the reversing entry does.
export function VoidDocument({ allowed, path, title, confirmLabel, done, onChanged, children }) {
  const [open, setOpen] = useState(false);
  const [date, setDate] = useState(proposedDate());
  if (!allowed) return null;
  async function voidIt() {
    await api.post(`${path}/void`, { date }, { silent: true });
    notify(done, 'info');
    setOpen(false);
    onChanged();
  }
  return html`
    <button type="button" class="btn btn-danger-quiet" onClick=${() => { setDate(proposedDate()); setOpen(true); }}>Void</button>
    <${ConfirmDialog} open=${open} title=${title} confirmLabel=${confirmLabel} danger working="Voiding…"
                      onConfirm=${voidIt} onClose=${() => setOpen(false)}>
      ${children}
      <${DateField} label="Void date" value=${date} onChange=${setDate} />
    <//>`;
}
