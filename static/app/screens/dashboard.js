// The first screen: the year so far, bank balances, the last six months and
// the latest entries.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatMoney } from '../money.js';
import { Chart, CHART_COLOURS, categoryChartOptions } from '../components/chart.js';
import { DataTable } from '../components/data-table.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';

const RECENT = [
  { key: 'date', label: 'Date', kind: 'date' },
  { key: 'description', label: 'Description' },
  { key: 'reference', label: 'Ref.' },
  { key: 'property_tag', label: 'Segment' },
  { key: 'amount', label: 'Amount', kind: 'money' },
];

function Figure({ label, value }) {
  return html`<div class="figure"><span class="figure-label">${label}</span><span class="figure-value">${formatMoney(value)}</span></div>`;
}

function MonthlyChart({ months }) {
  const labels = months.map((m) => m.month);
  const options = useMemo(() => categoryChartOptions(labels, [
    { label: 'Income', colour: CHART_COLOURS.income },
    { label: 'Expenses', colour: CHART_COLOURS.expenses },
  ], { xLabel: 'Month', valueFormat: formatMoney }), [labels.join()]);
  const data = useMemo(() => [months.map((_, i) => i), months.map((m) => m.income), months.map((m) => m.expenses)], [months]);
  return html`<${Chart} options=${options} data=${data} label="Income and expenses of the last six months" />`;
}

export function Dashboard() {
  const [data, setData] = useState(null);
  const [error, setError] = useState('');

  useEffect(() => {
    api.get('/api/dashboard', { silent: true }).then(setData).catch((err) => setError(err.message));
  }, []);

  return html`
    <${ScreenHeader} title="Dashboard" />
    ${!data && !error && html`<${Progress} label="Loading the dashboard…" />`}
    ${error && html`<section class="card"><p class="muted">The dashboard could not be shown: ${error}</p></section>`}
    ${data && html`
      <section class="figures" aria-label="This year so far">
        <${Figure} label="Income this year" value=${data.ytd_income} />
        <${Figure} label="Expenses this year" value=${data.ytd_expenses} />
        <${Figure} label="Net this year" value=${data.ytd_net} />
      </section>
      <div class="grid-2">
        <section class="card">
          <h2>Last six months</h2>
          <${MonthlyChart} months=${data.monthly_data || []} />
        </section>
        <section class="card">
          <h2>Bank and cash</h2>
          <${DataTable} caption="Balances" rows=${data.bank_accounts || []} empty="No bank accounts yet."
            columns=${[{ key: 'code', label: 'Code' }, { key: 'name', label: 'Account' }, { key: 'balance', label: 'Balance', kind: 'money' }]} />
        </section>
      </div>
      <section class="card">
        <h2>Recent entries</h2>
        <${DataTable} caption="The latest entries" columns=${RECENT} rows=${data.recent_transactions || []}
          rowKey=${(r) => (r.ids ? r.ids.join('-') : r.id)} empty="No entries yet." />
      </section>`}`;
}
