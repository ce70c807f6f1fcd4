// The balance sheet on one day, on the accrual or the cash basis: assets
// against liabilities and equity, with the retained earnings of the whole
// history up to that day.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { useStore } from '../store.js';
import { formatMoney, sumMoney } from '../money.js';
import { BasisField, basisLabel, basisOf } from '../components/basis-field.js';
import { CheckboxField } from '../components/field.js';
import { DateField } from '../components/date-input.js';
import { PeriodPresets } from '../components/period-presets.js';
import { Progress } from '../components/progress.js';
import { StatementHead, StatementSection, StatementTotal, statementMoney } from '../components/statement.js';
import { isIso, keepInAddress, useReport } from '../components/report-data.js';

export function BalanceSheet({ query }) {
  const format = useStore(dateFormat);
  const [date, setDate] = useState(query.date || todayIso());
  const [basis, setBasis] = useState(basisOf(query.basis));
  const [hideZero, setHideZero] = useState(true);
  const ready = isIso(date);
  const { data, loading, error } = useReport('/api/reports/balance-sheet', ready ? { date, basis } : null);
  const keep = (fields) => keepInAddress('balance-sheet', { date, ...(basis === 'cash' ? { basis } : {}), ...fields });
  const change = (value) => {
    setDate(value);
    keep({ date: value });
  };
  const changeBasis = (value) => {
    setBasis(value);
    keep({ basis: value === 'cash' ? value : '' });
  };
  const detail = (row) => ({ view: 'account-detail', account: row.id, start: '', end: data.as_of });
  const difference = data ? sumMoney([data.total_assets, -data.total_liabilities_equity]) : '0.00';

  return html`
    <div class="toolbar">
      <${DateField} label="As of" value=${date} onChange=${change} error=${isIso(date) ? '' : `Enter a date such as ${format}.`} />
      <${PeriodPresets} onPick=${({ end }) => change(end < todayIso() ? end : todayIso())} />
      <${BasisField} name="bs-basis" value=${basis} onChange=${changeBasis} />
      <${CheckboxField} label="Hide accounts without a balance" checked=${hideZero} onChange=${setHideZero} />
    </div>
    ${loading && ready && html`<${Progress} label="Working out the balance sheet…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <article class="statement" aria-label="Balance sheet">
        <${StatementHead} title="Balance sheet" period=${`As of ${formatDate(data.as_of)} · ${basisLabel(data)}`} />
        <table>
          <caption class="sr-only">Balance sheet</caption>
          <${StatementSection} title="Assets" rows=${data.assets} total=${data.total_assets} totalLabel="Total assets" detail=${detail} hideZero=${hideZero} />
          <${StatementSection} title="Liabilities" rows=${data.liabilities} total=${data.total_liabilities} totalLabel="Total liabilities" detail=${detail} hideZero=${hideZero} />
          <tbody>
            <tr class="section-row"><th colspan="2" scope="rowgroup">Equity</th></tr>
            ${data.equity.filter((r) => !hideZero || r.balance).map((r) => html`
              <tr key=${r.id} class="item-row"><td><span class="code">${r.code}</span>${r.name}</td><td class="num">${statementMoney(r.balance)}</td></tr>`)}
            <tr class="item-row"><td>Retained earnings</td><td class="num">${statementMoney(data.retained_earnings)}</td></tr>
            <tr class="total-row"><td>Total equity</td><td class="num">${statementMoney(data.total_equity)}</td></tr>
          </tbody>
          <${StatementTotal} label="Total liabilities and equity" value=${data.total_liabilities_equity} />
        </table>
        <p class="statement-check muted">${/^-?0\.00$/.test(difference)
          ? 'Assets equal liabilities and equity.'
          : html`<span class="error">Assets and liabilities with equity differ by ${formatMoney(difference)}.</span>`}</p>
        ${data.basis === 'cash' && html`<p class="muted">On the cash basis what invoices and bills still owe is left out, and retained earnings are the cash profit and loss of the whole history.</p>`}
      </article>`}`;
}
