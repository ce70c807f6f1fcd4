// The priced lines of an invoice (or a purchase order, with its expense
// accounts), entered with the keyboard alone: Tab goes through description,
// quantity, rate and account; Enter in a line
// adds the next one and puts the cursor in its description. The amounts and
// the total are worked out as the server prices them: quantity × rate in
// exact cents, rounded once, half up.
import { useLayoutEffect, useRef } from 'preact/hooks';
import { html } from '../html.js';
import { formatMoney, parseMoney } from '../money.js';
import { AccountPicker } from './account-picker.js';

let nextKey = 1;
export const blankLine = (values = {}) => ({ key: nextKey++, description: '', qty: '', rate: '', income_account_id: null, ...values });

const QUANTITY = /^\+?(\d+\.?\d*|\.\d+)$/;

// "2.5" → { digits: 25n, scale: 1 }; '' counts as one; null for no quantity.
export function readQuantity(text) {
  const typed = String(text ?? '').trim();
  if (typed === '') return { digits: 1n, scale: 0 };
  if (!QUANTITY.test(typed)) return null;
  const [whole, fraction = ''] = typed.replace('+', '').split('.');
  return { digits: BigInt((whole || '0') + fraction), scale: fraction.length };
}

// The line's amount in cents (a BigInt), or null while its quantity or rate is no number.
export function lineCents(qtyText, rateText) {
  const qty = readQuantity(qtyText);
  const rate = parseMoney(rateText);
  if (qty === null || rate === null || rate.startsWith('-')) return null;
  const rateCents = BigInt((rate || '0').replace('.', ''));
  const scale = 10n ** BigInt(qty.scale);
  return (rateCents * qty.digits + scale / 2n) / scale;
}

export const centsText = (cents) => formatMoney(Number(cents) / 100);

export function linesTotal(lines) {
  return lines.reduce((sum, l) => sum + (lineCents(l.qty, l.rate) ?? 0n), 0n);
}

// Lines with anything typed in them; an untouched line is not sent.
export const filledLines = (lines) => lines.filter((l) => l.description.trim() || String(l.qty).trim() || String(l.rate).trim());

// `account` names the lines' account field, its label and the account types offered first.
const INCOME = { key: 'income_account_id', label: 'Income account', prefer: ['income'] };

export function InvoiceLines({ lines, onChange, accounts, defaultAccount, account = INCOME, noun = 'invoice', subtotal = true }) {
  const body = useRef(null);
  const focusNew = useRef(false);
  const change = (key, values) => onChange(lines.map((l) => (l.key === key ? { ...l, ...values } : l)));
  const remove = (key) => onChange(lines.length > 1 ? lines.filter((l) => l.key !== key) : [blankLine({ [account.key]: defaultAccount })]);

  function addLine() {
    const last = lines[lines.length - 1];
    focusNew.current = true;
    onChange([...lines, blankLine({ [account.key]: (last && last[account.key]) || defaultAccount })]);
  }

  useLayoutEffect(() => {
    if (!focusNew.current || !body.current) return;
    focusNew.current = false;
    const rows = body.current.querySelectorAll('input[data-part="description"]');
    if (rows.length) rows[rows.length - 1].focus();
  }, [lines.length]);

  function keyDown(event) {
    if (event.key !== 'Enter') return;
    event.preventDefault(); // Enter in a line adds a line; the buttons save
    addLine();
  }

  const total = linesTotal(lines);
  return html`
    <table class="lines-table">
      <caption class="sr-only">${`Line items of the ${noun}`}</caption>
      <thead>
        <tr><th>Description</th><th class="col-qty num">Quantity</th><th class="col-amount num">Rate</th>
            <th class="col-account">${account.label}</th><th class="col-amount num">Amount</th>
            <th class="col-remove"><span class="sr-only">Remove</span></th></tr>
      </thead>
      <tbody ref=${body}>
        ${lines.map((line, i) => {
          const cents = lineCents(line.qty, line.rate);
          return html`
          <tr key=${line.key}>
            <td><input type="text" data-part="description" aria-label=${`Description, line ${i + 1}`} value=${line.description}
                       onInput=${(e) => change(line.key, { description: e.currentTarget.value })} onKeyDown=${keyDown} /></td>
            <td><input type="text" inputmode="decimal" class="input-money" aria-label=${`Quantity, line ${i + 1}`} value=${line.qty}
                       placeholder="1" aria-invalid=${readQuantity(line.qty) ? undefined : 'true'}
                       onInput=${(e) => change(line.key, { qty: e.currentTarget.value })} onKeyDown=${keyDown} /></td>
            <td><input type="text" inputmode="decimal" class="input-money" aria-label=${`Rate, line ${i + 1}`} value=${line.rate}
                       aria-invalid=${parseMoney(line.rate) === null ? 'true' : undefined}
                       onInput=${(e) => change(line.key, { rate: e.currentTarget.value })} onKeyDown=${keyDown}
                       onBlur=${() => { const r = parseMoney(line.rate); if (r) change(line.key, { rate: formatMoney(r) }); }} /></td>
            <td><${AccountPicker} accounts=${accounts} value=${line[account.key]} aria-label=${`${account.label}, line ${i + 1}`}
                                  prefer=${account.prefer} onChange=${(id) => change(line.key, { [account.key]: id })} /></td>
            <td class="num" data-testid=${`line-amount-${i + 1}`}>${cents === null ? '—' : centsText(cents)}</td>
            <td class="col-remove"><button type="button" class="btn btn-quiet btn-small" aria-label=${`Remove line ${i + 1}`}
                                          onClick=${() => remove(line.key)}>×</button></td>
          </tr>`;
        })}
      </tbody>
      <tfoot>
        ${subtotal && html`<tr><td colspan="4" class="num">Subtotal</td><td class="num" data-testid="invoice-subtotal">${centsText(total)}</td><td></td></tr>`}
        <tr><td colspan="4" class="num"><strong>Total</strong></td><td class="num"><strong data-testid=${`${noun.replace(' ', '-')}-total`}>${centsText(total)}</strong></td><td></td></tr>
      </tfoot>
    </table>
    <div class="toolbar">
      <button type="button" class="btn btn-small" onClick=${addLine}>Add a line</button>
      <span class="hint">Enter in a line adds the next one.</span>
    </div>`;
}
