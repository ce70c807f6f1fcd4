// One bill: a draft opens in its editor (with Delete), an approved bill shows
// its lines, the ledger entry it posted, its payments and credits, and the
// actions its state allows: Pay bill, Void, Print remittance.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { notify } from '../notices.js';
import { href, navigate } from '../router.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { BillEditor } from './bill-editor.js';
import { BillPayments, PayBill, VoidBill } from './bill-payments.js';
import { DOCUMENT_STATUS_WORDS } from '../components/document-list.js';
import { billReference } from './bills.js';

function DeleteDraft({ bill }) {
  const [open, setOpen] = useState(false);
  async function remove() {
    await api.del(`/api/bills/${bill.id}`, { silent: true });
    notify('Draft bill deleted.', 'info');
    navigate('/bills');
  }
  return html`
    <button type="button" class="btn btn-danger-quiet" onClick=${() => setOpen(true)}>Delete draft</button>
    <${ConfirmDialog} open=${open} title="Delete this draft?" confirmLabel="Delete draft" danger working="Deleting…"
                      onConfirm=${remove} onClose=${() => setOpen(false)}>
      <p>The draft was never posted; nothing in the ledger changes.</p>
    <//>`;
}

function Figure({ label, value }) {
  return html`<div class="figure"><span class="figure-label">${label}</span><span class="figure-value">${formatMoney(value)}</span></div>`;
}

function PostedBill({ bill, onChanged }) {
  return html`
    <div class="figures" aria-label="Bill figures">
      <${Figure} label="Total" value=${bill.total} />
      <${Figure} label="Paid" value=${bill.amount_paid} />
      ${bill.amount_credited > 0 && html`<${Figure} label="Credits applied" value=${bill.amount_credited} />`}
      <${Figure} label="Balance" value=${bill.balance} />
    </div>
    <section class="card">
      <table class="data-table compact">
        <caption class="sr-only">About the bill</caption>
        <tbody>
          <tr><th scope="row">Vendor</th><td>${bill.vendor_name || '(none)'}</td></tr>
          <tr><th scope="row">Bill date</th><td>${formatDate(bill.bill_date)}</td></tr>
          <tr><th scope="row">Due</th><td>${formatDate(bill.due_date)}</td></tr>
          ${bill.terms && html`<tr><th scope="row">Terms</th><td>${bill.terms}</td></tr>`}
          ${bill.property_tag && html`<tr><th scope="row">Segment</th><td>${bill.property_tag}</td></tr>`}
          ${bill.memo && html`<tr><th scope="row">Memo</th><td>${bill.memo}</td></tr>`}
          <tr><th scope="row">Ledger entry</th><td><a href=${href('/journal', { search: billReference(bill) })}>#${bill.txn_id}</a>${bill.void_txn_id && html`, reversed by #${bill.void_txn_id}`}</td></tr>
        </tbody>
      </table>
      <table class="data-table">
        <caption>Expense lines</caption>
        <thead><tr><th>Description</th><th>Account</th><th class="num">Amount</th></tr></thead>
        <tbody>
          ${bill.lines.map((l) => html`<tr key=${l.id}><td>${l.description}</td><td>${l.account_code} · ${l.account_name}</td><td class="num">${formatMoney(l.amount)}</td></tr>`)}
        </tbody>
      </table>
    </section>
    <section class="card" aria-labelledby="bill-payments">
      <h2 id="bill-payments">Payments</h2>
      <${BillPayments} bill=${bill} onChanged=${onChanged} />
      ${bill.credits_applied.length > 0 && html`
        <h2>Credits applied</h2>
        <ul>${bill.credits_applied.map((c) => html`<li key=${c.id}>${c.credit_number}: ${formatMoney(c.amount)} on ${formatDate(c.applied_date)}</li>`)}</ul>`}
    </section>`;
}

export function Bill({ params }) {
  const isNew = params.id === 'new';
  const [state, setState] = useState({ bill: null, loading: !isNew, error: '' });
  const [version, setVersion] = useState(0);

  useEffect(() => {
    if (isNew) return;
    api.get(`/api/bills/${params.id}`, { silent: true })
      .then((bill) => setState({ bill, loading: false, error: '' }))
      .catch((err) => setState({ bill: null, loading: false, error: err.message }));
  }, [params.id, version]);

  const { bill } = state;
  const reload = () => setVersion((v) => v + 1);
  const saved = (id) => (String(id) === params.id ? reload() : navigate(`/bills/${id}`));
  const title = isNew ? 'New bill' : bill ? `Bill ${billReference(bill)}${bill.vendor_name ? ` — ${bill.vendor_name}` : ''}` : 'Bill';
  const actions = bill && html`
    <span class=${`badge ${bill.derived_status === 'overdue' ? 'badge-warn' : ''}`} data-status=${bill.derived_status}>${DOCUMENT_STATUS_WORDS[bill.derived_status] || bill.derived_status}</span>
    <${PayBill} bill=${bill} onChanged=${reload} />
    <${VoidBill} bill=${bill} onChanged=${reload} />
    ${bill.status === 'draft' && html`<${DeleteDraft} bill=${bill} />`}
    <a class="btn" href=${href('/bills')}>All bills</a>`;
  return html`
    <${ScreenHeader} title=${title} actions=${actions} />
    ${state.loading && html`<${Progress} label="Loading the bill…" />`}
    ${state.error && html`<p class="error" role="alert">${state.error}</p>`}
    ${(isNew || (bill && bill.status === 'draft')) && html`<section class="card"><${BillEditor} key=${version} bill=${bill} onSaved=${saved} /></section>`}
    ${bill && bill.status !== 'draft' && html`<${PostedBill} bill=${bill} onChanged=${reload} />`}`;
}
