// Bank reconciliation: pick an account and a statement date, enter the
// statement's ending balance, tick the lines the statement shows. Finish is
// offered only when the cleared total meets the statement to the cent. The
// history below undoes the newest reconciliation of an account and opens the
// report of each. A long statement comes a window of rows at a time; the
// ticked rows are kept with their amounts across the windows.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { formatDate, todayIso } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { href } from '../router.js';
import { notify } from '../notices.js';
import { AccountField } from '../components/account-picker.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DateField } from '../components/date-input.js';
import { MoneyField, moneyError } from '../components/money-input.js';
import { Pager } from '../components/pager.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { TickList } from '../components/tick-list.js';

const cents = (units) => Math.round(Number(units || 0) * 100);
const money = (c) => formatMoney(c / 100);
const isIso = (text) => /^\d{4}-\d{2}-\d{2}$/.test(text || '');
const PAGE = 500;

export function Reconcile({ query }) {
  const { list: accounts } = useAccounts();
  const [setup, setSetup] = useState({ account: Number(query.account) || null, date: todayIso(), balance: '' });
  const [statement, setStatement] = useState(null);
  // line_id of each ticked row -> its cents and line ids
  const [ticked, setTicked] = useState(() => new Map());
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [version, setVersion] = useState(0);
  const set = (key) => (value) => { setSetup((s) => ({ ...s, [key]: value })); setStatement(null); };

  async function load(offset, fresh) {
    setError('');
    setLoading(true);
    try {
      const answer = await api.get('/api/reconcile/prepare', {
        query: { account_id: setup.account, statement_date: setup.date, limit: PAGE, offset }, silent: true,
      });
      setStatement(answer);
      if (fresh) setTicked(new Map());
    } catch (err) {
      setError(err.message);
    } finally {
      setLoading(false);
    }
  }

  function start(event) {
    event.preventDefault();
    load(0, true);
  }

  const balanceCents = cents(parseMoney(setup.balance));
  const rows = statement ? statement.lines : [];
  const clearedCents = cents(statement?.beginning_balance)
    + [...ticked.values()].reduce((sum, r) => sum + r.cents, 0);
  const difference = balanceCents - clearedCents;
  const balanceReady = parseMoney(setup.balance) !== null && setup.balance.trim() !== '';

  function toggle(key) {
    const row = rows.find((r) => r.line_id === key);
    setTicked((old) => {
      const next = new Map(old);
      if (next.has(key)) next.delete(key); else next.set(key, { cents: cents(row.debit) - cents(row.credit), ids: row.line_ids });
      return next;
    });
  }

  async function finish() {
    setError('');
    const ids = [...ticked.values()].flatMap((r) => r.ids);
    try {
      await api.post('/api/reconcile/finish', {
        account_id: statement.account.id, statement_date: statement.statement_date,
        statement_balance: parseMoney(setup.balance), cleared_line_ids: ids,
      }, { silent: true });
      notify(`Reconciled through ${formatDate(statement.statement_date)}.`, 'info');
      setStatement(null);
      setVersion((v) => v + 1);
    } catch (err) {
      setError(err.message);
    }
  }

  return html`
    <${ScreenHeader} title="Reconcile" />
    <section class="card">
      <form class="toolbar" onSubmit=${start} aria-label="Statement">
        <div class="field-wide"><${AccountField} label="Account" accounts=${accounts} value=${setup.account} prefer=${['asset', 'liability']}
                                                 onChange=${(id) => set('account')(id)} required /></div>
        <${DateField} label="Statement date" value=${setup.date} onChange=${set('date')} required
                      error=${isIso(setup.date) ? '' : 'Enter the date the statement ends.'} />
        <${MoneyField} label="Ending balance" value=${setup.balance} onChange=${(v) => setSetup((s) => ({ ...s, balance: v }))}
                       error=${moneyError(setup.balance)} hint="A card that owes money: a negative balance." />
        <div class="toolbar-actions">
          <button type="submit" class="btn btn-primary" disabled=${!setup.account || !isIso(setup.date)}>Show the lines</button>
        </div>
      </form>
      ${loading && html`<${Progress} label="Gathering the account's open lines…" />`}
      ${error && html`<p class="error" role="alert">${error}</p>`}
      ${statement && html`
        <${StatementLines} statement=${statement} rows=${rows} ticked=${ticked} onToggle=${toggle} />
        <${Pager} label="Pages of the statement" offset=${statement.offset} count=${statement.line_count} size=${PAGE} what="Rows"
                  onMove=${(offset) => load(offset, false)} />
        <div class=${`balance-line ${balanceReady && difference === 0 ? 'is-balanced' : ''}`} aria-live="polite">
          <span>Opening balance <strong data-testid="opening">${money(cents(statement.beginning_balance))}</strong></span>
          <span>Cleared <strong data-testid="cleared">${money(clearedCents)}</strong></span>
          <span>Statement <strong>${balanceReady ? money(balanceCents) : '—'}</strong></span>
          <span>Difference <strong data-testid="difference">${balanceReady ? money(difference) : '—'}</strong></span>
          <span class="toolbar-actions">
            <button type="button" class="btn btn-primary" disabled=${!balanceReady || difference !== 0} onClick=${finish}>Finish</button>
          </span>
        </div>`}
    </section>
    <${History} account=${setup.account} version=${version} onChange=${() => { setStatement(null); setVersion((v) => v + 1); }} />`;
}

