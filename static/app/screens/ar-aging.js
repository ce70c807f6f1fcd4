// The aging of receivables and of payables, one screen for both: what each
// customer owes or each vendor is owed, aged into buckets from an as-of
// date, with a bar chart of the buckets; a customer's row opens their
// statement, and Print opens the printable report.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { formatMoney } from '../money.js';
import { useStore } from '../store.js';
import { href, navigate } from '../router.js';
import { DateField } from '../components/date-input.js';
import { SelectField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { isIso, useReport } from '../components/report-data.js';

// One horizontal bar per bucket, scaled to the largest.
export function BucketChart({ keys, labels, amounts }) {
  const largest = Math.max(...keys.map((k) => Math.abs(amounts[k] || 0)), 0.01);
  return html`
    <figure class="card aging-chart" aria-label="Balances by age" style="margin:0 0 1rem">
      <figcaption class="muted">Balances by age</figcaption>
      ${keys.map((k) => html`
        <div key=${k} style="display:grid;grid-template-columns:8rem 1fr 7rem;gap:0.5rem;align-items:center;margin:0.25rem 0">
          <span>${labels[k]}</span>
          <span style="background:#e5e7eb;border-radius:3px;height:0.9rem">
            <span data-bar=${k} style=${`display:block;height:100%;border-radius:3px;background:${k === 'current' ? '#15803d' : '#b45309'};width:${(Math.abs(amounts[k] || 0) / largest) * 100}%`}></span>
          </span>
          <span class="num">${formatMoney(amounts[k] || 0)}</span>
        </div>`)}
    </figure>`;
}

// Open today: what is owed now, aged from the date. As it stood: what was
// owed on the date, which ties to the balance sheet of that day.
const VIEWS = [
  { value: 'open-today', label: 'Open today' },
  { value: 'as-it-stood', label: 'As it stood on the date' },
];

// What differs between the two sides: the report, its rows and where a row leads.
const SIDES = {
  receivable: {
    title: 'Receivables aging', path: '/ar-aging', api: '/api/reports/ar-aging', page: '/reports/ar-aging',
    rows: 'customers', party: 'Customer', empty: 'No open invoices.', progress: 'Aging the open invoices…',
    caption: 'Aging by customer', link: (row) => (row.customer_id === null ? null : `/statements/${row.customer_id}`),
  },
  payable: {
    title: 'Payables aging', path: '/ap-aging', api: '/api/reports/ap-aging', page: '/reports/ap-aging',
    rows: 'vendors', party: 'Vendor', empty: 'No open bills.', progress: 'Aging the open bills…',
    caption: 'Aging by vendor', link: () => null,
  },
};

export const ArAging = ({ query = {} }) => html`<${Aging} side=${SIDES.receivable} query=${query} />`;
export const ApAging = ({ query = {} }) => html`<${Aging} side=${SIDES.payable} query=${query} />`;

function Aging({ side, query }) {
  const format = useStore(dateFormat);
  const [asOf, setAsOf] = useState(query.as_of || todayIso());
  const [view, setView] = useState(query.view === 'as-it-stood' ? 'as-it-stood' : 'open-today');
  const ready = isIso(asOf);
  const asked = view === 'as-it-stood' ? { as_of: asOf, view } : { as_of: asOf };
  const { data, loading, error } = useReport(side.api, ready ? asked : null);
  const keep = (next) => window.history.replaceState(null, '', href(side.path, next));
  const change = (value) => {
    setAsOf(value);
    if (isIso(value)) keep({ ...asked, as_of: value });
  };
  const changeView = (value) => {
    setView(value);
    keep(value === 'as-it-stood' ? { as_of: asOf, view: value } : { as_of: asOf });
  };
  const print = () => window.open(`${side.page}?${new URLSearchParams(asked)}`, '_blank');
  const rows = data ? data[side.rows] : [];
  return html`
    <${ScreenHeader} title=${side.title} actions=${html`<button type="button" class="btn" onClick=${print} disabled=${!ready}>Print</button>`} />
    <div class="toolbar">
      <${DateField} label="As of" value=${asOf} onChange=${change} error=${ready ? '' : `Enter a date such as ${format}.`} />
      <${SelectField} label="Balances" value=${view} onChange=${changeView} options=${VIEWS} />
    </div>
    ${loading && ready && html`<${Progress} label=${side.progress} />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <${BucketChart} keys=${data.buckets} labels=${data.labels} amounts=${data.totals} />
      <section class="card">
        <table class="data-table" aria-label=${side.caption}>
          <caption class="sr-only">Open balances by ${side.party.toLowerCase()} as of ${formatDate(data.as_of)}</caption>
          <thead><tr><th scope="col">${side.party}</th>${data.buckets.map((k) => html`<th scope="col" class="num" key=${k}>${data.labels[k]}</th>`)}<th scope="col" class="num">Total</th></tr></thead>
          <tbody>
            ${rows.length === 0 && html`<tr><td colspan=${data.buckets.length + 2} class="muted">${side.empty}</td></tr>`}
            ${rows.map((row, i) => {
              const to = side.link(row);
              const name = row.customer_name ?? row.vendor_name;
              return html`
              <tr key=${i}>
                <th scope="row">${to === null ? name
                  : html`<a href=${href(to, { as_of: asOf })} onClick=${(e) => { e.preventDefault(); navigate(to, { as_of: asOf }); }}>${name}</a>`}</th>
                ${data.buckets.map((k) => html`<td class="num" key=${k}>${formatMoney(row.buckets[k])}</td>`)}
                <td class="num">${formatMoney(row.total)}</td>
              </tr>`;
            })}
          </tbody>
          <tfoot>
            <tr class="total-row"><th scope="row">Total</th>${data.buckets.map((k) => html`<td class="num" key=${k} data-total=${k}>${formatMoney(data.totals[k])}</td>`)}
              <td class="num" data-total="grand">${formatMoney(data.grand_total)}</td></tr>
          </tfoot>
        </table>
      </section>`}`;
}
