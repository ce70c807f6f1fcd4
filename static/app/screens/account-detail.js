// Every line of one account over a period, with the net in the account's
// own direction and a running total. A long period comes a page at a time.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { useAccounts } from '../accounts.js';
import { dateFormat, dateProblem, formatDate, todayIso } from '../dates.js';
import { useStore } from '../store.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { AccountField, accountLabel } from '../components/account-picker.js';
import { DateField } from '../components/date-input.js';
import { Progress } from '../components/progress.js';
import { SegmentField } from '../components/segments.js';
import { StatementHead, statementMoney } from '../components/statement.js';
import { firstOfYear, isIso, keepInAddress, useReport } from '../components/report-data.js';

const PAGE = 1000;

export function AccountDetail({ query }) {
  const format = useStore(dateFormat);
  const { list: accounts } = useAccounts();
  const [fields, setFields] = useState({
    account: Number(query.account) || null,
    start: query.start ?? firstOfYear(),
    end: query.end || todayIso(),
    property: query.property || '',
  });
  // an empty start reaches back to the first entry
  const ready = fields.account && (fields.start === '' || isIso(fields.start)) && isIso(fields.end);
  const [offset, setOffset] = useState(0);
  const request = ready ? { account_id: fields.account, start: fields.start, end: fields.end, property: fields.property, limit: PAGE, offset } : null;
  const { data, loading, error } = useReport('/api/reports/account-detail', request);
  const set = (key) => (value) => {
    const next = { ...fields, [key]: value };
    setFields(next);
    setOffset(0);
    keepInAddress('account-detail', next);
  };
  const dateError = (v, optional) => ((optional && v === '') || isIso(v) ? '' : dateProblem(v, format));
  const rows = data ? data.lines.map((l) => ({ ...l, running: l.balance })) : [];
  const count = data ? data.line_count : 0;
  const pager = data && count > PAGE && html`
    <div class="toolbar no-print" role="group" aria-label="Pages of lines">
      <span>Lines ${(offset + 1).toLocaleString('en-US')}–${Math.min(offset + PAGE, count).toLocaleString('en-US')} of ${count.toLocaleString('en-US')}</span>
      <button type="button" class="btn btn-small" disabled=${offset === 0} onClick=${() => setOffset(Math.max(0, offset - PAGE))}>Earlier lines</button>
      <button type="button" class="btn btn-small" disabled=${offset + PAGE >= count} onClick=${() => setOffset(offset + PAGE)}>Later lines</button>
    </div>`;

  return html`
    <div class="toolbar">
      <div class="field-wide"><${AccountField} label="Account" accounts=${accounts} value=${fields.account} onChange=${(id) => set('account')(id)} required /></div>
      <${DateField} label="From" value=${fields.start} onChange=${set('start')} error=${dateError(fields.start, true)} hint="Empty: from the first entry." />
      <${DateField} label="To" value=${fields.end} onChange=${set('end')} error=${dateError(fields.end)} />
      <${SegmentField} value=${fields.property} onChange=${set('property')} noneLabel="Every Segment" />
    </div>
    ${!fields.account && html`<p class="muted">Choose an account to see its lines.</p>`}
    ${loading && ready && html`<${Progress} label="Gathering the account's lines…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <article class="statement" aria-label="Account detail" style="max-width:none">
        <${StatementHead} title=${`${data.code} · ${data.name}`}
          period=${`${data.start ? formatDate(data.start) : 'From the first entry'} to ${formatDate(data.end)}${data.property ? ` · ${data.property}` : ''}`} />
        ${pager}
        ${offset > 0 && html`<p class="muted">Running total before these lines: ${statementMoney(data.opening)}</p>`}
        <table class="data-table">
          <caption class="sr-only">Lines of ${accountLabel(data)}</caption>
          <thead><tr>
            <th scope="col">Date</th><th scope="col">Ref.</th><th scope="col">Description</th><th scope="col">Segment</th><th scope="col">Memo</th>
            <th scope="col" class="num">Debit</th><th scope="col" class="num">Credit</th><th scope="col" class="num">Running total</th>
          </tr></thead>
          <tbody>
            ${rows.map((l, i) => html`
              <tr key=${i}>
                <td>${formatDate(l.date)}</td><td>${l.reference}</td><td><span class="cell-clip" title=${l.description}>${l.description}</span></td><td>${l.property_tag}</td><td>${l.memo}</td>
                <td class="num">${l.debit ? formatMoney(l.debit) : ''}</td><td class="num">${l.credit ? formatMoney(l.credit) : ''}</td>
                <td class="num">${statementMoney(l.running)}</td>
              </tr>`)}
            ${rows.length === 0 && html`<tr class="empty-row"><td colspan="8" class="muted">No lines in this period.</td></tr>`}
          </tbody>
          <tfoot><tr><td colspan="7">Net for the period${data.credit_normal ? ' (credits less debits)' : ' (debits less credits)'}</td><td class="num">${statementMoney(data.total)}</td></tr></tfoot>
        </table>
        ${pager}
        <p class="no-print statement-check"><a href=${href(`/register/${data.account_id}`)}>Open the register of this account</a></p>
      </article>`}`;
}
