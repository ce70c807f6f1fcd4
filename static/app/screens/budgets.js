// Budgets: a budget's figures as a grid, the income and then the expense
// accounts down, the twelve months and an amount for the year across, typed
// with the keyboard alone and saved as a whole.
import { useEffect, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { MONTH_NAMES, todayIso } from '../dates.js';
import { formatMoney, parseMoney, sumMoney } from '../money.js';
import { href } from '../router.js';
import { mayLeave, useUnsaved } from '../unsaved.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SelectField, TextField } from '../components/field.js';
import { SegmentField } from '../components/segments.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { Progress } from '../components/progress.js';

// Columns in grid order: the months, then the year as a whole (period 0).
const PERIODS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0];
const LABELS = [...MONTH_NAMES.map((m) => m.slice(0, 3)), 'Annual'];
const SECTIONS = [
  { type: 'income', label: 'Income' },
  { type: 'expense', label: 'Expenses' },
];

const cellKey = (accountId, period) => `${accountId}:${period}`;
const pad = (n) => String(n).padStart(2, '0');
const lastDay = (year, month) => new Date(Date.UTC(year, month, 0)).getUTCDate();

const negate = (text) => (text.startsWith('-') ? text.slice(1) : `-${text}`);

export function Budgets() {
  const { list: accounts } = useAccounts();
  const [budgets, setBudgets] = useState(null);
  const [selected, setSelected] = useState('');
  const [creating, setCreating] = useState(false);
  const refresh = (pick) => api.get('/api/budgets').then((list) => {
    setBudgets(list);
    setSelected(String(pick ?? (list.some((b) => String(b.id) === selected) ? selected : list[0]?.id ?? '')));
  });
  useEffect(() => { refresh(); }, []);
  const budget = (budgets || []).find((b) => String(b.id) === selected) || null;

  return html`
    <${ScreenHeader} title="Budgets" actions=${html`
      <button type="button" class="btn" onClick=${() => setCreating(true)}>New budget</button>
      ${budget && html`<a class="btn" href=${`/reports/budget-actual?budget_id=${budget.id}`} target="_blank" rel="noopener">Budget against actual</a>`}`} />
    ${budgets === null && html`<${Progress} label="Loading budgets…" />`}
    ${creating && html`<${NewBudget} onDone=${(id) => { setCreating(false); if (id) refresh(id); }} />`}
    ${budgets && budgets.length === 0 && !creating && html`
      <p class="muted">No budget yet. Make one with “New budget”, then type its figures into the grid.</p>`}
    ${budgets && budgets.length > 0 && html`
      <div class="toolbar no-print">
        <${SelectField} label="Budget" value=${selected}
                        options=${budgets.map((b) => ({ value: String(b.id), label: `${b.name} (FY${b.fiscal_year})${b.property_tag ? ` · ${b.property_tag}` : ''}` }))}
                        onChange=${(v) => { if (mayLeave()) setSelected(v); }} />
      </div>`}
    ${budget && html`<${BudgetGrid} key=${budget.id} budget=${budget} accounts=${accounts}
                                    onDeleted=${() => refresh()} />`}`;
}

function NewBudget({ onDone }) {
  const [fields, setFields] = useState({ name: '', year: todayIso().slice(0, 4), tag: '' });
  const [error, setError] = useState('');
  const set = (key) => (value) => setFields({ ...fields, [key]: value });
  async function create(event) {
    event.preventDefault();
    try {
      const made = await api.post('/api/budgets', { name: fields.name, fiscal_year: fields.year, property_tag: fields.tag }, { silent: true });
      onDone(made.id);
    } catch (err) {
      setError(err.message);
    }
  }
  return html`
    <form class="card toolbar" aria-label="New budget" onSubmit=${create}>
      <${TextField} label="Name" value=${fields.name} onChange=${set('name')} required autofocus />
      <${TextField} label="Fiscal year" value=${fields.year} onChange=${set('year')} inputmode="numeric" required />
      <${SegmentField} label="For" value=${fields.tag} onChange=${set('tag')} noneLabel="The whole company" />
      <button type="submit" class="btn btn-primary">Create</button>
      <button type="button" class="btn" onClick=${() => onDone(null)}>Cancel</button>
      ${error && html`<p class="field-error" role="alert">${error}</p>`}
    </form>`;
}

