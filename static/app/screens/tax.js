// The rental tax forms for one year, Schedule E or Form 8825, on the cash or
// the accrual basis: the form's lines by property as on paper. Each figure
// opens the accounts behind it, and each account its entries.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { todayIso } from '../dates.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SelectField, TextField } from '../components/field.js';
import { Modal } from '../components/modal.js';
import { Progress } from '../components/progress.js';
import { useReport } from '../components/report-data.js';

const UNASSIGNED = '(Unassigned)';
const FORMS = [
  { value: 'schedule-e', label: 'Schedule E' },
  { value: 'form-8825', label: 'Form 8825' },
];
const BASES = [
  { value: 'cash', label: 'Cash' },
  { value: 'accrual', label: 'Accrual' },
];

// a figure that reads as a number and works as a button
const FIGURE = 'background:none;border:0;padding:0;font:inherit;color:inherit;text-decoration:underline dotted;cursor:pointer';

const lastYear = () => String(Number(todayIso().slice(0, 4)) - 1);
const isYear = (text) => /^\d{4}$/.test(text);

// The lines as rows of { key, label, cells: { column: amount }, total }, income first.
function formRows(form, data) {
  if (form === 'schedule-e') {
    const label = Object.fromEntries(data.labels.map((l) => [l.key, l.label]));
    return [
      { key: 'rents_received', label: label.rents_received, cells: data.sched.rents_received, total: data.income_total, income: true },
      ...data.expense_keys.map((key) => ({ key, label: label[key], cells: data.sched[key], total: data.line_totals[key] })),
    ];
  }
  const label = Object.fromEntries(data.lines);
  return [
    { key: '2', label: '2 Gross rents', cells: data.gross_rents, total: data.income_total, income: true },
    ...data.visible_lines.map((line) => ({ key: line, label: `${line} ${label[line]}`, cells: data.expenses[line], total: data.line_totals[line] })),
  ];
}

