// An amount field: typed freely, shown with thousands separators and two
// decimals once the user leaves it. The caller keeps the displayed text and
// turns it into the server's form with parseMoney at submit.
import { html } from '../html.js';
import { beyondCents, formatMoney, parseMoney } from '../money.js';
import { Field } from './field.js';

export const MONEY_HINT = 'Enter an amount such as 1,234.50.';
export const CENTS_HINT = 'Amounts go to the cent: enter at most two decimals.';

// The sentence for text that is not an amount, or goes beyond the cents
// (never rounded silently), '' when it is fine.
export function moneyError(text, { required = false } = {}) {
  const parsed = parseMoney(text);
  if (parsed === null) return MONEY_HINT;
  if (beyondCents(text)) return CENTS_HINT;
  if (parsed === '' && required) return 'An amount is required.';
  return '';
}

export function MoneyInput({ value, onChange, class: extra = '', ...rest }) {
  function tidy(event) {
    const typed = event.currentTarget.value;
    const parsed = parseMoney(typed);
    if (parsed && !beyondCents(typed)) onChange(formatMoney(parsed));
  }
  return html`
    <input ...${rest} type="text" inputmode="decimal" autocomplete="off" spellcheck="false"
           class=${`input-money ${extra}`} value=${value ?? ''}
           onInput=${(e) => onChange(e.currentTarget.value)} onBlur=${tidy} />`;
}

export function MoneyField({ label, value, onChange, error, hint, required, ...rest }) {
  return html`
    <${Field} label=${label} error=${error} hint=${hint} required=${required}>
      ${(control) => html`<${MoneyInput} ...${control} ...${rest} value=${value} onChange=${onChange} />`}
    <//>`;
}
