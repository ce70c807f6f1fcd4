// The first screen: the year so far, income and expenses by month, the cash
// on hand at each month's end, bank balances and the latest entries of one
// bank account.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { todayIso } from '../dates.js';
import { formatMoney, sumMoney } from '../money.js';
import { href } from '../router.js';
import { Chart, CHART_COLOURS, barOptions, categoryChartOptions } from '../components/chart.js';
import { DataTable } from '../components/data-table.js';
import { SelectField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { YEARS, yearPeriod } from '../components/period-presets.js';

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function Figure({ label, value }) {
  return html`<div class="figure"><span class="figure-label">${label}</span><span class=${`figure-value ${value < 0 ? 'negative' : ''}`}>${formatMoney(value)}</span></div>`;
}

// The last day of each of the six months shown, today for the current one.
export function monthEnds(today = todayIso()) {
  const [y, m] = today.split('-').map(Number);
  const ends = [];
  for (let back = 5; back >= 0; back--) {
    const month = new Date(Date.UTC(y, m - back, 0)); // day 0 of the next month
    ends.push({ label: MONTHS[month.getUTCMonth()], date: back === 0 ? today : month.toISOString().slice(0, 10) });
  }
  return ends;
}

// The figures of a chart as a table, for screen readers.
function MonthTable({ caption, head, rows }) {
  return html`
    <table class="sr-only">
      <caption>${caption}</caption>
      <thead><tr>${head.map((h) => html`<th scope="col">${h}</th>`)}</tr></thead>
      <tbody>${rows.map((r) => html`<tr>${r.map((c) => html`<td>${c}</td>`)}</tr>`)}</tbody>
    </table>`;
}


function MonthlyChart({ months }) {
  const labels = months.map((m) => m.month);
  const options = useMemo(() => barOptions(labels, 'Month', [
    { label: 'Income', colour: CHART_COLOURS.income },
    { label: 'Expenses', colour: CHART_COLOURS.expenses },
  ], formatMoney), [labels.join()]);
  const data = useMemo(() => [months.map((_, i) => i), months.map((m) => m.income), months.map((m) => m.expenses)], [months]);
  return html`
    <${Chart} options=${options} data=${data} label=${`Income and expenses of ${months.length === 12 ? "each month of the year" : "the last six months"}`}>
      <${MonthTable} caption="Income and expenses by month" head=${['Month', 'Income', 'Expenses', 'Net']}
                     rows=${months.map((m) => [m.month, formatMoney(m.income), formatMoney(m.expenses), formatMoney(m.net)])} />
    <//>`;
}

function CashChart({ bankIds, today }) {
  const [points, setPoints] = useState(null);
  const ends = useMemo(() => monthEnds(today), [today]);
  useEffect(() => {
    if (!bankIds.length) return;
    Promise.all(ends.map((e) => api.get('/api/reports/balance-sheet', { query: { date: e.date }, silent: true })))
      .then((sheets) => setPoints(sheets.map((s) => Number(sumMoney(s.assets.filter((a) => bankIds.includes(a.id)).map((a) => a.balance))))))
      .catch(() => setPoints([]));
  }, [bankIds.join()]);
  const labels = ends.map((e) => e.label);
  const options = useMemo(() => ({
    ...categoryChartOptions(labels, [{ label: 'Bank and cash', colour: CHART_COLOURS.net }], { xLabel: 'Month end', valueFormat: formatMoney }),
    legend: { show: true, live: false },
  }), [labels.join()]);
  const data = useMemo(() => [ends.map((_, i) => i), points || []], [points]);
  if (!bankIds.length) return html`<p class="muted">Mark an asset account as bank or cash to follow its balance here.</p>`;
  if (!points) return html`<${Progress} label="Adding up the month-end balances…" />`;
  if (!points.length) return html`<p class="muted">The month-end balances could not be worked out.</p>`;
  return html`
    <${Chart} options=${options} data=${data} label="Bank and cash balance at the end of each of the last six months">
      <${MonthTable} caption="Bank and cash at each month end" head=${['Month', 'Balance']}
                     rows=${ends.map((e, i) => [e.label, formatMoney(points[i])])} />
    <//>`;
}

// An earlier year, worked out from its statements: the year's figures and its months.
function usePastYear(back) {
  const [past, setPast] = useState(null);
  useEffect(() => {
    setPast(null);
    if (!back) return undefined;
    let live = true;
    const { year, start, end } = yearPeriod(back);
    const month = (m) => {
      const first = `${year}-${String(m + 1).padStart(2, '0')}-01`;
      const last = new Date(Date.UTC(Number(year), m + 1, 0)).toISOString().slice(0, 10);
      return api.get('/api/reports/profit-loss', { query: { start: first, end: last }, silent: true })
        .then((p) => ({ month: MONTHS[m], income: p.total_income, expenses: p.total_expenses, net: p.net_income }));
    };
    Promise.all([api.get('/api/reports/profit-loss', { query: { start, end }, silent: true }), ...MONTHS.map((_, m) => month(m))])
      .then(([whole, ...months]) => live && setPast({ year, end, income: whole.total_income, expenses: whole.total_expenses, net: whole.net_income, months }))
      .catch(() => live && setPast({ year, end, failed: true }));
    return () => { live = false; };
  }, [back]);
  return past;
}

export function Dashboard() {
  const [data, setData] = useState(null);
  const [error, setError] = useState('');
  const [account, setAccount] = useState(null);
  const [back, setBack] = useState(0); // 0 for this year, 1 for last year
  const past = usePastYear(back);
  const shownYear = yearPeriod(back).year;

  useEffect(() => {
    api.get('/api/dashboard', { query: account ? { account_id: account } : undefined, silent: true })
      .then(setData).catch((err) => setError(err.message));
  }, [account]);

  function chooseAccount(value) {
    const id = Number(value);
    setAccount(id);
    api.post('/api/dashboard/account', { account_id: id }, { silent: true }).catch(() => {}); // only a preference
  }

  const banks = data ? data.bank_accounts || [] : [];
  const bankIds = useMemo(() => banks.map((b) => b.id), [banks.map((b) => b.id).join()]);
  const chosen = data && data.recent_account_id;
  const recentColumns = [
    { key: 'date', label: 'Date', kind: 'date' },
    { key: 'description', label: 'Description' },
    ...(chosen
      ? [{ key: 'bank_delta', label: 'Amount', kind: 'money', render: (r) => html`<span class=${r.bank_delta < 0 ? 'negative' : ''}>${formatMoney(r.bank_delta)}</span>` },
         { key: 'balance', label: 'Balance', kind: 'money' }]
      : [{ key: 'amount', label: 'Amount', kind: 'money' }]),
  ];

  return html`
    <${ScreenHeader} title="Dashboard" actions=${html`<a class="btn btn-primary" href=${href('/journal')}>Enter a payment or deposit</a>`} />
    ${!data && !error && html`<${Progress} label="Loading the dashboard…" />`}
    ${error && html`<section class="card"><p class="muted">The dashboard could not be shown: ${error}</p></section>`}
    ${data && html`
      <div class="toolbar">
        <${SelectField} label="Year" value=${String(back)} onChange=${(v) => setBack(Number(v))}
                        options=${YEARS.map((y) => ({ value: String(y.back), label: `${y.label} (${yearPeriod(y.back).year})` }))} />
      </div>
      ${back > 0 && !past && html`<${Progress} label=${`Adding up ${shownYear}…`} />`}
      ${past && past.failed && html`<p class="error" role="alert">The figures of ${shownYear} could not be worked out.</p>`}
      ${back === 0 && html`
        <section class="figures" aria-label="This year so far">
          <${Figure} label="Income this year" value=${data.ytd_income} />
          <${Figure} label="Expenses this year" value=${data.ytd_expenses} />
          <${Figure} label="Net this year" value=${data.ytd_net} />
        </section>`}
      ${past && !past.failed && html`
        <section class="figures" aria-label=${`The year ${past.year}`}>
          <${Figure} label=${`Income in ${past.year}`} value=${past.income} />
          <${Figure} label=${`Expenses in ${past.year}`} value=${past.expenses} />
          <${Figure} label=${`Net in ${past.year}`} value=${past.net} />
        </section>`}
      <div class="grid-2">
        <section class="card" aria-labelledby="months-title">
          <h2 id="months-title">Income and expenses by month</h2>
          ${back === 0 && html`<${MonthlyChart} months=${data.monthly_data || []} />`}
          ${past && !past.failed && html`<${MonthlyChart} key=${past.year} months=${past.months} />`}
        </section>
        <section class="card" aria-labelledby="cash-title">
          <h2 id="cash-title">Cash balance</h2>
          <${CashChart} key=${back} bankIds=${bankIds} today=${back === 0 ? todayIso() : yearPeriod(back).end} />
        </section>
      </div>
      <div class="grid-dash">
        <section class="card" aria-labelledby="banks-title">
          <h2 id="banks-title">Bank and cash</h2>
          <${DataTable} caption="Balances" rows=${banks} empty="No bank accounts yet."
            onActivate=${(b) => { window.location.hash = href('/journal', { account: b.id }); }}
            columns=${[{ key: 'code', label: 'Code' }, { key: 'name', label: 'Account' }, { key: 'balance', label: 'Balance', kind: 'money' }]} />
        </section>
        <section class="card" aria-labelledby="recent-title">
          <div class="card-head">
            <h2 id="recent-title">Recent entries</h2>
            ${banks.length > 1 && html`<div class="toolbar" style="margin:0">
              <${SelectField} label="Of account" value=${String(chosen || '')} onChange=${chooseAccount}
                              options=${banks.map((b) => ({ value: String(b.id), label: `${b.code} · ${b.name}` }))} /></div>`}
          </div>
          <${DataTable} caption="The latest entries" columns=${recentColumns} rows=${data.recent_transactions || []}
            rowKey=${(r) => (r.ids ? r.ids.join('-') : r.id)} empty="No entries yet." />
        </section>
      </div>`}`;
}
