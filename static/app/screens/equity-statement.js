// How owner's equity moved over a period: each equity account's beginning,
// credits, debits and end, and the period's profit flowing in.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { useStore } from '../store.js';
import { DateField } from '../components/date-input.js';
import { Progress } from '../components/progress.js';
import { statementMoney as money } from '../components/statement.js';
import { firstOfYear, isIso, keepInAddress, useReport } from '../components/report-data.js';

export function EquityStatement({ query }) {
  const format = useStore(dateFormat);
  const [fields, setFields] = useState({ start: query.start || firstOfYear(), end: query.end || todayIso() });
  const ready = isIso(fields.start) && isIso(fields.end);
  const { data, loading, error } = useReport('/api/reports/equity', ready ? fields : null);
  const set = (key) => (value) => {
    const next = { ...fields, [key]: value };
    setFields(next);
    keepInAddress('equity', next);
  };
  const dateError = (v) => (isIso(v) ? '' : `Enter a date such as ${format}.`);
  const print = () => window.open(`/reports/equity?${new URLSearchParams(fields)}`, '_blank');

  return html`
    <div class="toolbar">
      <${DateField} label="From" value=${fields.start} onChange=${set('start')} error=${dateError(fields.start)} />
      <${DateField} label="To" value=${fields.end} onChange=${set('end')} error=${dateError(fields.end)} />
      <button type="button" class="btn" onClick=${print} disabled=${!ready}>Printable page</button>
    </div>
    ${loading && ready && html`<${Progress} label="Working out the equity statement…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <article class="statement" aria-label="Statement of owner's equity">
        <h2>Statement of owner's equity, ${formatDate(data.period_start)} to ${formatDate(data.period_end)}</h2>
        <table>
          <caption class="sr-only">Equity accounts</caption>
          <thead><tr><th scope="col">Account</th><th scope="col" class="num">Beginning</th><th scope="col" class="num">Credits</th><th scope="col" class="num">Debits</th><th scope="col" class="num">Ending</th></tr></thead>
          <tbody>
            ${data.sections.map((s) => html`<tr key=${s.code}><td><span class="code">${s.code}</span>${s.name}</td><td class="num">${money(s.begin)}</td><td class="num">${money(s.credits)}</td><td class="num">${money(s.debits)}</td><td class="num">${money(s.end)}</td></tr>`)}
            <tr><td>Net income for the period</td><td></td><td></td><td></td><td class="num">${money(data.net_income)}</td></tr>
          </tbody>
          <tfoot><tr class="grand-row"><td>Total equity</td><td class="num">${money(data.total_begin)}</td><td></td><td></td><td class="num" data-value="total_end">${money(data.total_end)}</td></tr></tfoot>
        </table>
      </article>`}`;
}
