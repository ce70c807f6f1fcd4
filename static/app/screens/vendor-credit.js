// One vendor credit: a draft opens in its editor, a posted credit shows its
// figures, lines and the bills it was applied to (each application can be
// taken back), with "Apply to bills" while something remains and Void while
// nothing is applied.
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { notify } from '../notices.js';
import { href } from '../router.js';
import { VoidDocument } from '../components/document-payments.js';
import { DeleteDraft, DocumentView, EntryRows, ExpenseLinesTable, Figure } from '../components/document-view.js';
import { VendorCreditEditor } from './vendor-credit-editor.js';

export const creditReference = (credit) => credit.credit_number || `VC#${credit.id}`;

function VoidCredit({ credit, onChanged }) {
  return html`
    <${VoidDocument} allowed=${credit.status === 'open' && credit.applications.length === 0} path=${`/api/vendor-credits/${credit.id}`}
                     title="Void this credit?" confirmLabel="Void credit" done="Vendor credit voided: a reversing entry was posted."
                     onChanged=${onChanged}>
      <p>The posting stays in the ledger and a reversing entry puts the amount back into payables.</p>
    <//>`;
}

function PostedCredit({ document: credit, onChanged }) {
  async function unapply(application) {
    await api.del(`/api/vendor-credits/${credit.id}/applications/${application.id}`, { silent: true });
    notify(`Credit taken back from bill ${application.bill_number}: it owes that much again.`, 'info');
    onChanged();
  }
  return html`
    <div class="figures" aria-label="Credit figures">
      <${Figure} label="Total" value=${credit.total} />
      <${Figure} label="Applied" value=${credit.applied} />
      <${Figure} label="Remaining" value=${credit.remaining} />
    </div>
    <section class="card">
      <table class="data-table compact">
        <caption class="sr-only">About the credit</caption>
        <tbody>
          <tr><th scope="row">Vendor</th><td>${credit.vendor_name || '(none)'}</td></tr>
          <tr><th scope="row">Credit date</th><td>${formatDate(credit.credit_date)}</td></tr>
          <${EntryRows} document=${credit} reference=${creditReference(credit)} />
        </tbody>
      </table>
      <${ExpenseLinesTable} lines=${credit.lines} />
    </section>
    <section class="card" aria-labelledby="credit-applications">
      <h2 id="credit-applications">Applied to bills</h2>
      ${credit.applications.length === 0 ? html`<p>Not applied to any bill yet.</p>` : html`
        <table class="data-table">
          <caption class="sr-only">Applications of the credit</caption>
          <thead><tr><th>Bill</th><th>Date</th><th class="num">Amount</th><th><span class="sr-only">Actions</span></th></tr></thead>
          <tbody>
            ${credit.applications.map((a) => html`
              <tr key=${a.id}>
                <td><a href=${href(`/bills/${a.bill_id}`)}>${a.bill_number}</a></td><td>${formatDate(a.applied_date)}</td>
                <td class="num">${formatMoney(a.amount)}</td>
                <td><button type="button" class="btn btn-small" onClick=${() => unapply(a)}>Unapply</button></td>
              </tr>`)}
          </tbody>
        </table>`}
    </section>`;
}

const EditCredit = ({ document, onSaved }) => html`<${VendorCreditEditor} credit=${document} onSaved=${onSaved} />`;

const creditActions = (credit, reload) => html`
  ${credit.status === 'open' && credit.remaining > 0 && html`<a class="btn btn-primary" href=${href(`/vendor-credits/${credit.id}/apply`)}>Apply to bills</a>`}
  <${VoidCredit} credit=${credit} onChanged=${reload} />
  ${credit.status === 'draft' && html`<${DeleteDraft} path=${`/api/vendor-credits/${credit.id}`} list="/vendor-credits" noun="credit" />`}
  <a class="btn" href=${href('/vendor-credits')}>All vendor credits</a>`;

export function VendorCredit({ params }) {
  return html`
    <${DocumentView} params=${params} api="/api/vendor-credits" screen="/vendor-credits" noun="vendor credit"
                     newTitle="New vendor credit"
                     title=${(c) => `Vendor credit ${creditReference(c)}${c.vendor_name ? ` — ${c.vendor_name}` : ''}`}
                     actions=${creditActions} Editor=${EditCredit} Posted=${PostedCredit} />`;
}
