// Budget against actual: a budget, prorated to the months a window covers,
// beside the ledger's figures, each variance signed (positive is favourable)
// and drawn as a bar of the actual against the budget.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate } from '../dates.js';
import { useStore } from '../store.js';
import { formatMoney } from '../money.js';
import { SelectField } from '../components/field.js';
import { DateField } from '../components/date-input.js';
import { Progress } from '../components/progress.js';
import { StatementHead } from '../components/statement.js';
import { isIso, keepInAddress, useReport } from '../components/report-data.js';
import { href } from '../router.js';

const signed = (value) => `${value > 0 ? '+' : ''}${formatMoney(value)}`;

function Rows({ title, rows, budget, actual, variance, data }) {
  const detail = (row) => href('/reports', {
    view: 'account-detail', account: row.id, start: data.period_start, end: data.period_end,
    ...(data.budget.property_tag ? { property: data.budget.property_tag } : {}),
  });
  return html`
    <tbody>
      <tr class="section-row"><th colspan="6" scope="rowgroup">${title}</th></tr>
      ${rows.map((row) => html`
        <tr key=${row.id} class="item-row" data-code=${row.code}>
          <td><span class="code">${row.code}</span>${row.name}</td>
          <td class="num" data-value="budget">${formatMoney(row.budget)}</td>
          <td class="num"><a href=${detail(row)}>${formatMoney(row.actual)}</a></td>
          <td class=${`num ${row.favourable ? 'favourable' : 'unfavourable'}`} data-value="variance">${signed(row.variance)}</td>
          <td class=${`num ${row.favourable ? 'favourable' : 'unfavourable'}`}>${row.pct === null ? '—' : `${row.pct > 0 ? '+' : ''}${row.pct.toFixed(1)}%`}</td>
          <td><span class="variance-bar" role="img" aria-label=${`${row.bar_pct}% of budget`}>
            <span class=${row.favourable ? 'favourable' : 'unfavourable'} style=${`width:${row.bar_pct}%`}></span></span></td>
        </tr>`)}
      <tr class="total-row"><td>Total ${title.toLowerCase()}</td><td class="num">${formatMoney(budget)}</td>
        <td class="num">${formatMoney(actual)}</td><td class="num">${signed(variance)}</td><td></td><td></td></tr>
    </tbody>`;
}

export function BudgetActual({ query }) {
  const format = useStore(dateFormat);
  const [fields, setFields] = useState({ budget_id: query.budget_id || '', start: query.start || '', end: query.end || '' });
  const dateError = (value) => (!value || isIso(value) ? '' : `Enter a date such as ${format}.`);
  const ready = !dateError(fields.start) && !dateError(fields.end);
  const asked = Object.fromEntries(Object.entries(fields).filter(([, v]) => v));
  const { data, loading, error } = useReport('/api/reports/budget-actual', ready ? asked : null);
  const set = (key) => (value) => {
    // another budget starts from its own fiscal year
    const next = key === 'budget_id' ? { budget_id: value, start: '', end: '' } : { ...fields, [key]: value };
    setFields(next);
    keepInAddress('budget-actual', next);
  };
  const printable = data && data.budget
    ? `/reports/budget-actual?budget_id=${data.selected_id}&start=${data.period_start}&end=${data.period_end}` : '';

  return html`
    ${data && !data.budget && html`<p class="muted">No budget yet. <a href=${href('/budgets')}>Enter a budget</a> to compare it with the books.</p>`}
    ${data && data.budget && html`
      <div class="toolbar">
        <${SelectField} label="Budget" value=${String(data.selected_id)} onChange=${set('budget_id')}
                        options=${data.budgets.map((b) => ({ value: String(b.id), label: b.label }))} />
        <${DateField} label="From" value=${fields.start || data.period_start} onChange=${set('start')} error=${dateError(fields.start)} />
        <${DateField} label="To" value=${fields.end || data.period_end} onChange=${set('end')} error=${dateError(fields.end)} />
        <a class="btn" href=${printable} target="_blank" rel="noopener">Printable page</a>
        <a class="btn" href=${`${printable}&format=csv`}>Download CSV</a>
      </div>`}
    ${loading && ready && html`<${Progress} label="Comparing the budget with the books…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && data.budget && html`
      <article class="statement" aria-label="Budget against actual">
        <${StatementHead} title=${`Budget against actual — ${data.budget_label}`} period=${`${formatDate(data.period_start)} to ${formatDate(data.period_end)}`} />
        <table class="budget-actual">
          <thead><tr><th scope="col">Account</th><th scope="col" class="num">Budget</th><th scope="col" class="num">Actual</th>
            <th scope="col" class="num">Variance</th><th scope="col" class="num">%</th><th scope="col">Actual of budget</th></tr></thead>
          <${Rows} title="Income" rows=${data.rows_income} budget=${data.totals.income_budget} actual=${data.totals.income_actual} variance=${data.totals.income_var} data=${data} />
          <${Rows} title="Expenses" rows=${data.rows_expense} budget=${data.totals.expense_budget} actual=${data.totals.expense_actual} variance=${data.totals.expense_var} data=${data} />
          <tbody><tr class="grand-row"><td>Net</td><td class="num">${formatMoney(data.totals.net_budget)}</td>
            <td class="num">${formatMoney(data.totals.net_actual)}</td><td class="num">${signed(data.totals.net_var)}</td><td></td><td></td></tr></tbody>
        </table>
        <p class="muted">A positive variance is favourable. An annual figure counts for the share of the year's months the window covers.</p>
      </article>`}`;
}
