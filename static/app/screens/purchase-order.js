// One purchase order: an open one opens in its editor with Convert to bill
// (which opens the new draft bill), Cancel, Delete and Print; a converted or
// cancelled one shows its lines and, once converted, the bill made from it.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { notify } from '../notices.js';
import { href, navigate } from '../router.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DocumentView, Figure } from '../components/document-view.js';
import { PurchaseOrderEditor } from './purchase-order-editor.js';

function OrderAction({ label, title, confirmLabel, danger = false, run, children }) {
  const [open, setOpen] = useState(false);
  return html`
    <button type="button" class=${danger ? 'btn btn-danger-quiet' : 'btn'} onClick=${() => setOpen(true)}>${label}</button>
    <${ConfirmDialog} open=${open} title=${title} confirmLabel=${confirmLabel} danger=${danger} working="Working…"
                      onConfirm=${run} onClose=${() => setOpen(false)}>${children}<//>`;
}

function ClosedOrder({ document: po }) {
  return html`
    <div class="figures" aria-label="Purchase order figures"><${Figure} label="Total" value=${po.total} /></div>
    <section class="card">
      <table class="data-table compact">
        <caption class="sr-only">About the purchase order</caption>
        <tbody>
          <tr><th scope="row">Vendor</th><td>${po.vendor_name || '(none)'}</td></tr>
          <tr><th scope="row">PO date</th><td>${formatDate(po.po_date)}</td></tr>
          ${po.expected_date && html`<tr><th scope="row">Expected</th><td>${formatDate(po.expected_date)}</td></tr>`}
          ${po.property_tag && html`<tr><th scope="row">Segment</th><td>${po.property_tag}</td></tr>`}
          ${po.memo && html`<tr><th scope="row">Memo</th><td>${po.memo}</td></tr>`}
          ${po.converted_bill_id && html`<tr><th scope="row">Bill</th><td><a href=${href(`/bills/${po.converted_bill_id}`)}>Draft bill made from this order</a></td></tr>`}
        </tbody>
      </table>
      <table class="data-table">
        <caption>Lines</caption>
        <thead><tr><th>Description</th><th>Account</th><th class="num">Quantity</th><th class="num">Rate</th><th class="num">Amount</th></tr></thead>
        <tbody>
          ${po.lines.map((l) => html`<tr key=${l.id}><td>${l.description}</td><td>${l.account_code} · ${l.account_name}</td>
            <td class="num">${l.qty}</td><td class="num">${formatMoney(l.rate)}</td><td class="num">${formatMoney(l.amount)}</td></tr>`)}
        </tbody>
      </table>
    </section>`;
}

function orderActions(po, reload) {
  const path = `/api/purchase-orders/${po.id}`;
  async function convert() {
    const { bill_id: billId } = await api.post(`${path}/convert`, {}, { silent: true });
    notify(`${po.po_number} converted: its draft bill is open for review.`, 'info');
    navigate(`/bills/${billId}`);
  }
  async function cancel() {
    await api.post(`${path}/cancel`, {}, { silent: true });
    notify(`${po.po_number} cancelled.`, 'info');
    reload();
  }
  async function remove() {
    await api.del(path, { silent: true });
    notify(`${po.po_number} deleted.`, 'info');
    navigate('/purchase-orders');
  }
  return html`
    ${po.status === 'open' && html`
      <${OrderAction} label="Convert to bill" title="Convert this order to a bill?" confirmLabel="Convert to bill" run=${convert}>
        <p>A draft bill dated today is made from the saved lines; approve it once the vendor's bill agrees.</p>
      <//>
      <${OrderAction} label="Cancel order" title="Cancel this order?" confirmLabel="Cancel order" run=${cancel}>
        <p>A cancelled order is kept but can no longer be edited or converted.</p>
      <//>`}
    ${po.status !== 'converted' && html`
      <${OrderAction} label="Delete" title="Delete this order?" confirmLabel="Delete order" danger run=${remove}>
        <p>The order and its lines are removed; nothing in the ledger changes.</p>
      <//>`}
    <a class="btn" href=${`/purchase-orders/${po.id}/print`} target="_blank" rel="noopener">Print</a>
    <a class="btn" href=${href('/purchase-orders')}>All purchase orders</a>`;
}

const EditOrder = ({ document, onSaved }) => html`<${PurchaseOrderEditor} po=${document} onSaved=${onSaved} />`;

export function PurchaseOrder({ params }) {
  return html`
    <${DocumentView} params=${params} api="/api/purchase-orders" screen="/purchase-orders" noun="purchase order"
                     newTitle="New purchase order" editable=${(po) => po.status === 'open'}
                     title=${(po) => `Purchase order ${po.po_number}${po.vendor_name ? ` — ${po.vendor_name}` : ''}`}
                     actions=${orderActions} Editor=${EditOrder} Posted=${ClosedOrder} />`;
}
