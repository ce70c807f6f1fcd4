// One customer's statement: their open invoices with what remains on each,
// aged from an as-of date, the amount due, and Print for the letterheaded page.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { formatMoney } from '../money.js';
import { useStore } from '../store.js';
import { href } from '../router.js';
import { DateField } from '../components/date-input.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { isIso, useReport } from '../components/report-data.js';
import { BucketChart } from './ar-aging.js';
import { EmailButton } from '../components/email-dialog.js';

export function CustomerStatement({ params, query = {} }) {
  const format = useStore(dateFormat);
  const [asOf, setAsOf] = useState(query.as_of || todayIso());
  const ready = isIso(asOf);
  const { data, loading, error } = useReport(`/api/statements/${params.id}`, ready ? { as_of: asOf } : null);
  const change = (value) => {
    setAsOf(value);
    if (isIso(value)) window.history.replaceState(null, '', href(`/statements/${params.id}`, { as_of: value }));
  };
  const print = () => window.open(`/statements/${params.id}/print?as_of=${encodeURIComponent(asOf)}`, '_blank');
  const actions = html`
    <button type="button" class="btn" onClick=${print} disabled=${!ready || !data}>Print</button>
    <${EmailButton} path=${`/api/statements/${params.id}/email`} extra=${{ as_of: asOf }} disabled=${!ready || !data}
                    title=${data ? `E-mail the statement of ${data.customer_name}` : 'E-mail the statement'} />
    <a class="btn" href=${href('/ar-aging', { as_of: asOf })}>Receivables aging</a>`;
  return html`
    <${ScreenHeader} title=${data ? `Statement — ${data.customer_name}` : 'Statement'} actions=${actions} />
    <div class="toolbar">
      <${DateField} label="As of" value=${asOf} onChange=${change} error=${ready ? '' : `Enter a date such as ${format}.`} />
    </div>
    ${loading && ready && html`<${Progress} label="Gathering the open invoices…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <div class="figures" aria-label="Statement figures">
        <div class="figure"><span class="figure-label">Amount due</span><span class="figure-value" data-figure="due">${formatMoney(data.total_due)}</span></div>
      </div>
      <${BucketChart} keys=${Object.keys(data.labels)} labels=${data.labels} amounts=${data.buckets} />
      <section class="card">
        <table class="data-table" aria-label="Open invoices">
          <caption class="sr-only">Open invoices as of ${formatDate(data.as_of)}</caption>
          <thead><tr><th scope="col">Invoice</th><th scope="col">Date</th><th scope="col">Due</th><th scope="col" class="num">Total</th>
            <th scope="col" class="num">Paid</th><th scope="col" class="num">Balance</th><th scope="col">Age</th><th scope="col" class="num">Days overdue</th></tr></thead>
          <tbody>
            ${data.invoices.length === 0 && html`<tr><td colspan="8" class="muted">Nothing is open for this customer.</td></tr>`}
            ${data.invoices.map((i) => html`
              <tr key=${i.invoice_id}>
                <td><a href=${href(`/invoices/${i.invoice_id}`)}>${i.invoice_number || `#${i.invoice_id}`}</a></td>
                <td>${formatDate(i.invoice_date)}</td><td>${formatDate(i.due_date)}</td>
                <td class="num">${formatMoney(i.total)}</td><td class="num">${formatMoney(i.paid)}</td><td class="num">${formatMoney(i.balance)}</td>
                <td>${data.labels[i.bucket]}</td><td class="num">${i.days_overdue}</td>
              </tr>`)}
          </tbody>
        </table>
      </section>`}`;
}