export function Tax({ query = {} }) {
  const [fields, setFields] = useState({
    form: query.form === 'form-8825' ? 'form-8825' : 'schedule-e',
    year: isYear(query.year || '') ? query.year : lastYear(),
    basis: query.basis === 'accrual' ? 'accrual' : 'cash',
  });
  const [opened, setOpened] = useState(null);
  const ready = isYear(fields.year);
  const period = { start: `${fields.year}-01-01`, end: `${fields.year}-12-31`, basis: fields.basis };
  const { data, loading, error } = useReport(`/api/reports/${fields.form}`, ready ? period : null);
  const set = (key) => (value) => {
    const next = { ...fields, [key]: value };
    setFields(next);
    window.history.replaceState(null, '', href('/tax', next));
  };
  const printable = `/reports/${fields.form}?start=${period.start}&end=${period.end}&basis=${fields.basis}`;
  // the last answer stays while the next loads; show it only when it is this form's
  const current = data && data.basis === fields.basis && data.period_end === period.end
    && ('visible_lines' in data) === (fields.form === 'form-8825') ? data : null;
  const rows = current ? formRows(fields.form, current) : [];
  const columns = current ? current.ordered_props : [];
  const open = (row, column) => setOpened({ row, column });
  const behind = opened && current ? (current.line_accounts[opened.row.key === 'rents_received' ? 'rents_received' : opened.row.key] || []) : [];
  const detailHref = (account, column) => href('/reports', {
    view: 'account-detail', account: account.aid, start: period.start, end: period.end,
    ...(column && column !== UNASSIGNED ? { property: column } : {}),
  });

  return html`
    <${ScreenHeader} title="Tax forms" actions=${html`
      <a class="btn" href=${printable} target="_blank" rel="noopener">Printable page</a>
      <button type="button" class="btn" onClick=${() => window.print()}>Print</button>`} />
    <div class="toolbar no-print">
      <${SelectField} label="Form" value=${fields.form} options=${FORMS} onChange=${set('form')} />
      <${TextField} label="Tax year" value=${fields.year} onChange=${set('year')} inputmode="numeric"
        error=${ready ? '' : 'Enter a year such as 2025.'} />
      <div class="field" role="radiogroup" aria-label="Basis">
        <span class="label">Basis</span>
        ${BASES.map((b) => html`
          <label key=${b.value} class="field-check">
            <input type="radio" name="tax-basis" value=${b.value} checked=${fields.basis === b.value}
              onChange=${() => set('basis')(b.value)} /> ${b.label}
          </label>`)}
      </div>
    </div>
    ${loading && ready && html`<${Progress} label="Working out the tax form…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${current && html`
      <article class="statement" aria-label=${FORMS.find((f) => f.value === fields.form).label} style="max-width:none">
        <h2>${FORMS.find((f) => f.value === fields.form).label} ${fields.year} · ${fields.basis === 'cash' ? 'cash' : 'accrual'} basis</h2>
        ${fields.form === 'form-8825' && current.entity_name && html`<p>${current.entity_name}${current.entity_tin ? ` · EIN ${current.entity_tin}` : ''}</p>`}
        ${columns.length === 0 ? html`<p class="muted">No rental income or expenses in ${fields.year}.</p>` : html`
        <table class="data-table tax-form">
          <caption class="sr-only">Form lines by property</caption>
          <thead><tr><th scope="col">Line</th>${columns.map((c) => html`<th key=${c} scope="col" class="num">${c}</th>`)}<th scope="col" class="num">Total</th></tr></thead>
          <tbody>
            ${rows.map((row) => html`
              <tr key=${row.key} data-line=${row.key} class=${row.income ? 'tax-income' : ''}>
                <th scope="row">${row.label}</th>
                ${columns.map((c) => html`<td key=${c} class="num">
                  ${row.cells[c] ? html`<button type="button" style=${FIGURE} aria-label=${`${row.label}, ${c}: ${formatMoney(row.cells[c])}`}
                      onClick=${() => open(row, c)}>${formatMoney(row.cells[c])}</button>` : formatMoney(0)}</td>`)}
                <td class="num"><button type="button" style=${FIGURE} aria-label=${`${row.label}, total: ${formatMoney(row.total)}`}
                  onClick=${() => open(row, null)}>${formatMoney(row.total)}</button></td>
              </tr>`)}
          </tbody>
          <tfoot>
            <tr data-line="expenses"><th scope="row">Total expenses</th>${columns.map((c) => html`<td key=${c} class="num">${formatMoney(current.exp_by_prop[c])}</td>`)}<td class="num">${formatMoney(current.expense_total)}</td></tr>
            <tr data-line="net"><th scope="row">Income or loss</th>${columns.map((c) => html`<td key=${c} class="num">${formatMoney(current.net_per_prop[c])}</td>`)}<td class="num">${formatMoney(current.net_total)}</td></tr>
          </tfoot>
        </table>`}
        ${fields.form === 'schedule-e' && current.guessed_accounts.length > 0 && html`
          <section aria-label="Guessed lines">
            <h3>Lines guessed from the account name</h3>
            <p class="muted">Choose a line for these accounts on the Accounts screen to be sure.</p>
            <ul>${current.guessed_accounts.map((a) => html`<li key=${a.code}>${a.code} ${a.name} — ${a.line}</li>`)}</ul>
          </section>`}
        ${fields.form === 'schedule-e' && current.days_missing && html`
          <p class="hint no-print">Some properties have no fair-rental day count for ${current.days_year}; enter them on the <a href=${printable} target="_blank" rel="noopener">printable page</a> or the Properties screen.</p>`}
      </article>`}
    <${Modal} open=${!!opened} title=${opened ? `${opened.row.label}${opened.column ? ` · ${opened.column}` : ''}` : ''} onClose=${() => setOpened(null)}>
      ${opened && html`
        <table class="data-table" aria-label="Accounts behind the figure">
          <thead><tr><th scope="col">Account</th><th scope="col" class="num">Amount</th></tr></thead>
          <tbody>
            ${behind.map((a) => {
              const amount = opened.column ? a.by_prop[opened.column] : Object.values(a.by_prop).reduce((s, v) => s + v, 0);
              return amount ? html`<tr key=${a.code}>
                <td><a href=${detailHref(a, opened.column)}>${a.code} ${a.name}</a></td>
                <td class="num">${formatMoney(amount)}</td></tr>` : null;
            })}
          </tbody>
        </table>
        ${fields.basis === 'cash' && html`<p class="muted">On the cash basis an account's figure counts payments on invoices and bills when they were made; its entries show the ledger as posted.</p>`}`}
    <//>`;
}
