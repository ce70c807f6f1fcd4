// Batch entry: several deposits (or payments) that the bank shows as one
// amount, typed line by line against the bank's total. Each line becomes an
// entry of its own, all sharing one batch id; Save stays disabled until the
// lines add up to the total.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { dateProblem, isIsoDate, proposedDate } from '../dates.js';
import { useUnsaved } from '../unsaved.js';
import { useAccounts } from '../accounts.js';
import { useStore } from '../store.js';
import { company } from '../company.js';
import { beyondCents, formatMoney, parseMoney, sumMoney } from '../money.js';
import { notify } from '../notices.js';
import { Form } from './form.js';
import { TextField } from './field.js';
import { DateField } from './date-input.js';
import { AccountField, AccountPicker } from './account-picker.js';
import { MoneyField, MoneyInput, moneyError } from './money-input.js';
import { Modal } from './modal.js';
import { segmentOptions, useSegments } from './segments.js';
import { BalanceLine } from './entry-lines.js';

let nextKey = 1;
const blankRow = () => ({ key: nextKey++, memo: '', account_id: null, property_tag: '', amount: '' });
const newBatchId = () => (crypto.randomUUID ? crypto.randomUUID() : `batch-${Date.now()}-${Math.random().toString(16).slice(2)}`);

export function BatchDialog({ open, onClose, onSaved }) {
  return html`
    <${Modal} open=${open} wide title="Batch entry" onClose=${onClose}>
      <${BatchForm} onClose=${onClose} onSaved=${onSaved} />
    <//>`;
}

function rowsProblem(rows, total, bank, date) {
  if (!isIsoDate(date)) return dateProblem(date) || 'Enter the date.';
  if (!bank) return 'Choose the bank or cash account first.';
  const wanted = parseMoney(total);
  if (wanted === null || !wanted) return 'Enter the total that the bank shows.';
  for (const [i, row] of rows.entries()) {
    const amount = parseMoney(row.amount);
    if (amount === null || (amount || '').startsWith('-')) return `Line ${i + 1}: enter a positive amount such as 1,234.50.`;
    if (beyondCents(row.amount)) return `Line ${i + 1}: amounts go to the cent; enter at most two decimals.`;
    if (amount && !row.account_id) return `Line ${i + 1} needs an account.`;
  }
  if (!rows.some((r) => parseMoney(r.amount))) return 'Add at least one line with an amount.';
  return '';
}

