// A date field: the user types the date as they write it (the company's
// display format, or ISO); the caller receives ISO text whenever the typing
// can be read as a date, else the text as typed. Once the field is left, text
// that is no date is marked on the field, naming the format. A small
// calendar beside it (Alt+Down from the field) picks a date with the mouse
// or the arrow keys. + and - move a date to the next or the previous day.
// A date the user typed or picked is remembered for the next new entry.
import { useEffect, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { MONTH_NAMES, addDays, dateFormat, dateProblem, formatDate, isIsoDate, monthGrid, parseDateInput, proposedDate, rememberDate, todayIso } from '../dates.js';
import { useStore } from '../store.js';
import { Field } from './field.js';

export function DateInput({ value, onChange, onLeave, onKeyDown, class: extra = '', ...rest }) {
  const format = useStore(dateFormat);
  const current = value ?? '';
  // What the user typed, and the value it stood for; a value from outside
  // (a reset, a loaded record) shows in the display format instead.
  const [typed, setTyped] = useState(() => ({ text: formatDate(current, format), for: current }));
  const [edited, setEdited] = useState(false);
  const text = typed.for === current ? typed.text : formatDate(current, format);

  function input(event) {
    const entered = event.currentTarget.value;
    const parsed = parseDateInput(entered, format);
    setTyped({ text: entered, for: parsed });
    setEdited(true);
    onChange(parsed);
  }

  // A dash typed inside a date being written stays a dash: only a date shown whole moves.
  function keyDown(event) {
    const step = { '+': 1, '-': -1 }[event.key];
    const whole = isIsoDate(current) ? text === formatDate(current, format) : text.trim() === '';
    if (step && whole && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      const next = addDays(isIsoDate(current) ? current : todayIso(), step);
      setTyped({ text: formatDate(next, format), for: next });
      rememberDate(next);
      onChange(next);
      return;
    }
    if (onKeyDown) onKeyDown(event);
  }

  function tidy() {
    if (isIsoDate(current)) setTyped({ text: formatDate(current, format), for: current });
    if (edited) rememberDate(current);
    setEdited(false);
    if (onLeave) onLeave();
  }

  return html`
    <input ...${rest} type="text" inputmode="numeric" autocomplete="off" spellcheck="false"
           class=${`input-date ${extra}`} placeholder=${format} value=${text}
           onInput=${input} onKeyDown=${keyDown} onBlur=${tidy} />`;
}


// The calendar: arrows move by day and week, Page Up/Down by month, Enter takes the day.
export function DatePicker({ value, onPick, onClose }) {
  const [focus, setFocus] = useState(isIsoDate(value) ? value : proposedDate());
  const grid = useRef(null);
  const year = Number(focus.slice(0, 4));
  const month = Number(focus.slice(5, 7));
  useEffect(() => {
    const day = grid.current && grid.current.querySelector(`[data-date="${focus}"]`);
    if (day) day.focus();
  }, [focus]);

  function keyDown(event) {
    const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };
    if (event.key in moves) setFocus(addDays(focus, moves[event.key]));
    else if (event.key === 'PageUp' || event.key === 'PageDown') setFocus(shiftMonth(focus, event.key === 'PageUp' ? -1 : 1));
    else if (event.key === 'Escape') onClose();
    else return;
    event.preventDefault();
    event.stopPropagation();
  }

  return html`
    <div class="date-picker" role="dialog" aria-label="Choose a date" onKeyDown=${keyDown}>
      <div class="date-picker-head">
        <button type="button" class="btn btn-quiet btn-small" aria-label="Previous month" onClick=${() => setFocus(shiftMonth(focus, -1))}>‹</button>
        <span aria-live="polite">${MONTH_NAMES[month - 1]} ${year}</span>
        <button type="button" class="btn btn-quiet btn-small" aria-label="Next month" onClick=${() => setFocus(shiftMonth(focus, 1))}>›</button>
      </div>
      <div class="date-picker-grid" ref=${grid} role="grid">
        ${['Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa', 'Su'].map((d) => html`<span key=${d} class="date-picker-dow" aria-hidden="true">${d}</span>`)}
        ${monthGrid(year, month).map((iso, i) => (iso
          ? html`<button key=${iso} type="button" data-date=${iso} tabindex=${iso === focus ? 0 : -1}
                         class=${`date-picker-day ${iso === value ? 'selected' : ''}`} aria-label=${formatDate(iso)}
                         aria-pressed=${iso === value ? 'true' : 'false'}
                         onClick=${() => onPick(iso)}>${Number(iso.slice(8))}</button>`
          : html`<span key=${`e${i}`}></span>`))}
      </div>
    </div>`;
}

function shiftMonth(iso, months) {
  const y = Number(iso.slice(0, 4));
  const m = Number(iso.slice(5, 7)) - 1 + months;
  const year = y + Math.floor(m / 12);
  const month = ((m % 12) + 12) % 12 + 1;
  const last = new Date(Date.UTC(year, month, 0)).getUTCDate();
  const day = Math.min(Number(iso.slice(8, 10)), last);
  return `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

export function DateField({ label, value, onChange, error, hint, required, ...rest }) {
  const [left, setLeft] = useState(false);
  const [picking, setPicking] = useState(false);
  const input = useRef(null);
  const shown = error || (left ? dateProblem(value) : '');
  // Alt+Down opens the calendar from the field, so Tab keeps going field to field.
  function openByKey(event) {
    if (event.altKey && event.key === 'ArrowDown') {
      event.preventDefault();
      setPicking(true);
    }
  }
  function pick(iso) {
    setPicking(false);
    rememberDate(iso);
    onChange(iso);
    const field = input.current && input.current.querySelector('input');
    if (field) field.focus();
  }
  return html`
    <${Field} label=${label} error=${shown} hint=${hint} required=${required}>
      ${(control) => html`
        <div class="date-field" ref=${input}>
          <${DateInput} ...${control} ...${rest} value=${value} onChange=${onChange} onLeave=${() => setLeft(true)}
                        aria-keyshortcuts="Alt+ArrowDown" onKeyDown=${openByKey} />
          <button type="button" class="btn btn-quiet btn-small date-picker-open" aria-label="Open the calendar" tabindex="-1"
                  aria-expanded=${picking ? 'true' : 'false'} onClick=${() => setPicking((p) => !p)}>▦</button>
          ${picking && html`<${DatePicker} value=${value} onPick=${pick} onClose=${() => setPicking(false)} />`}
        </div>`}
    <//>`;
}
