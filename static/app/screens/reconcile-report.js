// The report of one finished reconciliation: the lines it cleared and those
// outstanding as they were on the day it was finished, each list a window
// at a time with the net of the whole list. Printable.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { Pager } from '../components/pager.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { StatementHead } from '../components/statement.js';

const PAGE = 500;

function Lines({ title, lines, empty, count, offset, total, onMove }) {
  const pager = html`<${Pager} label=${`Pages of ${title}`} offset=${offset} count=${count} size=${PAGE} what="Lines" onMove=${onMove} />`;
  return html`
    <h3>${title}</h3>
    ${pager}
    <table class="data-table">
      <caption class="sr-only">${title}</caption>
      <thead><tr><th scope="col">Date</th><th scope="col">Ref.</th><th scope="col">Description</th><th scope="col">Segment</th>
        <th scope="col" class="num">Deposit</th><th scope="col" class="num">Payment</th></tr></thead>
      <tbody>
        ${lines.map((l) => html`
          <tr key=${l.id}><td class="date">${formatDate(l.date)}</td><td>${l.reference}</td><td>${l.description}</td><td>${l.property_tag}</td>
            <td class="num">${l.debit ? formatMoney(l.debit) : ''}</td><td class="num">${l.credit ? formatMoney(l.credit) : ''}</td></tr>`)}
        ${lines.length === 0 && html`<tr class="empty-row"><td colspan="6" class="muted">${empty}</td></tr>`}
      </tbody>
      <tfoot><tr><td colspan="5">Net</td><td class="num">${formatMoney(total)}</td></tr></tfoot>
    </table>
    ${pager}`;
}

export function ReconcileReport({ params }) {
  const [data, setData] = useState(null);
  const [error, setError] = useState('');
  const [offsets, setOffsets] = useState({ offset: 0, outstanding_offset: 0 });
  useEffect(() => {
    api.get(`/api/reconcile/${params.id}/report`, { query: { limit: PAGE, ...offsets }, silent: true })
      .then(setData).catch((err) => setError(err.message));
  }, [params.id, offsets.offset, offsets.outstanding_offset]);
  const move = (key) => (offset) => setOffsets((o) => ({ ...o, [key]: offset }));
  const r = data?.reconciliation;
  return html`
    <${ScreenHeader} title="Reconciliation report" actions=${html`
      <a class="btn" href=${href('/reconcile')}>Back to reconcile</a>
      <button type="button" class="btn btn-primary" onClick=${() => window.print()}>Print</button>`} />
    ${!data && !error && html`<${Progress} label="Loading the report…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${r && html`
      <article class="statement" aria-label="Reconciliation report" style="max-width:none">
        <${StatementHead} title=${`${r.account_code} · ${r.account_name}`} period=${`Statement through ${formatDate(r.statement_date)}`} />
        <dl class="summary">
          <dt>Opening balance</dt><dd>${formatMoney(r.beginning_balance)}</dd>
          <dt>Cleared balance</dt><dd>${formatMoney(r.cleared_balance)}</dd>
          <dt>Statement balance</dt><dd>${formatMoney(r.statement_balance)}</dd>
          <dt>Finished</dt><dd>${r.created_at}</dd>
        </dl>
        <${Lines} title="Cleared" lines=${data.cleared_lines} empty="No lines were cleared." count=${data.cleared_count}
                  offset=${data.offset} total=${data.cleared_total} onMove=${move('offset')} />
        <${Lines} title="Outstanding on that day" lines=${data.outstanding} empty="Nothing was outstanding."
                  count=${data.outstanding_count} offset=${data.outstanding_offset} total=${data.outstanding_total}
                  onMove=${move('outstanding_offset')} />
      </article>`}`;
}
