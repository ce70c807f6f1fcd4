// The register of one account as a checkbook shows it: oldest first with the
// running balance, a new row typed in place at the bottom (Enter saves it
// and starts the next), a row changed in place, split entries opened
// inline. The lines come from the account detail one window at a time and
// only the rows in view are drawn, so a register of any length scrolls
// smoothly.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { accountLabel, AccountPicker } from '../components/account-picker.js';
import { useAccounts } from '../accounts.js';
import { booksVersion } from '../books-channel.js';
import { company } from '../company.js';
import { dateProblem, formatDate, isIsoDate, proposedDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { notify } from '../notices.js';
import { href } from '../router.js';
import { useStore } from '../store.js';
import { useUnsaved } from '../unsaved.js';
import { PaperClip } from '../components/attachments.js';
import { DateInput } from '../components/date-input.js';
import { EntryLines, blankLine, linesBody, linesFromEntry, linesProblem } from '../components/entry-lines.js';
import { Form } from '../components/form.js';
import { MoneyInput, moneyError } from '../components/money-input.js';
import { PayeeInput } from '../components/payee-input.js';
import { useRefocus } from '../components/refocus.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { segmentOptions, useSegments } from '../components/segments.js';

const ROW_HEIGHT = 36; // px: fixed, so the rows in view follow from the scroll position
const WINDOW = 200; // lines per request
const OVERSCAN = 12;
const FAR_FUTURE = '9999-12-31'; // future-dated entries belong in a register too
const DETAIL = '/api/reports/account-detail';
const ZERO = /^-?0\.00$/;

// The two amount columns of an account's class, each with the side it posts.
export function amountColumns(account) {
  if (account && account.type === 'asset') return [{ label: 'Payment', side: 'credit' }, { label: 'Deposit', side: 'debit' }];
  if (account && account.type === 'liability') return [{ label: 'Charge', side: 'credit' }, { label: 'Payment', side: 'debit' }];
  return [{ label: 'Debit', side: 'debit' }, { label: 'Credit', side: 'credit' }];
}

const otherLines = (line) => (line.entry_lines || []).filter((l) => l.id !== line.line_id);

export function blankDraft(date = proposedDate()) {
  return { id: null, date, reference: '', description: '', account_id: null, memo: '', first: '', second: '', split: null, property_tag: '', notes: '' };
}

function draftFromLine(line, accountId, columns) {
  const others = otherLines(line);
  const simple = others.length === 1 && others[0].account_id !== accountId;
  const amount = (side) => (line[side] ? formatMoney(line[side]) : '');
  return {
    id: line.transaction_id, date: line.date, reference: line.reference, description: line.description,
    memo: line.memo, otherMemo: simple ? others[0].memo : undefined, notes: line.notes, property_tag: line.property_tag,
    payment: line.credit > 0,
    account_id: simple ? others[0].account_id : null,
    first: amount(columns[0].side), second: amount(columns[1].side),
    split: simple ? null : linesFromEntry({ lines: line.entry_lines }),
  };
}

// The one amount typed, with the side of its column, or null.
function typedAmount(draft, columns) {
  const first = parseMoney(draft.first);
  const second = parseMoney(draft.second);
  if (first && !ZERO.test(first)) return { side: columns[0].side, amount: first };
  if (second && !ZERO.test(second)) return { side: columns[1].side, amount: second };
  return null;
}

// Why the row cannot be saved yet, '' when it can.
export function draftProblem(draft, accountId, columns, segmentRequired) {
  if (!isIsoDate(draft.date)) return dateProblem(draft.date) || 'Enter the date.';
  if (segmentRequired && !draft.property_tag) return 'Choose the Segment: this company requires one on every entry.';
  if (draft.split) {
    const problem = linesProblem(draft.split);
    if (problem) return problem;
    return draft.split.some((l) => l.account_id === accountId) ? '' : 'One line of the split must stay on this account.';
  }
  const [a, b] = columns.map((c) => c.label);
  for (const key of ['first', 'second']) {
    const error = moneyError(draft[key]);
    if (error) return error;
  }
  const amounts = [parseMoney(draft.first), parseMoney(draft.second)].filter(Boolean);
  if (amounts.length === 0) return `Enter the amount under ${a} or ${b}.`;
  if (amounts.length === 2) return `Enter one amount only, under ${a} or under ${b}.`;
  if (amounts[0].startsWith('-')) return 'Enter the amount without a minus: its column says which way the money goes.';
  if (ZERO.test(amounts[0])) return 'An amount of zero moves no money: enter the amount above zero.';
  if (!draft.account_id) return 'Choose the other account (or Split it across several).';
  if (draft.account_id === accountId) return 'The other account must differ from this one.';
  return '';
}

// The other account and the amount of the newest simple entry of this payee on
// this account, as fields of a row, or null.
async function lastUse(name, accountId, columns) {
  const rows = await api.get('/api/transactions', { query: { search: name, account_id: accountId, limit: 20 }, silent: true }).catch(() => null);
  const same = (t) => t.description.trim().toLowerCase() === name.trim().toLowerCase() && t.lines.length === 2;
  const entry = Array.isArray(rows) ? rows.find(same) : null;
  const own = entry && entry.lines.find((l) => l.account_id === accountId);
  const other = entry && entry.lines.find((l) => l !== own);
  if (!own || !other || other.account_id === accountId) return null;
  const side = own.debit ? 'debit' : 'credit';
  return { account_id: other.account_id, [columns[0].side === side ? 'first' : 'second']: formatMoney(own[side]) };
}

export function draftBody(draft, accountId, columns) {
  let lines;
  if (draft.split) {
    lines = linesBody(draft.split);
  } else {
    const { side, amount } = typedAmount(draft, columns);
    const other = side === 'debit' ? 'credit' : 'debit';
    lines = [
      { account_id: accountId, [side]: amount, [other]: '0', memo: draft.memo },
      { account_id: draft.account_id, [other]: amount, [side]: '0', memo: draft.otherMemo ?? draft.memo },
    ];
  }
  return { date: draft.date, description: draft.description.trim(), reference: draft.reference.trim(), notes: draft.notes || '', property_tag: draft.property_tag || '', lines };
}

// The account's lines, fetched a window at a time as the rows come into view,
// with the number of receipts of each window's entries.
function useWindowedLines(accountId, version) {
  const [head, setHead] = useState({ detail: null, error: '' });
  const cache = useRef(new Map());
  const receipts = useRef(new Map()); // entry id -> files attached
  const [, setLoaded] = useState(0);
  const query = (offset, limit) => ({ account_id: accountId, start: '', end: FAR_FUTURE, offset, limit });

  useEffect(() => {
    let live = true;
    cache.current = new Map();
    receipts.current = new Map();
    api.get(DETAIL, { query: query(0, 1), silent: true })
      .then((detail) => live && setHead({ detail, error: '' }))
      // what was shown stays, so a failed reload takes nothing from the screen
      .catch((err) => live && setHead((h) => ({ detail: h.detail, error: err.message })));
    return () => { live = false; };
  }, [accountId, version]);

  function load(index) {
    const windows = cache.current;
    if (windows.has(index)) return;
    windows.set(index, 'loading');
    api.get(DETAIL, { query: query(index * WINDOW, WINDOW), silent: true })
      .then((detail) => {
        if (cache.current !== windows) return;
        windows.set(index, detail.lines);
        setLoaded((n) => n + 1);
        countReceipts(detail.lines.map((l) => l.transaction_id));
      })
      .catch((err) => {
        windows.delete(index);
        setHead((h) => ({ ...h, error: err.message }));
      });
  }

  function countReceipts(ids) {
    const counts = receipts.current;
    const wanted = [...new Set(ids)];
    if (wanted.length === 0) return;
    api.get('/api/attachments', { query: { entity_type: 'transaction', ids: wanted.join(',') }, silent: true })
      .then((answer) => {
        if (receipts.current !== counts) return;
        for (const id of wanted) counts.set(id, (answer.counts || {})[String(id)] || 0);
        setLoaded((n) => n + 1);
      })
      .catch(() => {}); // a register without its clips is still a register
  }

  const lineAt = (i) => {
    const lines = cache.current.get(Math.floor(i / WINDOW));
    return Array.isArray(lines) ? lines[i % WINDOW] || null : null;
  };
  const receiptsOf = (line) => receipts.current.get(line.transaction_id) || 0;
  return { ...head, count: head.detail ? head.detail.line_count : 0, load, lineAt, receiptsOf, countReceipts };
}

export function AccountRegister({ params }) {
  const accountId = Number(params.id);
  const { list: accounts, loaded } = useAccounts();
  const account = accounts.find((a) => a.id === accountId) || null;
  const outside = useStore(booksVersion);
  const [version, setVersion] = useState(0);
  const { detail, error, count, load, lineAt, receiptsOf, countReceipts } = useWindowedLines(accountId, `${version}-${outside}`);
  const columns = amountColumns(account || detail);
  const box = useRef(null);
  const [view, setView] = useState({ top: 0, height: 540 });
  const [editing, setEditing] = useState(null); // { index, draft }
  const [expanded, setExpanded] = useState(null); // index of a split shown open
  const [locked, setLocked] = useState(null); // index of a reconciled row whose lock is explained
  const [current, setCurrent] = useState(null); // index of the row that holds the keyboard
  const stick = useRef(true); // keep the newest rows in view after a load

  const first = Math.max(0, Math.floor(view.top / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(count - 1, Math.ceil((view.top + view.height) / ROW_HEIGHT) + OVERSCAN);
  useEffect(() => {
    if (count === 0) return;
    for (let w = Math.floor(first / WINDOW); w <= Math.floor(last / WINDOW); w++) load(w);
  });

  useLayoutEffect(() => {
    const el = box.current;
    if (!el || !detail) return;
    if (stick.current) el.scrollTop = el.scrollHeight;
    setView({ top: el.scrollTop, height: el.clientHeight });
  }, [detail]);

  function scrolled() {
    const el = box.current;
    stick.current = el.scrollTop + el.clientHeight >= el.scrollHeight - ROW_HEIGHT;
    setView({ top: el.scrollTop, height: el.clientHeight });
  }

  function saved() {
    setEditing(null);
    setVersion((v) => v + 1);
  }

  function focusRow(index) {
    const target = Math.max(0, Math.min(count - 1, index));
    setCurrent(target);
    const el = box.current;
    const top = target * ROW_HEIGHT;
    if (top < el.scrollTop) el.scrollTop = top;
    else if (top + ROW_HEIGHT > el.scrollTop + el.clientHeight) el.scrollTop = top + ROW_HEIGHT - el.clientHeight;
  }
  useEffect(() => {
    if (current === null || editing) return;
    const row = box.current && box.current.querySelector(`[data-index="${current}"]`);
    if (row && document.activeElement !== row && box.current.contains(document.activeElement)) row.focus();
  });

  function rowKey(event, index, line) {
    const moves = { ArrowDown: index + 1, ArrowUp: index - 1, Home: 0, End: count - 1, PageDown: index + 10, PageUp: index - 10 };
    if (event.key in moves) {
      event.preventDefault();
      focusRow(moves[event.key]);
      const row = box.current.querySelector(`[data-index="${Math.max(0, Math.min(count - 1, moves[event.key]))}"]`);
      if (row) row.focus();
    } else if (event.key === 'Enter' && line) {
      event.preventDefault();
      edit(index, line);
    }
  }

  // A reconciled entry is not opened for changes it could not keep: the row says why instead.
  function edit(index, line) {
    if (line.reconciled) setLocked(locked === index ? null : index);
    else setEditing({ index, draft: draftFromLine(line, accountId, columns) });
  }

  if (loaded && !account && !detail && error) {
    return html`<${ScreenHeader} title="Register" /><p class="error" role="alert">${error}</p>`;
  }
  const title = account ? `Register: ${accountLabel(account)}` : 'Register';
  const rows = [];
  for (let i = first; i <= last; i++) {
    const line = lineAt(i);
    if (editing && editing.index === i && line) {
      rows.push(html`
        <div key=${`edit-${i}`} role="row" class="register-row register-editing" aria-rowindex=${i + 2} data-index=${i}>
          <div role="cell" class="register-span">
            <${RowForm} accountId=${accountId} accounts=${accounts} columns=${columns} draft=${editing.draft}
                        onChange=${(draft) => setEditing((e) => (e && e.index === i ? { index: i, draft } : e))} onCancel=${() => setEditing(null)} onSaved=${saved}
                        label=${`Change the entry of ${formatDate(line.date)}`} />
          </div>
        </div>`);
      continue;
    }
    rows.push(html`<${LineRow} key=${i} index=${i} line=${line} columns=${columns} current=${i === (current ?? count - 1)}
                               receipts=${line ? receiptsOf(line) : 0} onReceipts=${() => line && countReceipts([line.transaction_id])}
                               expanded=${expanded === i} onToggle=${() => setExpanded(expanded === i ? null : i)}
                               onEdit=${() => line && edit(i, line)}
                               onKeyDown=${(e) => rowKey(e, i, line)} onFocus=${() => setCurrent(i)} />`);
    if (expanded === i && line) rows.push(html`<${SplitLines} key=${`split-${i}`} line=${line} index=${i} />`);
    if (locked === i && line) rows.push(html`<${LockedNote} key=${`locked-${i}`} line=${line} />`);
  }

  return html`
    <${ScreenHeader} title=${title} actions=${account && html`
      <a class="btn" href=${href('/reports', { view: 'account-detail', account: accountId, start: '' })}>Account detail</a>
      <a class="btn" href=${href('/journal', { account: accountId })}>Search the entries</a>
      ${account.code === '1000' && html`<a class="btn" href="/diagnose" target="_blank" rel="noopener">Cash diagnostics</a>`}`} />
    <section class="card register-card" aria-label="Register">
      ${!detail && !error && html`<${Progress} label="Opening the register…" />`}
      ${error && html`<p class="error" role="alert">${error}</p>`}
      ${detail && html`
        <p class="card-note register-summary">
          ${count.toLocaleString('en-US')} ${count === 1 ? 'line' : 'lines'} · balance${' '}<strong class=${detail.total < 0 ? 'negative' : ''}>${formatMoney(detail.total)}</strong>.
          Enter or a click changes a row; the arrow keys move between rows.
        </p>
        <div role="table" class="register" aria-label=${`Register of ${account ? accountLabel(account) : 'the account'}, oldest first`} aria-rowcount=${count + 1}>
          <div role="rowgroup">
            <div role="row" class="register-row register-head" aria-rowindex="1">
              ${['Date', 'Ref.', 'Payee or description', 'Account', 'Memo', columns[0].label, columns[1].label].map((label, i) => html`
                <span key=${label} role="columnheader" class=${i >= 5 ? 'num' : ''}>${label}</span>`)}
              <span role="columnheader" class="register-cleared"><abbr title="Cleared">C</abbr></span>
              <span role="columnheader" class="num">Balance</span>
            </div>
          </div>
          <div role="rowgroup" class="register-body" ref=${box} onScroll=${scrolled}>
            <div class="register-spacer" style=${`height:${first * ROW_HEIGHT}px`} aria-hidden="true"></div>
            ${rows}
            <div class="register-spacer" style=${`height:${Math.max(0, count - 1 - last) * ROW_HEIGHT}px`} aria-hidden="true"></div>
            ${count === 0 && html`<div role="row" class="register-row"><span role="cell" class="register-span muted">No entries on this account yet: type the first one below.</span></div>`}
          </div>
        </div>`}
      ${(account || detail) && html`
        <${NewRow} accountId=${accountId} accounts=${accounts} columns=${columns}
                   onSaved=${() => { stick.current = true; setVersion((v) => v + 1); }} />`}
    </section>`;
}

function LineRow({ line, index, columns, current, receipts, onReceipts, expanded, onToggle, onEdit, onKeyDown, onFocus }) {
  if (!line) {
    return html`<div role="row" class="register-row register-loading" aria-rowindex=${index + 2} data-index=${index}>
      <span role="cell" class="register-span muted">Loading…</span></div>`;
  }
  const others = otherLines(line);
  const amount = (side) => (line[side] ? formatMoney(line[side]) : '');
  const account = others.length === 1
    ? html`<span title=${`${others[0].account_code} · ${others[0].account_name}`}>${others[0].account_code} · ${others[0].account_name}</span>`
    : html`<button type="button" class="btn-link register-split" aria-expanded=${expanded ? 'true' : 'false'}
                   onClick=${(e) => { e.stopPropagation(); onToggle(); }}>Split (${others.length} lines)</button>`;
  return html`
    <div role="row" class=${`register-row ${expanded ? 'register-open' : ''}`} aria-rowindex=${index + 2} data-index=${index}
         tabindex=${current ? 0 : -1} onClick=${onEdit} onKeyDown=${onKeyDown} onFocus=${onFocus}>
      <span role="cell">${formatDate(line.date)}</span>
      <span role="cell" class="clip" title=${line.reference}>${line.reference}</span>
      <span role="cell" class="register-payee">
        <span class="clip" title=${line.description}>${line.description || html`<span class="muted">(no description)</span>`}</span>
        ${receipts > 0 && html`<${PaperClip} entityType="transaction" entityId=${line.transaction_id} count=${receipts}
                                             label=${`the entry of ${formatDate(line.date)}`} onChanged=${onReceipts} />`}
      </span>
      <span role="cell" class="clip">${account}</span>
      <span role="cell" class="clip" title=${line.memo}>${line.memo}</span>
      <span role="cell" class="num">${amount(columns[0].side)}</span>
      <span role="cell" class="num">${amount(columns[1].side)}</span>
      <span role="cell" class="register-cleared">${line.reconciled
        ? html`<span class="register-locked" title="Reconciled: locked" aria-label="Reconciled: locked">R</span>`
        : line.cleared ? html`<span title="Cleared" aria-label="Cleared">c</span>` : ''}</span>
      <span role="cell" class=${`num ${line.balance < 0 ? 'negative' : ''}`}>${formatMoney(line.balance)}</span>
    </div>`;
}

function LockedNote({ line }) {
  return html`
    <div role="row" class="register-row register-locked-note" aria-label=${`Why the entry of ${formatDate(line.date)} is locked`}>
      <p role="cell" class="register-span">
        This entry is part of a completed reconciliation, so it cannot be changed or deleted.
        To change it, undo that reconciliation first on the <a href=${href('/reconcile')}>Reconcile</a> screen.
      </p>
    </div>`;
}

function SplitLines({ line, index }) {
  return html`
    <div role="row" class="register-row register-split-lines" aria-label=${`Lines of the entry of ${formatDate(line.date)}`}>
      <div role="cell" class="register-span">
        <table class="data-table compact" id=${`split-${index}`}>
          <caption class="sr-only">Lines of the split entry</caption>
          <thead><tr><th scope="col">Account</th><th scope="col">Memo</th><th scope="col" class="num">Debit</th><th scope="col" class="num">Credit</th></tr></thead>
          <tbody>
            ${line.entry_lines.map((l) => html`
              <tr key=${l.id}><td>${l.account_code} · ${l.account_name}</td><td>${l.memo}</td>
                <td class="num">${l.debit ? formatMoney(l.debit) : ''}</td><td class="num">${l.credit ? formatMoney(l.credit) : ''}</td></tr>`)}
          </tbody>
        </table>
      </div>
    </div>`;
}

// The row typed at the bottom; it keeps its date for the next one.
function NewRow({ accountId, accounts, columns, onSaved }) {
  const [draft, setDraft] = useState(() => blankDraft());
  const form = useRef(null);
  const refocus = useRefocus(form, 'input'); // the next row starts where this one did
  useUnsaved(!!(draft.description.trim() || draft.first.trim() || draft.second.trim() || draft.reference.trim() || draft.memo.trim()));
  function saved() {
    setDraft(blankDraft(draft.date));
    onSaved();
    refocus();
  }
  return html`
    <div class="register-new" ref=${form}>
      <h2 class="register-new-title">New entry</h2>
      <${RowForm} accountId=${accountId} accounts=${accounts} columns=${columns} draft=${draft} onChange=${setDraft}
                  onSaved=${saved} label="New entry" />
    </div>`;
}

// The fields of one row, laid out under the register's columns. Enter saves.
function RowForm({ accountId, accounts, columns, draft, onChange, onSaved, onCancel = null, label }) {
  const { segment_required: segmentRequired } = useStore(company);
  const segments = useSegments();
  const problem = draftProblem(draft, accountId, columns, !!segmentRequired);
  const set = (key) => (value) => onChange({ ...draft, [key]: value });
  const problemId = `${label.replace(/\W+/g, '-')}-problem`;
  const account = accounts.find((a) => a.id === accountId);
  const typed = typedAmount(draft, columns);
  // money coming in is mostly income, money going out an expense
  const prefer = account && account.type === 'asset' ? (typed && typed.side === 'debit' ? ['income', 'expense'] : ['expense', 'income']) : [];
  useUnsaved(!!draft.id); // an open edit is work in hand

  async function save() {
    const body = draftBody(draft, accountId, columns);
    if (draft.id) await api.put(`/api/transactions/${draft.id}`, body, { silent: true });
    else await api.post('/api/transactions', body, { silent: true });
    notify(draft.id ? 'Entry saved.' : `Saved: ${body.description || 'entry'}.`, 'info');
    onSaved();
  }

  async function remove() {
    await api.del(`/api/transactions/${draft.id}`, { silent: true }).catch((err) => { notify(err.message); throw err; });
    notify('Entry deleted.', 'info');
    onSaved();
  }

  // A payee picked in a fresh row brings the account and amount of its last entry here.
  async function pickPayee(payee) {
    let next = { ...draft, description: payee.name };
    const fresh = !next.account_id && !next.split && !next.first.trim() && !next.second.trim();
    if (!next.account_id && !next.split && payee.default_account_id) next.account_id = payee.default_account_id;
    onChange(next);
    if (fresh && !next.id) {
      const last = await lastUse(payee.name, accountId, columns);
      if (last) {
        next = { ...next, ...last };
        onChange(next);
      }
    }
    if (next.property_tag) return;
    const found = await api.get('/api/suggest', { query: { text: payee.name, kind: 'expense' }, silent: true }).catch(() => null);
    if (found && found.property_tag) onChange({ ...next, property_tag: found.property_tag });
  }

  function split() {
    const typed = typedAmount(draft, columns);
    const side = typed ? typed.side : columns[0].side;
    const other = side === 'debit' ? 'credit' : 'debit';
    const amount = typed ? formatMoney(typed.amount) : '';
    onChange({ ...draft, split: [
      blankLine({ account_id: accountId, memo: draft.memo, [side]: amount }),
      blankLine({ account_id: draft.account_id, memo: draft.memo, [other]: amount }),
      blankLine(),
    ] });
  }

  function keyDown(event) {
    if (event.key === 'Escape' && onCancel) {
      event.preventDefault();
      onCancel();
    }
  }

  const actions = html`
    ${!draft.split && html`<button type="button" class="btn btn-small" onClick=${split}>Split</button>`}
    ${draft.id && html`<button type="button" class="btn btn-small btn-danger-quiet" onClick=${remove}>Delete entry</button>`}
    ${draft.id && draft.payment && account && account.is_bank && html`
      <a class="btn btn-small" href=${`/check/${draft.id}/print`} target="_blank" rel="noopener">Print check</a>`}
    ${problem && html`<span class="hint save-blocker" id=${problemId}>${problem}</span>`}`;
  return html`
    <div class="register-form" onKeyDown=${keyDown} aria-label=${label} role="group">
      <${Form} onSubmit=${save} onCancel=${onCancel} submitLabel=${draft.id ? 'Save' : 'Save entry'} disabled=${!!problem} actions=${actions}>
        <div class="register-fields">
          <${DateInput} aria-label="Date" value=${draft.date} onChange=${set('date')}
                        aria-invalid=${dateProblem(draft.date) ? 'true' : undefined} />
          <input type="text" aria-label="Reference" value=${draft.reference} onInput=${(e) => set('reference')(e.currentTarget.value)} />
          <${PayeeInput} aria-label="Payee or description" value=${draft.description} onChange=${set('description')} onPick=${pickPayee}
                         newPayee=${{ default_account_id: draft.account_id }} />
          ${draft.split
            ? html`<span class="muted register-split-note">Split: lines below</span>`
            : html`<${AccountPicker} aria-label="Account" accounts=${accounts} value=${draft.account_id} allowCreate prefer=${prefer}
                                     onChange=${(id) => set('account_id')(id)} />`}
          <input type="text" aria-label="Memo" value=${draft.memo} onInput=${(e) => set('memo')(e.currentTarget.value)} />
          ${draft.split
            ? html`<span></span><span></span>`
            : columns.map((c, i) => html`
              <${MoneyInput} key=${c.label} aria-label=${c.label} value=${i === 0 ? draft.first : draft.second}
                             aria-invalid=${moneyError(i === 0 ? draft.first : draft.second) ? 'true' : undefined}
                             onChange=${set(i === 0 ? 'first' : 'second')} />`)}
          <span></span>
          ${segments.length > 0 || segmentRequired
            ? html`<select aria-label="Segment" value=${draft.property_tag} onChange=${(e) => set('property_tag')(e.currentTarget.value)}>
                ${segmentOptions(segments, draft.property_tag, 'No Segment').map((o) => html`<option key=${o.value} value=${o.value}>${o.label}</option>`)}
              </select>`
            : html`<span></span>`}
        </div>
        ${draft.split && html`<${EntryLines} lines=${draft.split} onChange=${set('split')} accounts=${accounts} />`}
      <//>
    </div>`;
}
