// One customer's statement: their open invoices with what remains on each,
// aged from an as-of date, the amount due, and Print for the letterheaded page.
// As it stood: the invoices open on that date with what was paid by then,
// which ties to the customer's receivable of that day.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { formatMoney } from '../money.js';
import { useStore } from '../store.js';
import { href } from '../router.js';
import { DateField } from '../components/date-input.js';
import { SelectField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { isIso, useReport } from '../components/report-data.js';
import { BucketChart } from './ar-aging.js';
import { EmailButton } from '../components/email-dialog.js';

const VIEWS = [
  { value: 'open-today', label: 'Open today' },
  { value: 'as-it-stood', label: 'As it stood on the date' },
];

export function CustomerStatement({ params, query = {} }) {
  const format = useStore(dateFormat);
  const [asOf, setAsOf] = useState(query.as_of || todayIso());
  const [view, setView] = useState(query.view === 'as-it-stood' ? 'as-it-stood' : 'open-today');
  const ready = isIso(asOf);
  const asked = (date, shown) => (shown === 'as-it-stood' ? { as_of: date, view: shown } : { as_of: date });
  const { data, loading, error } = useReport(`/api/statements/${params.id}`, ready ? asked(asOf, view) : null);
  const keep = (date, shown) => window.history.replaceState(null, '', href(`/statements/${params.id}`, asked(date, shown)));
  const change = (value) => {
    setAsOf(value);
    if (isIso(value)) keep(value, view);
  };
  const changeView = (value) => {
    setView(value);
    keep(asOf, value);
  };
  const print = () => window.open(`/statements/${params.id}/print?${new URLSearchParams(asked(asOf, view))}`, '_blank');
  const actions = html`
    <button type="button" class="btn" onClick=${print} disabled=${!ready || !data}>Print</button>
    <${EmailButton} path=${`/api/statements/${params.id}/email`} extra=${asked(asOf, view)} disabled=${!ready || !data}
                    title=${data ? `E-mail the statement of ${data.customer_name}` : 'E-mail the statement'} />
    <a class="btn" href=${href('/ar-aging', asked(asOf, view))}>Receivables aging</a>`;
  return html`
    <${ScreenHeader} title=${data ? `Statement — ${data.customer_name}` : 'Statement'} actions=${actions} />
    <div class="toolbar">
      <${DateField} label="As of" value=${asOf} onChange=${change} error=${ready ? '' : `Enter a date such as ${format}.`} />
      <${SelectField} label="Balances" value=${view} onChange=${changeView} options=${VIEWS} />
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
