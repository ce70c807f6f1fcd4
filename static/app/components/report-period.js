// The From and To fields of a report over a period, kept in the screen's
// address, with a link to the report's printable page for the same period.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, todayIso } from '../dates.js';
import { useStore } from '../store.js';
import { DateField } from './date-input.js';
import { firstOfYear, isIso, keepInAddress } from './report-data.js';

// This year to date unless the address says otherwise; `ready` once both dates are dates.
export function usePeriod(view, query) {
  const [period, setPeriod] = useState({ start: query.start || firstOfYear(), end: query.end || todayIso() });
  const set = (key) => (value) => {
    const next = { ...period, [key]: value };
    setPeriod(next);
    keepInAddress(view, next);
  };
  return { period, set, ready: isIso(period.start) && isIso(period.end) };
}

export function PeriodToolbar({ period, set, printable }) {
  const format = useStore(dateFormat);
  const dateError = (value) => (isIso(value) ? '' : `Enter a date such as ${format}.`);
  return html`
    <div class="toolbar">
      <${DateField} label="From" value=${period.start} onChange=${set('start')} error=${dateError(period.start)} />
      <${DateField} label="To" value=${period.end} onChange=${set('end')} error=${dateError(period.end)} />
      <a class="btn" href=${`${printable}?start=${period.start}&end=${period.end}`} target="_blank" rel="noopener">Printable page</a>
    </div>`;
}
