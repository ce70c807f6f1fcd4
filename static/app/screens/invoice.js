// One invoice: a draft opens in its editor (with Delete), a finalized invoice
// shows its lines, the ledger entries it posted (one click to the journal),
// its payments, and the actions its state allows: Record payment, Void.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { notify } from '../notices.js';
import { href, navigate } from '../router.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DOCUMENT_STATUS_WORDS } from '../components/document-list.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { InvoiceEditor } from './invoice-editor.js';
import { InvoicePayments, RecordPayment, VoidInvoice } from './invoice-payments.js';
import { EmailButton } from '../components/email-dialog.js';

function DeleteDraft({ invoice }) {
  const [open, setOpen] = useState(false);
  async function remove() {
    await api.del(`/api/invoices/${invoice.id}`, { silent: true });
    notify('Draft invoice deleted.', 'info');
    navigate('/invoices');
  }
  return html`
    <button type="button" class="btn btn-danger-quiet" onClick=${() => setOpen(true)}>Delete draft</button>
    <${ConfirmDialog} open=${open} title=${`Delete draft ${invoice.invoice_number}?`} confirmLabel="Delete draft" danger
                      working="Deleting…" onConfirm=${remove} onClose=${() => setOpen(false)}>
      <p>The draft was never posted; nothing in the ledger changes.</p>
    <//>`;
}

function Figure({ label, value }) {
  return html`<div class="figure"><span class="figure-label">${label}</span><span class="figure-value" data-figure=${label.toLowerCase()}>${formatMoney(value)}</span></div>`;
}

function PostedInvoice({ invoice, onChanged }) {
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

export function Invoice({ params }) {
  const isNew = params.id === 'new';
  const [state, setState] = useState({ invoice: null, loading: !isNew, error: '' });
  const [version, setVersion] = useState(0);

  useEffect(() => {
    if (isNew) return;
    api.get(`/api/invoices/${params.id}`, { silent: true })
      .then((invoice) => setState({ invoice, loading: false, error: '' }))
      .catch((err) => setState({ invoice: null, loading: false, error: err.message }));
  }, [params.id, version]);

  const { invoice } = state;
  const reload = () => setVersion((v) => v + 1);
  const saved = (id) => (String(id) === params.id ? reload() : navigate(`/invoices/${id}`));
  const title = isNew ? 'New invoice'
    : invoice ? `Invoice ${invoice.invoice_number}${invoice.customer_name ? ` — ${invoice.customer_name}` : ''}` : 'Invoice';
  const actions = invoice && html`
    <span class=${`badge ${invoice.derived_status === 'overdue' ? 'badge-warn' : ''}`} data-status=${invoice.derived_status}>${DOCUMENT_STATUS_WORDS[invoice.derived_status] || invoice.derived_status}</span>
    <${RecordPayment} invoice=${invoice} onChanged=${reload} />
    <${VoidInvoice} invoice=${invoice} onChanged=${reload} />
    ${invoice.status === 'draft' && html`<${DeleteDraft} invoice=${invoice} />`}
    <button type="button" class="btn" onClick=${() => window.open(`/invoices/${invoice.id}/print`, '_blank')}>Print</button>
    ${!['draft', 'void'].includes(invoice.status) && html`<${EmailButton} path=${`/api/invoices/${invoice.id}/email`} title=${`E-mail invoice ${invoice.invoice_number || `#${invoice.id}`}`} />`}
    <a class="btn" href=${href('/invoices')}>All invoices</a>`;
  return html`
    <${ScreenHeader} title=${title} actions=${actions} />
    ${state.loading && html`<${Progress} label="Loading the invoice…" />`}
    ${state.error && html`<p class="error" role="alert">${state.error}</p>`}
    ${(isNew || (invoice && invoice.status === 'draft')) && html`<section class="card"><${InvoiceEditor} key=${version} invoice=${invoice} onSaved=${saved} /></section>`}
    ${invoice && invoice.status !== 'draft' && html`<${PostedInvoice} invoice=${invoice} onChanged=${reload} />`}`;
}
