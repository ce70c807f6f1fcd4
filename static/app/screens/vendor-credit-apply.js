// "Apply to bills": the vendor's open bills with what each still owes, and
// an amount to type against each. What is typed is checked as one types:
// never more than a bill owes, never more in all than the credit has left.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { notify } from '../notices.js';
import { href, navigate } from '../router.js';
import { useUnsaved } from '../unsaved.js';
import { useFetch } from '../use-fetch.js';
import { MoneyInput, moneyError } from '../components/money-input.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { creditReference } from './vendor-credit.js';

const cents = (value) => Math.round(value * 100);

function rowProblem(text, bill) {
  if (!text.trim()) return '';
  const problem = moneyError(text);
  if (problem) return problem;
  const amount = parseMoney(text);
  if (amount < 0) return 'Enter an amount above zero.';
  if (cents(amount) > cents(bill.balance)) return `More than the ${formatMoney(bill.balance)} still owed.`;
  return '';
}

function ApplyForm({ credit, bills }) {
  const [amounts, setAmounts] = useState({});
  const [working, setWorking] = useState(false);
  const [error, setError] = useState('');
  const typed = Object.values(amounts).some((t) => t.trim());
  useUnsaved(typed && !working);

  const problems = Object.fromEntries(bills.map((b) => [b.id, rowProblem(amounts[b.id] || '', b)]));
  const chosen = bills.filter((b) => !problems[b.id] && parseMoney(amounts[b.id] || '') > 0);
  const totalCents = chosen.reduce((sum, b) => sum + cents(parseMoney(amounts[b.id])), 0);
  const overCredit = totalCents > cents(credit.remaining);
  const blocked = Object.values(problems).some(Boolean) || overCredit || chosen.length === 0;

  async function apply(event) {
    event.preventDefault();
    if (blocked) return;
    setWorking(true);
    setError('');
    try {
      for (const bill of chosen) {
        await api.post(`/api/vendor-credits/${credit.id}/apply`, { bill_id: bill.id, amount: parseMoney(amounts[bill.id]) }, { silent: true });
        setAmounts((a) => ({ ...a, [bill.id]: '' }));
      }
      notify(`Applied ${formatMoney(totalCents / 100)} of the credit to ${chosen.length === 1 ? 'one bill' : `${chosen.length} bills`}.`, 'info');
      navigate(`/vendor-credits/${credit.id}`);
    } catch (err) {
      setError(err.message);
      setWorking(false);
    }
  }

  if (bills.length === 0) return html`<p>This vendor has no open bills to apply the credit to.</p>`;
  return html`
    <form onSubmit=${apply}>
      <table class="data-table">
        <caption class="sr-only">Open bills of the vendor</caption>
        <thead><tr><th>Bill</th><th>Date</th><th>Due</th><th class="num">Still owed</th><th class="num">Amount to apply</th></tr></thead>
        <tbody>
          ${bills.map((b) => html`
            <tr key=${b.id}>
              <td><a href=${href(`/bills/${b.id}`)}>${b.bill_number || `BILL#${b.id}`}</a></td>
              <td>${formatDate(b.bill_date)}</td><td>${formatDate(b.due_date)}</td>
              <td class="num">${formatMoney(b.balance)}</td>
              <td class="num">
                <${MoneyInput} aria-label=${`Amount to apply to bill ${b.bill_number || `BILL#${b.id}`}`} value=${amounts[b.id] || ''}
                               aria-invalid=${problems[b.id] ? 'true' : undefined} aria-describedby=${problems[b.id] ? `problem-${b.id}` : undefined}
                               onChange=${(v) => setAmounts((a) => ({ ...a, [b.id]: v }))} />
                ${problems[b.id] && html`<div class="field-error" id=${`problem-${b.id}`}>${problems[b.id]}</div>`}
              </td>
            </tr>`)}
        </tbody>
        <tfoot><tr><td colspan="4" class="num">To apply</td><td class="num" data-testid="apply-total">${formatMoney(totalCents / 100)}</td></tr></tfoot>
      </table>
      ${overCredit && html`<p class="error" role="alert">That is more than the ${formatMoney(credit.remaining)} left on this credit.</p>`}
      ${error && html`<p class="error" role="alert">${error}</p>`}
      ${working && html`<${Progress} label="Applying the credit…" />`}
      <div class="form-actions">
        <button type="submit" class="btn btn-primary" disabled=${blocked || working}>Apply credit</button>
        <a class="btn" href=${href(`/vendor-credits/${credit.id}`)}>Cancel</a>
      </div>
    </form>`;
}

export function VendorCreditApply({ params }) {
  const { data: credit, error } = useFetch(`/api/vendor-credits/${params.id}`);
  const { data: bills } = useFetch(credit && credit.vendor_id ? `/api/bills?vendor_id=${credit.vendor_id}&limit=1000` : null);
  const open = (bills || []).filter((b) => b.status === 'open' && b.balance > 0);
  return html`
    <${ScreenHeader} title=${credit ? `Apply credit ${creditReference(credit)} to bills` : 'Apply a credit to bills'}
                     actions=${credit && html`<span class="figure-inline">Left on this credit: <strong data-testid="credit-left">${formatMoney(credit.remaining)}</strong></span>`} />
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${(!credit || !bills) && !error && html`<${Progress} label="Loading the credit and the vendor's bills…" />`}
    ${credit && bills && html`<section class="card"><${ApplyForm} credit=${credit} bills=${open} /></section>`}`;
}
