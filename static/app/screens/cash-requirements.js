// Cash requirements: the open bills grouped by when they fall due, counted
// from an as-of date, each with a Pay action that opens the bill to record
// its payment.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { formatMoney } from '../money.js';
import { useStore } from '../store.js';
import { href, navigate } from '../router.js';
import { DateField } from '../components/date-input.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { isIso, useReport } from '../components/report-data.js';

export function CashRequirements({ query = {} }) {
  const format = useStore(dateFormat);
  const [asOf, setAsOf] = useState(query.as_of || todayIso());
  const ready = isIso(asOf);
  const { data, loading, error } = useReport('/api/reports/cash-requirements', ready ? { as_of: asOf } : null);
  const change = (value) => {
    setAsOf(value);
    if (isIso(value)) window.history.replaceState(null, '', href('/cash-requirements', { as_of: value }));
  };
  return html`
    <${ScreenHeader} title="Cash requirements" actions=${html`
      <a class="btn" href=${`/reports/cash-requirements?as_of=${encodeURIComponent(asOf)}`} target="_blank" rel="noopener">Print</a>`} />
    <div class="toolbar">
      <${DateField} label="As of" value=${asOf} onChange=${change} error=${ready ? '' : `Enter a date such as ${format}.`} />
    </div>
    ${loading && ready && html`<${Progress} label="Sorting the open bills…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <p class="list-summary" role="status">${formatMoney(data.grand_total)} open on bills as of ${formatDate(data.as_of)}.</p>
      ${data.buckets.map((key) => {
        const section = data.sections[key];
        return html`
        <section class="card" key=${key} aria-label=${data.labels[key]}>
          <h2>${data.labels[key]} <span class="muted">· ${formatMoney(section.total)}</span></h2>
          ${section.items.length === 0 ? html`<p class="muted">Nothing falls due here.</p>` : html`
            <table class="data-table" aria-label=${`${data.labels[key]} bills`}>
              <thead><tr><th scope="col">Due</th><th scope="col">Bill</th><th scope="col">Vendor</th><th scope="col" class="num">Balance</th><th scope="col"><span class="sr-only">Pay</span></th></tr></thead>
              <tbody>
                ${section.items.map((item) => html`
                  <tr key=${item.bill_id}>
                    <td>${formatDate(item.due_date)}</td><td>${item.bill_number}</td><td>${item.vendor_name}</td>
                    <td class="num">${formatMoney(item.balance)}</td>
                    <td><a class="btn btn-small" href=${href(`/bills/${item.bill_id}`)} aria-label=${`Pay ${item.bill_number} of ${item.vendor_name}`}
                           onClick=${(e) => { e.preventDefault(); navigate(`/bills/${item.bill_id}`); }}>Pay</a></td>
                  </tr>`)}
              </tbody>
            </table>`}
        </section>`;
      })}`}`;
}
