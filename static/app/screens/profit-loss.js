// Profit and loss over a period, optionally for one Segment, on the accrual
// or the cash basis; each account leads to its detail for the same period.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, todayIso } from '../dates.js';
import { useStore } from '../store.js';
import { BasisField, CashBasisNote, basisLabel, basisOf } from '../components/basis-field.js';
import { CheckboxField } from '../components/field.js';
import { DateField } from '../components/date-input.js';
import { Progress } from '../components/progress.js';
import { PeriodPresets } from '../components/period-presets.js';
import { SegmentField } from '../components/segments.js';
import { StatementHead, StatementSection, StatementTotal } from '../components/statement.js';
import { firstOfYear, isIso, keepInAddress, useReport } from '../components/report-data.js';

export function ProfitLoss({ query }) {
  const format = useStore(dateFormat);
  const [fields, setFields] = useState({ start: query.start || firstOfYear(), end: query.end || todayIso(), property: query.property || '', basis: basisOf(query.basis) });
  const [hideZero, setHideZero] = useState(true);
  const ready = isIso(fields.start) && isIso(fields.end);
  const { data, loading, error } = useReport('/api/reports/profit-loss', ready ? fields : null);
  const setBoth = (changed) => {
    const next = { ...fields, ...changed };
    setFields(next);
    keepInAddress('profit-loss', next.basis === 'cash' ? next : { ...next, basis: '' });
  };
  const set = (key) => (value) => setBoth({ [key]: value });
  const dateError = (v) => (isIso(v) ? '' : `Enter a date such as ${format}.`);
  const detail = (row) => ({ view: 'account-detail', account: row.id, start: fields.start, end: fields.end, ...(fields.property ? { property: fields.property } : {}) });

  return html`
    <div class="toolbar">
      <${DateField} label="From" value=${fields.start} onChange=${set('start')} error=${dateError(fields.start)} />
      <${DateField} label="To" value=${fields.end} onChange=${set('end')} error=${dateError(fields.end)} />
      <${PeriodPresets} onPick=${({ start, end }) => setBoth({ start, end })} />
      <${SegmentField} value=${fields.property} onChange=${set('property')} noneLabel="Every Segment" />
      <${BasisField} name="pl-basis" value=${fields.basis} onChange=${set('basis')} />
      <${CheckboxField} label="Hide accounts without activity" checked=${hideZero} onChange=${setHideZero} />
    </div>
    ${loading && ready && html`<${Progress} label="Working out the profit and loss…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <article class="statement" aria-label="Profit and loss">
        <${StatementHead} title="Profit and loss"
          period=${`${formatDate(data.start)} to ${formatDate(data.end)}${data.property ? ` · ${data.property}` : ''} · ${basisLabel(data)}`} />
        <table>
          <caption class="sr-only">Profit and loss</caption>
          <${StatementSection} title="Income" rows=${data.income} total=${data.total_income} totalLabel="Total income" detail=${detail} hideZero=${hideZero} />
          <${StatementSection} title="Expenses" rows=${data.expenses} total=${data.total_expenses} totalLabel="Total expenses" detail=${detail} hideZero=${hideZero} />
          <${StatementTotal} label="Net income" value=${data.net_income} />
        </table>
        <${CashBasisNote} data=${data} />
      </article>`}`;
}
