// The profit and loss of a period laid out by property: one column per
// Segment with figures, "(Unassigned)" last, totals and the net per column.
import { html } from '../html.js';
import { formatDate } from '../dates.js';
import { PeriodToolbar, usePeriod } from '../components/report-period.js';
import { Progress } from '../components/progress.js';
import { StatementHead, statementMoney } from '../components/statement.js';
import { useReport } from '../components/report-data.js';
import { href } from '../router.js';

const UNASSIGNED = '(Unassigned)';
const GRAND = '__total__';

function Section({ title, accounts, totals, columns, period }) {
  const detail = (account, column) => href('/reports', {
    view: 'account-detail', account: account.id, start: period.start, end: period.end,
    ...(column && column !== UNASSIGNED ? { property: column } : {}),
  });
  return html`
    <tbody>
      <tr class="section-row"><th colspan=${columns.length + 2} scope="rowgroup">${title}</th></tr>
      ${accounts.map((a) => html`
        <tr key=${a.id} class="item-row" data-code=${a.code}>
          <td><span class="code">${a.code}</span>${a.name}</td>
          ${columns.map((c) => html`<td class="num">${c in a.by_prop ? html`<a href=${detail(a, c)}>${statementMoney(a.by_prop[c])}</a>` : statementMoney(0)}</td>`)}
          <td class="num"><a href=${detail(a, '')}>${statementMoney(a.total)}</a></td>
        </tr>`)}
      <tr class="total-row"><td>Total ${title.toLowerCase()}</td>${columns.map((c) => html`<td class="num">${statementMoney(totals[c])}</td>`)}
        <td class="num">${statementMoney(totals[GRAND])}</td></tr>
    </tbody>`;
}

export function PropertyPl({ query }) {
  const { period, set, ready } = usePeriod('property-pl', query);
  const { data, loading, error } = useReport('/api/reports/property-pl', ready ? period : null);
  const columns = data ? data.ordered_props : [];

  return html`
    <${PeriodToolbar} period=${period} set=${set} printable="/reports/property-pl" />
    ${loading && ready && html`<${Progress} label="Working out the figures by property…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <article class="statement statement-wide" aria-label="Property P&L">
        <${StatementHead} title="Profit and loss by property" period=${`${formatDate(data.period_start)} to ${formatDate(data.period_end)}`} />
        <div class="table-wrap"><table>
          <thead><tr><th scope="col">Account</th>${columns.map((c) => html`<th scope="col" class="num">${c}</th>`)}<th scope="col" class="num">Total</th></tr></thead>
          <${Section} title="Income" accounts=${data.income_accts} totals=${data.inc_totals} columns=${columns} period=${period} />
          <${Section} title="Expenses" accounts=${data.expense_accts} totals=${data.exp_totals} columns=${columns} period=${period} />
          <tbody><tr class="grand-row"><td>Net income</td>${columns.map((c) => html`<td class="num">${statementMoney(data.net_by_prop[c])}</td>`)}
            <td class="num">${statementMoney(data.net_by_prop[GRAND])}</td></tr></tbody>
        </table></div>
      </article>`}`;
}
