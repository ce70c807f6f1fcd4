// One invoice: a draft opens in its editor (with Delete), a finalized invoice
// shows its lines, the ledger entries it posted (one click to the journal),
// its payments, and the actions its state allows: Record payment, Void.
import { html } from '../html.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { DeleteDraft, DocumentView, Figure } from '../components/document-view.js';
import { InvoiceEditor } from './invoice-editor.js';
import { InvoicePayments, RecordPayment, VoidInvoice } from './invoice-payments.js';
import { EmailButton } from '../components/email-dialog.js';

function PostedInvoice({ document: invoice, onChanged }) {
  const entries = href('/journal', { search: invoice.invoice_number });
  return html`
    <div class="figures" aria-label="Invoice figures">
      <${Figure} label="Total" value=${invoice.total} />
      <${Figure} label="Paid" value=${invoice.amount_paid} />
      <${Figure} label="Balance" value=${invoice.balance} />
    </div>
    <section class="card">
      <table class="data-table compact">
        <caption class="sr-only">About the invoice</caption>
        <tbody>
          <tr><th scope="row">Customer</th><td>${invoice.customer_name || '(none)'}</td></tr>
          <tr><th scope="row">Invoice date</th><td>${formatDate(invoice.invoice_date)}</td></tr>
          <tr><th scope="row">Due</th><td>${formatDate(invoice.due_date)}</td></tr>
          ${invoice.terms && html`<tr><th scope="row">Terms</th><td>${invoice.terms}</td></tr>`}
          ${invoice.property_tag && html`<tr><th scope="row">Segment</th><td>${invoice.property_tag}</td></tr>`}
          ${invoice.memo && html`<tr><th scope="row">Memo</th><td>${invoice.memo}</td></tr>`}
          <tr><th scope="row">Ledger entries</th>
              <td><a href=${entries}>#${invoice.txn_id}${invoice.void_txn_id ? `, reversed by #${invoice.void_txn_id}` : ''} and the payments, in the journal</a></td></tr>
        </tbody>
      </table>
      <table class="data-table">
        <caption>Line items</caption>
        <thead><tr><th>Description</th><th class="num">Quantity</th><th class="num">Rate</th><th>Account</th><th class="num">Amount</th></tr></thead>
        <tbody>
          ${invoice.lines.map((l) => html`
            <tr key=${l.id}><td>${l.description}</td><td class="num">${l.qty}</td><td class="num">${formatMoney(l.rate)}</td>
              <td>${l.account_code} · ${l.account_name}</td><td class="num">${formatMoney(l.amount)}</td></tr>`)}
        </tbody>
      </table>
    </section>
    <section class="card" aria-labelledby="invoice-payments">
      <h2 id="invoice-payments">Payments</h2>
      <${InvoicePayments} invoice=${invoice} onChanged=${onChanged} />
    </section>`;
}

const EditInvoice = ({ document, onSaved }) => html`<${InvoiceEditor} invoice=${document} onSaved=${onSaved} />`;

const invoiceActions = (invoice, reload) => html`
  <${RecordPayment} invoice=${invoice} onChanged=${reload} />
  <${VoidInvoice} invoice=${invoice} onChanged=${reload} />
  ${invoice.status === 'draft' && html`<${DeleteDraft} path=${`/api/invoices/${invoice.id}`} list="/invoices" noun="invoice"
                                                     title=${`Delete draft ${invoice.invoice_number}?`} />`}
  <button type="button" class="btn" onClick=${() => window.open(`/invoices/${invoice.id}/print`, '_blank')}>Print</button>
  ${!['draft', 'void'].includes(invoice.status) && html`<${EmailButton} path=${`/api/invoices/${invoice.id}/email`} title=${`E-mail invoice ${invoice.invoice_number || `#${invoice.id}`}`} />`}
  <a class="btn" href=${href('/invoices')}>All invoices</a>`;

export function Invoice({ params }) {
  return html`
    <${DocumentView} receipts="invoice" params=${params} api="/api/invoices" screen="/invoices" noun="invoice" newTitle="New invoice"
                     title=${(i) => `Invoice ${i.invoice_number}${i.customer_name ? ` — ${i.customer_name}` : ''}`}
                     actions=${invoiceActions} Editor=${EditInvoice} Posted=${PostedInvoice} />`;
}
