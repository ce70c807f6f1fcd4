// The trial balance as of a date: each account's balance in the debit or
// the credit column, each leading to its detail, and whether they agree.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { useStore } from '../store.js';
import { DataTable } from '../components/data-table.js';
import { DateField } from '../components/date-input.js';
import { Progress } from '../components/progress.js';
import { isIso, keepInAddress, useReport } from '../components/report-data.js';

export function TrialBalance({ query }) {
  const format = useStore(dateFormat);
  const [asOf, setAsOf] = useState(query.as_of || todayIso());
  const ready = isIso(asOf);
  const { data, loading, error } = useReport('/api/reports/trial-balance', ready ? { as_of: asOf } : null);
  const change = (value) => {
    setAsOf(value);
    keepInAddress('trial-balance', { as_of: value });
  };
  const detail = (line) => href('/reports', { view: 'account-detail', account: line.account_id, start: '', end: asOf });
  const columns = [
    { key: 'code', label: 'Code' },
    { key: 'name', label: 'Account', render: (l) => html`<a href=${detail(l)}>${l.name}</a>${l.inactive ? html` <span class="muted">(inactive)</span>` : ''}` },
    { key: 'type', label: 'Type' },
    { key: 'debit', label: 'Debit', kind: 'money' },
    { key: 'credit', label: 'Credit', kind: 'money' },
  ];
  const print = () => window.open(`/reports/trial-balance?as_of=${encodeURIComponent(asOf)}`, '_blank');

  return html`
    <div class="toolbar">
      <${DateField} label="As of" value=${asOf} onChange=${change} error=${ready ? '' : `Enter a date such as ${format}.`} />
      <button type="button" class="btn" onClick=${print} disabled=${!ready}>Printable page</button>
    </div>
    ${loading && ready && html`<${Progress} label="Working out the trial balance…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <article class="statement" aria-label="Trial balance">
        <h2>Trial balance as of ${formatDate(data.as_of)}</h2>
        <${DataTable} caption="Trial balance" columns=${columns} rows=${data.lines} rowKey=${(l) => l.account_id} sortable=${false}
          onActivate=${(l) => { window.location.hash = detail(l); }} empty="No balances on this date."
          footer=${html`<tr class="total-row"><td colspan="3">Total</td><td class="num">${formatMoney(data.total_dr)}</td><td class="num">${formatMoney(data.total_cr)}</td></tr>`} />
        <p class=${data.balanced ? '' : 'error'} data-value="balanced">${data.balanced ? 'Balanced: debits equal credits.' : 'Not balanced: debits and credits differ.'}</p>
      </article>`}`;
}
