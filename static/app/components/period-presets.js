// "This year" and "Last year" beside the dates of a report or the dashboard:
// one click sets the whole period, so last year's books are a click away in
// January as well.
import { html } from '../html.js';
import { todayIso } from '../dates.js';

export const YEARS = [{ key: 'this', label: 'This year', back: 0 }, { key: 'last', label: 'Last year', back: 1 }];

// The calendar year `back` years before today's: its first and last day.
export function yearPeriod(back, today = todayIso()) {
  const year = String(Number(today.slice(0, 4)) - back).padStart(4, '0');
  return { year, start: `${year}-01-01`, end: `${year}-12-31` };
}

// `onPick({ year, start, end })` with the chosen year.
export function PeriodPresets({ onPick }) {
  return html`
    <div class="period-presets" role="group" aria-label="Period">
      ${YEARS.map((y) => html`
        <button key=${y.key} type="button" class="btn btn-small" onClick=${() => onPick(yearPeriod(y.back))}>${y.label}</button>`)}
    </div>`;
}
