// A date field: the user types the date as they write it (the company's
// display format, or ISO); the caller receives ISO text whenever the typing
// can be read as a date, else the text as typed, which the server judges.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { dateFormat, formatDate, parseDateInput } from '../dates.js';
import { useStore } from '../store.js';
import { Field } from './field.js';

export function DateInput({ value, onChange, class: extra = '', ...rest }) {
  const format = useStore(dateFormat);
  const current = value ?? '';
  // What the user typed, and the value it stood for; a value from outside
  // (a reset, a loaded record) shows in the display format instead.
  const [typed, setTyped] = useState(() => ({ text: formatDate(current, format), for: current }));
  const text = typed.for === current ? typed.text : formatDate(current, format);

  function input(event) {
    const entered = event.currentTarget.value;
    const parsed = parseDateInput(entered, format);
    setTyped({ text: entered, for: parsed });
    onChange(parsed);
  }

  function tidy() {
    if (/^\d{4}-\d{2}-\d{2}$/.test(current)) setTyped({ text: formatDate(current, format), for: current });
  }

  return html`
    <input ...${rest} type="text" inputmode="numeric" autocomplete="off" spellcheck="false"
           class=${`input-date ${extra}`} placeholder=${format} value=${text}
           onInput=${input} onBlur=${tidy} />`;
}

export function DateField({ label, value, onChange, error, hint, required, ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`<${DateInput} ...${control} ...${rest} value=${value} onChange=${onChange} />`}
    <//>`;
}
