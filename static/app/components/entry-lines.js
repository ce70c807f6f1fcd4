// The debit and credit lines of one journal entry as an editable table,
// with the totals and the difference shown while typing. The caller keeps
// the lines; `linesProblem` says why they cannot be saved yet.
import { html } from '../html.js';
import { beyondCents, formatMoney, parseMoney, sumMoney } from '../money.js';
import { AccountPicker } from './account-picker.js';
import { MoneyInput } from './money-input.js';

let nextKey = 1;
export const blankLine = (values = {}) => ({ key: nextKey++, account_id: null, memo: '', debit: '', credit: '', ...values });

export function linesFromEntry(entry) {
  return (entry.lines || []).map((l) => blankLine({
    account_id: l.account_id,
    memo: l.memo || '',
    debit: l.debit ? formatMoney(l.debit) : '',
    credit: l.credit ? formatMoney(l.credit) : '',
  }));
}

const filled = (line) => parseMoney(line.debit) || parseMoney(line.credit);
const isZero = (text) => /^-?0\.00$/.test(text);

export function lineTotals(lines) {
  const debits = sumMoney(lines.map((l) => l.debit));
  const credits = sumMoney(lines.map((l) => l.credit));
  const difference = sumMoney([debits, `-${credits}`.replace('--', '')]);
  return { debits, credits, difference, balanced: isZero(difference) };
}

// The first reason these lines cannot be saved, or '' when they can.
export function linesProblem(lines) {
  for (const [i, line] of lines.entries()) {
    for (const side of ['debit', 'credit']) {
      if (parseMoney(line[side]) === null) return `Line ${i + 1}: enter the ${side} as an amount such as 1,234.50.`;
      if ((parseMoney(line[side]) || '').startsWith('-')) return `Line ${i + 1}: a ${side} cannot be negative.`;
      if (beyondCents(line[side])) return `Line ${i + 1}: the ${side} goes beyond the cents; enter at most two decimals.`;
    }
    const amounts = [parseMoney(line.debit), parseMoney(line.credit)].filter((v) => v && !isZero(v));
    if (amounts.length === 2) return `Line ${i + 1} has both a debit and a credit.`;
    if (amounts.length && !line.account_id) return `Line ${i + 1} needs an account.`;
  }
  const used = lines.filter((l) => filled(l) && !isZero(filled(l)));
  if (used.length < 2) return 'An entry needs at least two lines with amounts.';
  const totals = lineTotals(lines);
  if (!totals.balanced) return `Debits and credits differ by ${formatMoney(totals.difference)}.`;
  return '';
}

// The lines as the server takes them; empty lines are left out.
export function linesBody(lines) {
  return lines
    .filter((l) => filled(l) && !isZero(filled(l)))
    .map((l) => ({ account_id: l.account_id, memo: l.memo, debit: parseMoney(l.debit) || '0', credit: parseMoney(l.credit) || '0' }));
}

export function BalanceLine({ debits, credits, difference, balanced, labels = ['Debits', 'Credits'] }) {
  return html`
    <div class=${`balance-line ${balanced ? 'is-balanced' : 'is-off'}`} role="status" aria-live="polite">
      <span>${labels[0]} <strong>${formatMoney(debits)}</strong></span>
      <span>${labels[1]} <strong>${formatMoney(credits)}</strong></span>
      <span>${balanced ? 'Balanced' : html`Difference <strong>${formatMoney(difference.replace('-', ''))}</strong>`}</span>
    </div>`;
}

export function EntryLines({ lines, onChange, accounts }) {
  const change = (key, values) => onChange(lines.map((l) => (l.key === key ? { ...l, ...values } : l)));
  const remove = (key) => onChange(lines.length > 2 ? lines.filter((l) => l.key !== key) : lines.map((l) => (l.key === key ? blankLine() : l)));
  const totals = lineTotals(lines);
  return html`
    <table class="lines-table">
      <caption class="sr-only">Lines of the entry</caption>
      <thead>
        <tr><th class="col-account">Account</th><th>Memo</th><th class="col-amount num">Debit</th><th class="col-amount num">Credit</th><th class="col-remove"><span class="sr-only">Remove</span></th></tr>
      </thead>
      <tbody>
        ${lines.map((line, i) => html`
          <tr key=${line.key}>
            <td><${AccountPicker} accounts=${accounts} value=${line.account_id} aria-label=${`Account, line ${i + 1}`}
                                  onChange=${(id) => change(line.key, { account_id: id })} /></td>
            <td><input type="text" aria-label=${`Memo, line ${i + 1}`} value=${line.memo}
                       onInput=${(e) => change(line.key, { memo: e.currentTarget.value })} /></td>
            <td><${MoneyInput} aria-label=${`Debit, line ${i + 1}`} value=${line.debit}
                               aria-invalid=${parseMoney(line.debit) === null || beyondCents(line.debit) ? 'true' : undefined}
                               onChange=${(v) => change(line.key, { debit: v })} /></td>
            <td><${MoneyInput} aria-label=${`Credit, line ${i + 1}`} value=${line.credit}
                               aria-invalid=${parseMoney(line.credit) === null || beyondCents(line.credit) ? 'true' : undefined}
                               onChange=${(v) => change(line.key, { credit: v })} /></td>
            <td class="col-remove"><button type="button" class="btn btn-quiet btn-small" aria-label=${`Remove line ${i + 1}`}
                                          onClick=${() => remove(line.key)}>×</button></td>
          </tr>`)}
      </tbody>
    </table>
    <div class="toolbar">
      <button type="button" class="btn btn-small" onClick=${() => onChange([...lines, blankLine()])}>Add a line</button>
    </div>
    <${BalanceLine} ...${totals} />`;
}
