// The form of a payment against a document (an invoice, a bill): the
// balance offered as the amount, the date, the asset account the money moved
// through (bank and cash accounts first) and a memo. `path` receives the
// POST; `accounts` are the accounts offered; `onDone(answer)` follows a
// recorded payment.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { proposedDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { AccountField } from './account-picker.js';
import { DateField } from './date-input.js';
import { TextField } from './field.js';
import { Form } from './form.js';
import { MoneyField, moneyError } from './money-input.js';

export const bankFirst = (accounts) => [...accounts].sort((a, b) => (b.is_bank ? 1 : 0) - (a.is_bank ? 1 : 0));

export function PaymentForm({ path, balance, accounts, accountLabel, balanceLabel, memoLabel = 'Memo', memoPlaceholder, onDone, onCancel }) {
  const [fields, setFields] = useState(() => ({
    amount: formatMoney(balance), paid_date: proposedDate(), memo: '',
    bank_account_id: (accounts.find((a) => a.is_bank) || {}).id ?? null,
  }));
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));

  async function record() {
    const problem = moneyError(fields.amount, { required: true });
    if (problem) throw new Error(problem);
    onDone(await api.post(path, { ...fields, amount: parseMoney(fields.amount) }, { silent: true }));
  }

  return html`
    <${Form} onSubmit=${record} onCancel=${onCancel} submitLabel="Record payment">
      <div class="form-grid">
        <${MoneyField} label="Amount" value=${fields.amount} onChange=${set('amount')} required
                       hint=${`${balanceLabel}: ${formatMoney(balance)}`} />
        <${DateField} label="Payment date" value=${fields.paid_date} onChange=${set('paid_date')} required />
        <div class="span-2"><${AccountField} label=${accountLabel} accounts=${accounts} value=${fields.bank_account_id} required
                                             onChange=${(id) => set('bank_account_id')(id)} /></div>
        <div class="span-2"><${TextField} label=${memoLabel} value=${fields.memo} onChange=${set('memo')} autocomplete="off"
                                          placeholder=${memoPlaceholder} /></div>
      </div>
    <//>`;
}
