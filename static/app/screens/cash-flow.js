// The cash-flow statement over a period: net income, the changes in the other
// balance-sheet accounts by activity, and the check against the bank accounts.
import { html } from '../html.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { PeriodToolbar, usePeriod } from '../components/report-period.js';
import { Progress } from '../components/progress.js';
import { StatementHead, statementMoney } from '../components/statement.js';
import { useReport } from '../components/report-data.js';
import { href } from '../router.js';

function Items({ title, items, total, totalLabel, period }) {
  return html`
    <tbody>
      <tr class="section-row"><th colspan="2" scope="rowgroup">${title}</th></tr>
      ${items.map((item) => html`
        <tr key=${item.id} class="item-row">
          <td><a href=${href('/reports', { view: 'account-detail', account: item.id, start: period.start, end: period.end })}><span class="code">${item.code}</span>${item.name}</a></td>
          <td class="num">${statementMoney(item.cash_impact)}</td>
        </tr>`)}
      <tr class="total-row"><td>${totalLabel}</td><td class="num">${statementMoney(total)}</td></tr>
    </tbody>`;
}

// Beginning cash, what each activity added or took, and the ending cash, as bars.
function CashBridge({ data }) {
  const steps = [
    { label: 'Cash at the beginning', value: data.beg_cash, kind: 'balance' },
    { label: 'Operating', value: data.operating_cash },
    { label: 'Investing', value: data.investing_cash },
    { label: 'Financing', value: data.financing_cash },
    ...(data.residual ? [{ label: 'Not explained', value: data.residual }] : []),
    { label: 'Cash at the end', value: data.end_cash, kind: 'balance' },
  ];
  const largest = Math.max(1, ...steps.map((s) => Math.abs(s.value)));
  return html`
    <figure class="cash-bridge" aria-label="Cash from the beginning to the end of the period">
      ${steps.map((s) => html`
        <div class="cash-bridge-row">
          <span>${s.label}</span>
          <span class="cash-bridge-track"><span class=${`cash-bridge-bar ${s.kind || (s.value < 0 ? 'unfavourable' : 'favourable')}`}
            style=${`width:${(100 * Math.abs(s.value)) / largest}%`}></span></span>
          <span class="num">${formatMoney(s.value)}</span>
        </div>`)}
    </figure>`;
}

export function CashFlow({ query }) {
  const { period, set, ready } = usePeriod('cash-flow', query);
  const { data, loading, error } = useReport('/api/reports/cash-flow', ready ? period : null);

  return html`
    <${PeriodToolbar} period=${period} set=${set} printable="/reports/cash-flow" />
    ${loading && ready && html`<${Progress} label="Working out the cash flow…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <${CashBridge} data=${data} />
      <article class="statement" aria-label="Cash flow">
        <${StatementHead} title="Statement of cash flows" period=${`${formatDate(data.period_start)} to ${formatDate(data.period_end)}`} />
        <table>
          <tbody><tr class="item-row"><td>Net income</td><td class="num">${statementMoney(data.net_income)}</td></tr></tbody>
          <${Items} title="Operating adjustments" items=${data.operating_adjustments} total=${data.operating_cash} totalLabel="Net cash from operating activities" period=${period} />
          <${Items} title="Investing activities" items=${data.investing_items} total=${data.investing_cash} totalLabel="Net cash from investing activities" period=${period} />
          <${Items} title="Financing activities" items=${data.financing_items} total=${data.financing_cash} totalLabel="Net cash from financing activities" period=${period} />
          <tbody>
            <tr class="grand-row"><td>Net change in cash</td><td class="num">${statementMoney(data.net_change)}</td></tr>
            <tr class="item-row"><td>Cash at the beginning</td><td class="num">${statementMoney(data.beg_cash)}</td></tr>
            <tr class="item-row"><td>Cash at the end</td><td class="num">${statementMoney(data.end_cash)}</td></tr>
            <tr class="item-row"><td>Actual change in cash</td><td class="num">${statementMoney(data.actual_cash_change)}</td></tr>
            <tr class="total-row" data-line="residual"><td>Residual</td><td class="num">${statementMoney(data.residual)}</td></tr>
          </tbody>
        </table>
        <p class="statement-check muted">${data.residual === 0
          ? 'The activities explain the whole change in cash.'
          : html`<span class="error">${formatMoney(data.residual)} of the change in cash is not explained: the period holds entries on inactive balance-sheet accounts or on the retained-earnings accounts 3200 to 3299.</span>`}</p>
      </article>`}`;
}
