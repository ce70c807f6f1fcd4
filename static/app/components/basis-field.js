// The choice between the accrual basis (the ledger as posted) and the cash
// basis (invoices and bills counting when paid), as radio buttons the arrow
// keys move through. `value` is 'accrual' or 'cash'.
import { html } from '../html.js';

const BASES = [
  { value: 'accrual', label: 'Accrual' },
  { value: 'cash', label: 'Cash' },
];

export const basisOf = (text) => (text === 'cash' ? 'cash' : 'accrual');
export const basisLabel = (data) => (data && data.basis === 'cash' ? 'Cash basis' : 'Accrual basis');

export function BasisField({ name, value, onChange }) {
  return html`
    <div class="field" role="radiogroup" aria-label="Basis">
      <span class="label">Basis</span>
      ${BASES.map((b) => html`
        <label key=${b.value} class="field-check">
          <input type="radio" name=${name} value=${b.value} checked=${value === b.value}
            onChange=${() => onChange(b.value)} /> ${b.label}
        </label>`)}
    </div>`;
}

// What a figure on the cash basis means beside the entries it leads to.
export function CashBasisNote({ data }) {
  if (!data || data.basis !== 'cash') return null;
  return html`<p class="muted">On the cash basis invoices and bills count when they are paid, each payment shared over their lines; an account's entries show the ledger as posted.</p>`;
}