// The cell texts of stored figures.
function cellsOf(lines) {
  const cells = {};
  for (const line of lines) cells[cellKey(line.account_id, line.period)] = formatMoney(line.amount);
  return cells;
}

function BudgetGrid({ budget, accounts, onDeleted }) {
  const [cells, setCells] = useState(null);
  const [dirty, setDirty] = useState(false);
  const [status, setStatus] = useState('');
  const [progress, setProgress] = useState(null);
  const [deleting, setDeleting] = useState(false);
  const [active, setActive] = useState(null); // the last month cell typed in: { accountId, period }
  const table = useRef(null);
  useUnsaved(dirty);

  const load = () => api.get(`/api/budgets/${budget.id}/lines`).then((data) => {
    setCells(cellsOf(data.lines));
    setDirty(false);
  });
  useEffect(() => { load(); }, [budget.id]);

  const sections = SECTIONS.map((s) => ({ ...s, rows: accounts.filter((a) => a.type === s.type) }));
  const rows = sections.flatMap((s) => s.rows);
  const invalid = cells ? Object.entries(cells).filter(([, text]) => parseMoney(text) === null).map(([k]) => k) : [];

  function edit(changes) {
    setCells((now) => ({ ...now, ...changes }));
    setDirty(true);
    setStatus('');
  }

  // Tab moves on by itself; Enter and the arrows move between cells, the
  // left and right arrows only once the caret reaches the edge of the text.
  // Ctrl+S saves the grid.
  function move(event) {
    if ((event.ctrlKey || event.metaKey) && event.key === 's') {
      event.preventDefault();
      if (invalid.length === 0) save();
      return;
    }
    const at = event.target.dataset?.cell;
    if (!at) return;
    const [row, col] = at.split(',').map(Number);
    const input = event.target;
    const steps = {
      Enter: [event.shiftKey ? -1 : 1, 0],
      ArrowDown: [1, 0],
      ArrowUp: [-1, 0],
      ArrowLeft: input.selectionStart === 0 && input.selectionEnd === 0 ? [0, -1] : null,
      ArrowRight: input.selectionStart === input.value.length ? [0, 1] : null,
    };
    const step = steps[event.key];
    if (!step) return;
    const next = table.current.querySelector(`[data-cell="${row + step[0]},${col + step[1]}"]`);
    event.preventDefault();
    if (next) {
      next.focus();
      next.select();
    }
  }

  function tidy(key) {
    const parsed = parseMoney(cells[key]);
    if (parsed) setCells((now) => ({ ...now, [key]: formatMoney(parsed) }));
  }

  function fillYear() {
    if (!active) return;
    const text = cells[cellKey(active.accountId, active.period)] || '';
    const changes = {};
    for (let month = 1; month <= 12; month++) changes[cellKey(active.accountId, month)] = text;
    edit(changes);
  }

  async function copyLastYear() {
    if (dirty && !window.confirm('Replace the figures typed so far with last year\'s actual figures?')) return;
    const year = budget.fiscal_year - 1;
    const next = {};
    try {
      for (let month = 1; month <= 12; month++) {
        setProgress(month - 1);
        const query = { start: `${year}-${pad(month)}-01`, end: `${year}-${pad(month)}-${pad(lastDay(year, month))}` };
        if (budget.property_tag) query.property = budget.property_tag;
        const report = await api.get('/api/reports/profit-loss', { query });
        for (const figure of [...report.income, ...report.expenses]) {
          if (figure.balance) next[cellKey(figure.id, month)] = formatMoney(figure.balance);
        }
      }
      setCells(next);
      setDirty(true);
      setStatus(`Copied the actual figures of ${year}; save to keep them.`);
    } finally {
      setProgress(null);
    }
  }

  async function save() {
    const lines = [];
    for (const [key, text] of Object.entries(cells)) {
      const amount = parseMoney(text);
      if (!amount) continue;
      const [accountId, period] = key.split(':').map(Number);
      lines.push({ account_id: accountId, period, amount });
    }
    const answer = await api.put(`/api/budgets/${budget.id}/lines`, { lines });
    await load();
    setStatus(`Saved ${answer.lines} figure${answer.lines === 1 ? '' : 's'}.`);
  }

  if (!cells) return html`<${Progress} label="Loading the budget…" />`;
  let rowIndex = 0;
  const sumOf = (keys) => sumMoney(keys.map((k) => cells[k] || ''));
  const rowKeys = (accountId) => PERIODS.map((p) => cellKey(accountId, p));
  const columnKeys = (list, period) => list.map((a) => cellKey(a.id, period));
  const allKeys = (list) => list.flatMap((a) => rowKeys(a.id));
  const [income, expense] = sections.map((s) => s.rows);
  const net = (incomeKeys, expenseKeys) => formatMoney(sumMoney([sumOf(incomeKeys), negate(sumOf(expenseKeys))]));

  return html`
    <div class="toolbar no-print">
      <button type="button" class="btn btn-primary" onClick=${save} disabled=${invalid.length > 0}>Save</button>
      <button type="button" class="btn" onClick=${fillYear} disabled=${!active}
              title="Copies the month last typed in to every month of its account">Fill the year from this month</button>
      <button type="button" class="btn" onClick=${copyLastYear}>Copy last year's actuals</button>
      <button type="button" class="btn btn-danger" onClick=${() => setDeleting(true)}>Delete budget</button>
      <span role="status" class="muted">${invalid.length > 0 ? 'Some cells hold text that is not an amount (such as 1,234.50).' : status}${dirty && !status ? ' Not saved yet.' : ''}</span>
    </div>
    ${progress !== null && html`<${Progress} label="Reading last year's actual figures…" value=${progress} max=${12} />`}
    <div class="table-wrap">
      <table class="budget-grid" ref=${table} onKeyDown=${move} aria-label=${`Budget ${budget.name}`}>
        <thead><tr><th scope="col">Account</th>${LABELS.map((l) => html`<th scope="col" class="num">${l}</th>`)}<th scope="col" class="num">Total</th></tr></thead>
        ${sections.map((section) => html`
          <tbody>
            <tr class="budget-section"><th scope="rowgroup" colspan=${PERIODS.length + 2}>${section.label}</th></tr>
            ${section.rows.map((account) => {
              const row = rowIndex++;
              return html`
                <tr data-account=${account.code}>
                  <th scope="row">${account.code} ${account.name}</th>
                  ${PERIODS.map((period, col) => {
                    const key = cellKey(account.id, period);
                    return html`<td><input class="input-money" inputmode="decimal" autocomplete="off" spellcheck="false"
                      data-cell=${`${row},${col}`} aria-label=${`${account.name}, ${LABELS[col]}`}
                      aria-invalid=${invalid.includes(key) ? 'true' : undefined} value=${cells[key] || ''}
                      onFocus=${() => period !== 0 && setActive({ accountId: account.id, period })}
                      onInput=${(e) => edit({ [key]: e.currentTarget.value })} onBlur=${() => tidy(key)} /></td>`;
                  })}
                  <td class="num" data-total="row">${formatMoney(sumOf(rowKeys(account.id)))}</td>
                </tr>`;
            })}
            <tr class="total" data-total=${section.type}>
              <th scope="row">Total ${section.label.toLowerCase()}</th>
              ${PERIODS.map((p) => html`<td class="num">${formatMoney(sumOf(columnKeys(section.rows, p)))}</td>`)}
              <td class="num">${formatMoney(sumOf(allKeys(section.rows)))}</td>
            </tr>
          </tbody>`)}
        <tfoot>
          <tr class="total" data-total="net">
            <th scope="row">Net</th>
            ${PERIODS.map((p) => html`<td class="num">${net(columnKeys(income, p), columnKeys(expense, p))}</td>`)}
            <td class="num">${net(allKeys(income), allKeys(expense))}</td>
          </tr>
        </tfoot>
      </table>
    </div>
    <p class="muted">An annual amount counts for the share of the year that a report's window covers; a month counts when its month is covered. ${rows.length === 0 ? 'The chart of accounts has no income or expense accounts yet.' : ''}
      <a href=${href('/reports', { view: 'budget-actual', budget_id: budget.id })}>Compare with the books</a></p>
    <${ConfirmDialog} open=${deleting} title="Delete this budget?" confirmLabel="Delete" danger
                      onClose=${() => setDeleting(false)}
                      onConfirm=${async () => { await api.del(`/api/budgets/${budget.id}`); setDirty(false); setDeleting(false); onDeleted(); }}>
      <p>${budget.name} (FY${budget.fiscal_year}) and all its figures will be removed.</p>
    <//>`;
}
