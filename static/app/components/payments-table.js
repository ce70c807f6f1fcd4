// The payments recorded against a document (an invoice, a bill), each with
// its ledger entry and a Remove that asks first; removing deletes the
// payment and its entry. `path` is the document's API path
// (/api/invoices/5); `actions(payment)` may add buttons to a row.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { notify } from '../notices.js';
import { ConfirmDialog } from './confirm-dialog.js';

export function PaymentsTable({ payments, path, onChanged, actions = null, removedNote = '' }) {
  const [removing, setRemoving] = useState(null);
  async function remove() {
    await api.del(`${path}/payments/${removing.id}`, { silent: true });
    notify('Payment removed.', 'info');
    setRemoving(null);
    onChanged();
  }
  if (payments.length === 0) return html`<p class="muted">No payments yet.</p>`;
  const paymentName = (p) => `the payment of ${formatMoney(p.amount)} on ${formatDate(p.paid_date)}`;
  return html`
    <table class="data-table">
      <caption class="sr-only">Payments</caption>
      <thead><tr><th>Paid</th><th class="num">Amount</th><th>Ledger entry</th><th><span class="sr-only">Actions</span></th></tr></thead>
      <tbody>
        ${payments.map((p) => html`
          <tr key=${p.id}>
            <td>${formatDate(p.paid_date)}</td>
            <td class="num">${formatMoney(p.amount)}</td>
            <td>${p.txn_id ? `#${p.txn_id}` : ''}</td>
            <td class="toolbar-actions">
              ${actions && actions(p)}
              <button type="button" class="btn btn-small btn-danger-quiet" onClick=${() => setRemoving(p)}
                      aria-label=${`Remove ${paymentName(p)}`}>Remove</button>
            </td>
          </tr>`)}
      </tbody>
    </table>
    <${ConfirmDialog} open=${removing !== null} title="Remove this payment?" confirmLabel="Remove payment" danger
                      working="Removing…" onConfirm=${remove} onClose=${() => setRemoving(null)}>
      <p>${removing && `${paymentName(removing).replace(/^t/, 'T')} and its ledger entry are deleted.${removedNote ? ` ${removedNote}` : ''}`}</p>
    <//>`;
}
