// Quick entry: one payment or deposit in a single row of fields. While the
// payee or description is typed, the account that similar earlier entries
// used is suggested (and its Segment), unless the user has chosen one.
import { useEffect, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { dateProblem, isIsoDate, proposedDate } from '../dates.js';
import { useAccounts } from '../accounts.js';
import { useStore } from '../store.js';
import { company } from '../company.js';
import { accountLabel } from './account-picker.js';
import { formatMoney, parseMoney } from '../money.js';
import { useUnsaved } from '../unsaved.js';
import { PayeeField } from './payee-input.js';
import { notify } from '../notices.js';
import { Form } from './form.js';
import { TextField } from './field.js';
import { DateField } from './date-input.js';
import { AccountField } from './account-picker.js';
import { MoneyField, moneyError } from './money-input.js';
import { SegmentField } from './segments.js';
import { useRefocus } from './refocus.js';

const SUGGEST_DELAY_MS = 300;

// Why Save is off, '' when the entry can be saved.
function saveBlocker(entry, { bank, amountError, out, segmentRequired }) {
  if (!isIsoDate(entry.date)) return dateProblem(entry.date) || 'Enter the date.';
  const amount = parseMoney(entry.amount);
  if (amountError) return amountError;
  if (!amount) return 'Enter the amount.';
  if (amount.startsWith('-')) return `Enter the amount without a minus: choose ${out ? 'Money in' : 'Money out'} above for money going the other way.`;
  if (/^0\.00$/.test(amount)) return 'An amount of zero moves no money: enter the amount above zero.';
  if (!bank) return `Choose the account the money is ${out ? 'paid from' : 'deposited to'}.`;
  if (!entry.account) return `Choose the ${out ? 'expense' : 'income'} or other account.`;
  if (entry.account === bank) return 'The two accounts must differ.';
  if (segmentRequired && !entry.property_tag) return 'Choose the Segment: this company requires one on every entry.';
  return '';
}

function blank(direction, bank, date) {
  return { direction, bank, date, description: '', amount: '', account: null, property_tag: '', reference: '' };
}

export function QuickEntry({ onSaved }) {
  const { list: accounts } = useAccounts();
  const { segment_required: segmentRequired } = useStore(company);
  const banks = accounts.filter((a) => a.is_bank);
  const [entry, setEntry] = useState(() => blank('out', null, proposedDate()));
  const [chosen, setChosen] = useState({ account: false, segment: false });
  const [suggestion, setSuggestion] = useState(null);
  const box = useRef(null);
  const refocus = useRefocus(box, '.quick-description input');
  const asked = useRef(0);
  const set = (key) => (value) => setEntry((e) => ({ ...e, [key]: value }));
  const bank = entry.bank ?? (banks[0] ? banks[0].id : null);

  useEffect(() => {
    const text = entry.description.trim();
    const ask = ++asked.current;
    if (!text) {
      // a suggestion the user did not take up goes with its text
      if (suggestion) {
        setEntry((e) => ({
          ...e,
          account: chosen.account ? e.account : null,
          property_tag: chosen.segment ? e.property_tag : '',
        }));
      }
      setSuggestion(null);
      return undefined;
    }
    const timer = setTimeout(async () => {
      const kind = entry.direction === 'out' ? 'expense' : 'income';
      const found = await api.get('/api/suggest', { query: { text, kind }, silent: true }).catch(() => null);
      if (ask !== asked.current) return; // typing went on
      const account = found && accounts.find((a) => a.id === found.account_id);
      setSuggestion(account ? { ...found, account } : null);
      if (!account) return;
      setEntry((e) => ({
        ...e,
        account: chosen.account ? e.account : account.id,
        property_tag: chosen.segment || !found.property_tag ? e.property_tag : found.property_tag,
      }));
    }, SUGGEST_DELAY_MS);
    return () => clearTimeout(timer);
  }, [entry.description, entry.direction, accounts]);

  const amountError = moneyError(entry.amount);
  const blocker = saveBlocker(entry, { bank, amountError, out: entry.direction === 'out', segmentRequired });
  useUnsaved(entry.description.trim() !== '' || entry.amount.trim() !== '' || entry.reference.trim() !== '');

  async function save() {
    const amount = parseMoney(entry.amount);
    const out = entry.direction === 'out';
    const lines = [
      { account_id: entry.account, debit: out ? amount : '0', credit: out ? '0' : amount, memo: '' },
      { account_id: bank, debit: out ? '0' : amount, credit: out ? amount : '0', memo: '' },
    ];
    await api.post('/api/transactions', {
      date: entry.date, description: entry.description.trim(), reference: entry.reference.trim(), notes: '',
      property_tag: entry.property_tag, lines,
    }, { silent: true });
    notify(`Saved: ${entry.description.trim() || 'entry'}, ${formatMoney(amount)}.`, 'info');
    setEntry(blank(entry.direction, entry.bank, entry.date));
    setChosen({ account: false, segment: false });
    setSuggestion(null);
    refocus(); // the Save button turns disabled: keep the keyboard in the form
    onSaved();
  }

  const out = entry.direction === 'out';
  return html`
    <section class="card" aria-labelledby="quick-entry-title" ref=${box}>
      <div class="card-head">
        <h2 id="quick-entry-title">Quick entry</h2>
        <fieldset class="plain" style="margin:0">
          <legend class="sr-only">Kind of entry</legend>
          <div class="segmented">
            <label><input type="radio" name="quick-direction" checked=${out} onChange=${() => set('direction')('out')} />Money out</label>
            <label><input type="radio" name="quick-direction" checked=${!out} onChange=${() => set('direction')('in')} />Money in</label>
          </div>
        </fieldset>
      </div>
      ${accounts.length > 0 && banks.length === 0 && html`
        <p class="notice notice-info">No account is marked as bank or cash yet. Open your bank account under
          <a href="#/accounts">Accounts</a> and tick “Bank or cash account” to enter payments and deposits here.</p>`}
      <${Form} class="form-wide" onSubmit=${save} submitLabel="Save entry" disabled=${!!blocker}
              actions=${blocker && html`<span class="hint save-blocker" id="quick-entry-blocker">${blocker}</span>`}>
        <div class="form-grid">
          <${DateField} label="Date" value=${entry.date} onChange=${set('date')} required />
          <div class="span-2 quick-description">
            <${PayeeField} label=${out ? 'Paid to, or description' : 'Received from, or description'} value=${entry.description}
                           onChange=${set('description')} newPayee=${{ default_account_id: entry.account }}
                           onPick=${(payee) => {
                             if (!chosen.account && payee.default_account_id) {
                               setChosen((c) => ({ ...c, account: true }));
                               set('account')(payee.default_account_id);
                             }
                           }} />
          </div>
          <${MoneyField} label="Amount" value=${entry.amount} onChange=${set('amount')} error=${amountError} required />
          <${AccountField} label=${out ? 'Paid from' : 'Deposited to'} accounts=${banks} value=${bank} onChange=${(id) => set('bank')(id)} required />
          <div class="span-2">
            <${AccountField} label=${out ? 'Expense or other account' : 'Income or other account'} accounts=${accounts}
                             value=${entry.account} required allowCreate prefer=${out ? ['expense'] : ['income']}
                             suggested=${suggestion ? suggestion.account.id : null}
                             onChange=${(id) => { setChosen((c) => ({ ...c, account: true })); set('account')(id); }}
                             hint=${suggestion && entry.account === suggestion.account.id
                               ? `Suggested from ${suggestion.matches} earlier ${suggestion.matches === 1 ? 'entry' : 'entries'}: ${accountLabel(suggestion.account)}.`
                               : undefined} />
          </div>
          <${SegmentField} value=${entry.property_tag} required=${!!segmentRequired}
                           onChange=${(v) => { setChosen((c) => ({ ...c, segment: true })); set('property_tag')(v); }} />
          <${TextField} label="Reference" value=${entry.reference} onChange=${set('reference')} hint="Check number, if any." />
        </div>
      <//>
    </section>`;
}