function BatchForm({ onClose, onSaved }) {
  const { list: accounts } = useAccounts();
  const segments = useSegments();
  const { segment_required: segmentRequired } = useStore(company);
  const banks = accounts.filter((a) => a.is_bank);
  const [head, setHead] = useState('');
  const [date, setDate] = useState(proposedDate);
  const [direction, setDirection] = useState('in');
  const [bank, setBank] = useState(banks.length ? banks[0].id : null);
  const [total, setTotal] = useState('');
  const [rows, setRows] = useState(() => [blankRow(), blankRow()]);
  const [batchId] = useState(newBatchId);

  const entered = sumMoney(rows.map((r) => r.amount));
  const wanted = parseMoney(total) || '0.00';
  const difference = sumMoney([wanted, `-${entered}`.replace('--', '')]);
  const balanced = /^-?0\.00$/.test(difference);
  useUnsaved(head.trim() !== '' || total.trim() !== '' || rows.some((r) => r.memo.trim() || r.amount.trim()));
  const problem = rowsProblem(rows, total, bank, date) || (balanced ? '' : `The lines differ from the total by ${formatMoney(difference)}.`);
  const change = (key, values) => setRows((list) => list.map((r) => (r.key === key ? { ...r, ...values } : r)));

  // Entries are saved one by one; a refusal keeps the lines not yet saved
  // in the form, so nothing is saved twice when the user tries again.
  async function save() {
    const pending = rows.filter((r) => parseMoney(r.amount));
    let saved = 0;
    for (const row of pending) {
      const amount = parseMoney(row.amount);
      const bankLine = { account_id: bank, debit: direction === 'in' ? amount : '0', credit: direction === 'in' ? '0' : amount, memo: row.memo };
      const otherLine = { account_id: row.account_id, debit: direction === 'in' ? '0' : amount, credit: direction === 'in' ? amount : '0', memo: row.memo };
      const description = head.trim() ? `${head.trim()} — ${row.memo}` : row.memo;
      try {
        await api.post('/api/transactions', { date, description, reference: '', notes: '', property_tag: row.property_tag, batch_id: batchId, lines: [bankLine, otherLine] }, { silent: true });
      } catch (err) {
        setRows((list) => list.filter((r) => !pending.slice(0, saved).includes(r)));
        if (saved) setTotal(formatMoney(sumMoney([wanted, `-${sumMoney(pending.slice(0, saved).map((r) => r.amount))}`])));
        throw new Error(saved ? `${saved} of ${pending.length} lines were saved; line "${row.memo || row.amount}" was refused: ${err.message}` : err.message);
      }
      saved += 1;
    }
    notify(`Batch of ${saved} ${saved === 1 ? 'entry' : 'entries'} saved.`, 'info');
    onSaved();
  }

  return html`
    <${Form} class="form-wide" onSubmit=${save} onCancel=${onClose} submitLabel="Save batch" disabled=${!!problem}>
      <fieldset class="plain">
        <legend class="sr-only">Direction</legend>
        <div class="segmented">
          <label><input type="radio" name="batch-direction" checked=${direction === 'in'} onChange=${() => setDirection('in')} />Deposits</label>
          <label><input type="radio" name="batch-direction" checked=${direction === 'out'} onChange=${() => setDirection('out')} />Payments</label>
        </div>
      </fieldset>
      <div class="form-grid form-grid-4">
        <div class="span-2"><${TextField} label="Paid by or to" value=${head} onChange=${setHead} hint="Starts each description, as in “Acme — May rent”." /></div>
        <div class="span-2"><${AccountField} label="Bank or cash account" accounts=${banks} value=${bank} onChange=${(id) => setBank(id)} required /></div>
        <${DateField} label="Date" value=${date} onChange=${setDate} required />
        <div class="span-2"><${MoneyField} label="Total on the bank statement" value=${total} onChange=${setTotal} error=${moneyError(total)} required /></div>
      </div>
      <table class="lines-table">
        <caption class="sr-only">Lines of the batch</caption>
        <thead><tr><th>Memo</th><th class="col-account">${direction === 'in' ? 'Income or other account' : 'Expense or other account'}</th><th>Segment</th><th class="col-amount num">Amount</th><th class="col-remove"><span class="sr-only">Remove</span></th></tr></thead>
        <tbody>
          ${rows.map((row, i) => html`
            <tr key=${row.key}>
              <td><input type="text" aria-label=${`Memo, line ${i + 1}`} value=${row.memo} onInput=${(e) => change(row.key, { memo: e.currentTarget.value })} /></td>
              <td><${AccountPicker} accounts=${accounts} value=${row.account_id} aria-label=${`Account, line ${i + 1}`} onChange=${(id) => change(row.key, { account_id: id })} /></td>
              <td><select aria-label=${`Segment, line ${i + 1}`} value=${row.property_tag} required=${!!segmentRequired}
                          onChange=${(e) => change(row.key, { property_tag: e.currentTarget.value })}>
                    ${segmentOptions(segments, row.property_tag).map((o) => html`<option key=${o.value} value=${o.value}>${o.label}</option>`)}
                  </select></td>
              <td><${MoneyInput} aria-label=${`Amount, line ${i + 1}`} value=${row.amount} onChange=${(v) => change(row.key, { amount: v })}
                                 aria-invalid=${parseMoney(row.amount) === null ? 'true' : undefined} /></td>
              <td class="col-remove"><button type="button" class="btn btn-quiet btn-small" aria-label=${`Remove line ${i + 1}`}
                    onClick=${() => setRows((list) => (list.length > 1 ? list.filter((r) => r.key !== row.key) : [blankRow()]))}>×</button></td>
            </tr>`)}
        </tbody>
      </table>
      <div class="toolbar"><button type="button" class="btn btn-small" onClick=${() => setRows((list) => [...list, blankRow()])}>Add a line</button></div>
      <${BalanceLine} debits=${wanted} credits=${entered} difference=${difference} balanced=${balanced} labels=${['Total', 'Lines']} />
      ${problem && html`<p class="hint">${problem}</p>`}
    <//>`;
}
