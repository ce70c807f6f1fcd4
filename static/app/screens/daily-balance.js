// The balance of one account after each day on which it moved, over a range
// of dates: a chart with the days below zero marked, the range's high and
// low, and a row per day that moved.
import { useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { formatMoney } from '../money.js';
import { useStore } from '../store.js';
import { balanceChartData, balanceChartOptions } from '../components/balance-chart.js';
import { Chart } from '../components/chart.js';
import { DataTable } from '../components/data-table.js';
import { DateField } from '../components/date-input.js';
import { SelectField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { firstOfYear, isIso, keepInAddress, useReport } from '../components/report-data.js';

const COLUMNS = [
  { key: 'date', label: 'Date', kind: 'date' },
  { key: 'money_in', label: 'Money in', kind: 'money' },
  { key: 'money_out', label: 'Money out', kind: 'money' },
  { key: 'change', label: 'Change', kind: 'money' },
  { key: 'balance', label: 'Balance', kind: 'money' },
  { key: 'entries', label: 'Entries' },
];

export function DailyBalance({ query }) {
  const format = useStore(dateFormat);
  const [fields, setFields] = useState({ account_id: query.account_id || '', start: query.start || firstOfYear(), end: query.end || todayIso() });
  const ready = isIso(fields.start) && isIso(fields.end);
  const request = ready ? Object.fromEntries(Object.entries(fields).filter(([, v]) => v !== '')) : null;
  const { data, loading, error } = useReport('/api/reports/daily-balance', request);
  const set = (key) => (value) => {
    const next = { ...fields, [key]: value };
    setFields(next);
    keepInAddress('daily-balance', next);
  };
  const dateError = (v) => (isIso(v) ? '' : `Enter a date such as ${format}.`);
  const options = useMemo(() => balanceChartOptions(formatMoney), []);
  const chartData = useMemo(() => (data ? balanceChartData(data.rows) : null), [data]);
  const accounts = data ? data.accounts.map((a) => ({ value: String(a.id), label: `${a.code} ${a.name}` })) : [];
  const print = () => window.open(`/reports/daily-balance?${new URLSearchParams(request || {})}`, '_blank');

  return html`
    <div class="toolbar">
      <${SelectField} label="Account" value=${fields.account_id || (data && data.account ? String(data.account.id) : '')} options=${accounts} onChange=${set('account_id')} />
      <${DateField} label="From" value=${fields.start} onChange=${set('start')} error=${dateError(fields.start)} />
      <${DateField} label="To" value=${fields.end} onChange=${set('end')} error=${dateError(fields.end)} />
      <button type="button" class="btn" onClick=${print} disabled=${!ready}>Printable page</button>
    </div>
    ${loading && ready && html`<${Progress} label="Working out the daily balance…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && !data.account && html`<p>There is no account to show.</p>`}
    ${data && data.account && html`
      <article class="statement" aria-label="Daily balance">
        <h2>Daily balance of ${data.account.code} ${data.account.name}</h2>
        <p>${formatDate(data.start)} to ${formatDate(data.end)}: opening <strong data-value="opening">${formatMoney(data.opening)}</strong>, closing <strong data-value="closing">${formatMoney(data.closing)}</strong>.</p>
        ${data.stats && html`<p class="muted" data-value="stats">Highest ${formatMoney(data.stats.high)} on ${formatDate(data.stats.high_date)}; lowest ${formatMoney(data.stats.low)} on ${formatDate(data.stats.low_date)}; ${data.stats.negative_days} of ${data.stats.changes} days that moved ended below zero.</p>`}
        ${data.rows.length > 0 && html`<${Chart} options=${options} data=${chartData} label="Balance after each day that moved; red points are days below zero" />`}
        <${DataTable} caption="Days on which the balance moved" columns=${COLUMNS} rows=${data.rows} rowKey=${(r) => r.date}
          rowClass=${(r) => (r.balance < 0 ? 'negative' : '')} empty="The balance did not move in this range." />
      </article>`}`;
}