function StatementLines({ statement, rows, ticked, onToggle }) {
  const drift = cents(statement.beginning_drift);
  const last = statement.last_recon;
  return html`
    <p class="card-note">
      ${last ? `Last reconciled through ${formatDate(last.statement_date)} at ${formatMoney(last.cleared_balance)}.` : 'First reconciliation of this account.'}
      ${' '}Tick each line the statement shows (Space ticks, the arrow keys move).
    </p>
    ${drift !== 0 && html`<p class="error" role="alert">Reconciled lines have changed since the last statement: they now differ from its balance by ${money(drift)}. The opening balance stays as the statement had it.</p>`}
    <${TickList} label="Lines of the statement" rows=${rows} rowKey=${(r) => r.line_id} ticked=${ticked} onToggle=${onToggle}
      empty="No open lines up to this date."
      header=${html`<span>Date</span><span>Description</span><span>Ref.</span><span class="num">Deposit</span><span class="num">Payment</span>`}
      renderRow=${(r) => html`
        <span>${formatDate(r.date)}</span>
        <span>${r.description}${r.entry_count > 1 && html`<span class="badge">${r.entry_count} entries</span>`}${r.cleared ? html`<span class="badge">bank</span>` : ''}</span>
        <span>${r.reference}</span>
        <span class="num">${r.debit ? formatMoney(r.debit) : ''}</span>
        <span class="num">${r.credit ? formatMoney(r.credit) : ''}</span>`} />`;
}

function History({ account, version, onChange }) {
  const [rows, setRows] = useState(null);
  const [undoing, setUndoing] = useState(null);
  useEffect(() => {
    api.get('/api/reconcile/history', { query: account ? { account_id: account } : {}, silent: true })
      .then(setRows).catch(() => setRows([]));
  }, [account, version]);
  // Only each account's newest can be undone.
  const newest = new Set();
  const seen = new Set();
  for (const r of rows || []) {
    if (!seen.has(r.account_id)) { seen.add(r.account_id); newest.add(r.id); }
  }

  async function undo() {
    await api.post(`/api/reconcile/${undoing.id}/undo`, {}, { silent: true });
    notify(`Reconciliation through ${formatDate(undoing.statement_date)} undone.`, 'info');
    setUndoing(null);
    onChange();
  }

  return html`
    <section class="card">
      <h2>Finished reconciliations</h2>
      ${rows === null && html`<${Progress} label="Loading the history…" />`}
      ${rows && rows.length === 0 && html`<p class="muted">None yet.</p>`}
      ${rows && rows.length > 0 && html`
        <table class="data-table">
          <caption class="sr-only">Finished reconciliations</caption>
          <thead><tr><th scope="col">Through</th><th scope="col">Account</th><th scope="col" class="num">Opening</th>
            <th scope="col" class="num">Statement balance</th><th scope="col">Finished</th><th scope="col"><span class="sr-only">Actions</span></th></tr></thead>
          <tbody>
            ${rows.map((r) => html`
              <tr key=${r.id}>
                <td>${formatDate(r.statement_date)}</td><td>${r.account_code} · ${r.account_name}</td>
                <td class="num">${formatMoney(r.beginning_balance)}</td><td class="num">${formatMoney(r.statement_balance)}</td>
                <td>${formatDate(r.created_at)} ${String(r.created_at || '').slice(11, 16)}</td>
                <td class="toolbar-actions">
                  <a class="btn btn-small" href=${href(`/reconcile/${r.id}/report`)}>Report</a>
                  ${newest.has(r.id) && html`<button type="button" class="btn btn-small btn-danger-quiet" onClick=${() => setUndoing(r)}>Undo</button>`}
                </td>
              </tr>`)}
          </tbody>
        </table>`}
      <${ConfirmDialog} open=${undoing !== null} title="Undo this reconciliation?" confirmLabel="Undo" danger working="Undoing…"
                        onConfirm=${undo} onClose=${() => setUndoing(null)}>
        ${undoing && html`<p>The lines of the statement through ${formatDate(undoing.statement_date)} become open again and can be edited.</p>`}
      <//>
    </section>`;
}
