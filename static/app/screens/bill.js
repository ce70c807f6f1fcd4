// One bill: a draft opens in its editor (with Delete), an approved bill shows
// its lines, the ledger entry it posted, its payments and credits, and the
// actions its state allows: Pay bill, Void, Print remittance.
import { html } from '../html.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { DeleteDraft, DocumentView, EntryRows, ExpenseLinesTable, Figure } from '../components/document-view.js';
import { BillEditor } from './bill-editor.js';
import { BillPayments, PayBill, VoidBill } from './bill-payments.js';
import { billReference } from './bills.js';

function PostedBill({ document: bill, onChanged }) {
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
          <${EntryRows} document=${bill} reference=${billReference(bill)} />
        </tbody>
      </table>
      <${ExpenseLinesTable} lines=${bill.lines} />
    </section>
    <section class="card" aria-labelledby="bill-payments">
      <h2 id="bill-payments">Payments</h2>
      <${BillPayments} bill=${bill} onChanged=${onChanged} />
      ${bill.credits_applied.length > 0 && html`
        <h2>Credits applied</h2>
        <ul>${bill.credits_applied.map((c) => html`<li key=${c.id}><a href=${href(`/vendor-credits/${c.credit_id}`)}>Credit ${c.credit_number}</a>: ${formatMoney(c.amount)} on ${formatDate(c.applied_date)}</li>`)}</ul>`}
    </section>`;
}

const EditBill = ({ document, onSaved }) => html`<${BillEditor} bill=${document} onSaved=${onSaved} />`;

const billActions = (bill, reload) => html`
  <${PayBill} bill=${bill} onChanged=${reload} />
  <${VoidBill} bill=${bill} onChanged=${reload} />
  ${bill.status === 'draft' && html`<${DeleteDraft} path=${`/api/bills/${bill.id}`} list="/bills" noun="bill" />`}
  <a class="btn" href=${href('/bills')}>All bills</a>`;

export function Bill({ params }) {
  return html`
    <${DocumentView} receipts="bill" params=${params} api="/api/bills" screen="/bills" noun="bill" newTitle="New bill"
                     title=${(b) => `Bill ${billReference(b)}${b.vendor_name ? ` — ${b.vendor_name}` : ''}`}
                     actions=${billActions} Editor=${EditBill} Posted=${PostedBill} />`;
}
