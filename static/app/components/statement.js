// The printable frame of a financial statement: the company's name, the
// statement's title and period, then sections of accounts with totals.
import { html } from '../html.js';
import { useStore } from '../store.js';
import { company } from '../company.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';

export function StatementHead({ title, period }) {
  const { company_name: printed, name } = useStore(company);
  return html`
    <div class="statement-head">
      <p>${printed || name}</p>
      <h2>${title}</h2>
      <p>${period}</p>
    </div>`;
}

const money = (value) => html`<span class=${value < 0 ? 'negative' : ''}>${formatMoney(value ?? 0)}</span>`;

// rows: [{ id, code, name, balance }]; `detail(row)` gives the query of the
// account detail a row leads to (none: the row is plain text).
export function StatementSection({ title, rows, total, totalLabel, detail = null, hideZero = false }) {
  const shown = hideZero ? rows.filter((r) => r.balance) : rows;
  return html`
    <tbody>
      <tr class="section-row"><th colspan="2" scope="rowgroup">${title}</th></tr>
      ${shown.map((r) => html`
        <tr key=${r.id} class=${`item-row ${r.balance ? '' : 'zero'}`}>
          <td>${detail
            ? html`<a href=${href('/reports', detail(r))}><span class="code">${r.code}</span>${r.name}</a>`
            : html`<span class="code">${r.code}</span>${r.name}`}</td>
          <td class="num">${money(r.balance)}</td>
        </tr>`)}
      ${shown.length === 0 && html`<tr class="item-row zero"><td colspan="2">No accounts with a balance.</td></tr>`}
      <tr class="total-row"><td>${totalLabel}</td><td class="num">${money(total)}</td></tr>
    </tbody>`;
}

export function StatementTotal({ label, value }) {
  return html`<tbody><tr class="grand-row"><td>${label}</td><td class="num">${money(value)}</td></tr></tbody>`;
}

export { money as statementMoney };
