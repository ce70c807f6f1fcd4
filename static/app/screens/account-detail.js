// Every line of one account over a period, with the net in the account's
// own direction and a running total.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { useAccounts } from '../accounts.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { useStore } from '../store.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { AccountField, accountLabel } from '../components/account-picker.js';
import { DateField } from '../components/date-input.js';
import { Progress } from '../components/progress.js';
import { SegmentField } from '../components/segments.js';
import { StatementHead, statementMoney } from '../components/statement.js';
import { firstOfYear, isIso, keepInAddress, useReport } from '../components/report-data.js';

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
  const request = ready ? { account_id: fields.account, start: fields.start, end: fields.end, property: fields.property } : null;
  const { data, loading, error } = useReport('/api/reports/account-detail', request);
  const set = (key) => (value) => {
    const next = { ...fields, [key]: value };
    setFields(next);
    keepInAddress('account-detail', next);
  };
  const dateError = (v, optional) => ((optional && v === '') || isIso(v) ? '' : `Enter a date such as ${format}.`);

  let running = 0;
  const sign = data && data.credit_normal ? -1 : 1;
  const rows = data ? data.lines.map((l) => {
    running = Math.round((running + sign * (l.debit - l.credit)) * 100) / 100;
    return { ...l, running };
  }) : [];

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
        <table class="data-table">
          <caption class="sr-only">Lines of ${accountLabel(data)}</caption>
          <thead><tr>
            <th scope="col">Date</th><th scope="col">Ref.</th><th scope="col">Description</th><th scope="col">Segment</th><th scope="col">Memo</th>
            <th scope="col" class="num">Debit</th><th scope="col" class="num">Credit</th><th scope="col" class="num">Running total</th>
          </tr></thead>
          <tbody>
            ${rows.map((l, i) => html`
              <tr key=${i}>
                <td>${formatDate(l.date)}</td><td>${l.reference}</td><td>${l.description}</td><td>${l.property_tag}</td><td>${l.memo}</td>
                <td class="num">${l.debit ? formatMoney(l.debit) : ''}</td><td class="num">${l.credit ? formatMoney(l.credit) : ''}</td>
                <td class="num">${statementMoney(l.running)}</td>
              </tr>`)}
            ${rows.length === 0 && html`<tr class="empty-row"><td colspan="8" class="muted">No lines in this period.</td></tr>`}
          </tbody>
          <tfoot><tr><td colspan="7">Net for the period${data.credit_normal ? ' (credits less debits)' : ' (debits less credits)'}</td><td class="num">${statementMoney(data.total)}</td></tr></tfoot>
        </table>
        <p class="no-print statement-check"><a href=${href('/journal', { account: data.account_id })}>Open the register of this account</a></p>
      </article>`}`;
}
