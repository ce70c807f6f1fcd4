// The chart of accounts as a tree under the five classes: create, change,
// classify on a Schedule E line, and retire an account without lines.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { ACCOUNT_TYPES, reloadAccounts, useAccounts } from '../accounts.js';
import { href, navigate } from '../router.js';
import { notify } from '../notices.js';
import { DataTable } from '../components/data-table.js';
import { Form } from '../components/form.js';
import { CheckboxField, SelectField, TextField } from '../components/field.js';
import { Modal } from '../components/modal.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';

export { ACCOUNT_TYPES };
const TYPE_LABEL = Object.fromEntries(ACCOUNT_TYPES.map((t) => [t.value, t.label]));

// Rows in tree order: each class heading, then its accounts depth first.
// A parent of another class, a missing parent or a cycle puts the account
// at the top of its own class.
export function treeRows(accounts) {
  const byId = new Map(accounts.map((a) => [a.id, a]));
  const children = new Map();
  const roots = [];
  for (const a of accounts) {
    const parent = byId.get(a.parent_id);
    if (parent && parent.type === a.type && parent.id !== a.id) {
      if (!children.has(parent.id)) children.set(parent.id, []);
      children.get(parent.id).push(a);
    } else {
      roots.push(a);
    }
  }
  const rows = [];
  const seen = new Set();
  const walk = (a, depth) => {
    if (seen.has(a.id)) return;
    seen.add(a.id);
    rows.push({ ...a, depth });
    for (const child of children.get(a.id) || []) walk(child, depth + 1);
  };
  const out = [];
  for (const type of ACCOUNT_TYPES) {
    rows.length = 0;
    roots.filter((a) => a.type === type.value).forEach((a) => walk(a, 0));
    // accounts only reachable through a cycle
    accounts.filter((a) => a.type === type.value && !seen.has(a.id)).forEach((a) => walk(a, 0));
    out.push({ id: `class-${type.value}`, heading: type.plural, count: rows.length }, ...rows);
  }
  return out;
}

// The account and every account below it, which cannot become its parent.
function descendants(accounts, id) {
  const found = new Set([id]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const a of accounts) {
      if (!found.has(a.id) && found.has(a.parent_id)) { found.add(a.id); grew = true; }
    }
  }
  return found;
}

// `ids` in the address ("#/accounts?ids=4,9") shows only those accounts.
export function Accounts({ query = {} }) {
  const { list: all, loaded, error } = useAccounts();
  const only = query.ids ? new Set(query.ids.split(',').map(Number)) : null;
  const list = only ? all.filter((a) => only.has(a.id)) : all;
  // a finding elsewhere may name an account this page has not loaded yet
  useEffect(() => { if (query.ids) reloadAccounts(); }, [query.ids]);
  const [editing, setEditing] = useState(null); // an account, or 'new'
  const [lines, setLines] = useState(null);

  useEffect(() => {
    api.get('/api/schedule-e/lines', { silent: true }).then((a) => setLines(a.lines || [])).catch(() => setLines([]));
  }, []);
  const lineLabel = (key) => (lines || []).find((l) => l.key === key)?.label || key;

  const columns = [
    { key: 'code', label: 'Code', render: (r) => (r.heading ? r.heading : r.code) },
    { key: 'name', label: 'Name', render: (r) => (r.heading ? html`<span class="muted">${r.count} ${r.count === 1 ? 'account' : 'accounts'}</span>` : html`
      <span class=${`tree-name tree-depth-${Math.min(r.depth, 4)}`}>${r.depth > 0 && html`<span class="tree-branch" aria-hidden="true">└</span>`}${r.name}</span>`) },
    { key: 'type', label: 'Type', render: (r) => (r.heading ? '' : TYPE_LABEL[r.type] || r.type) },
    { key: 'details', label: 'Details', render: (r) => {
      if (r.heading) return '';
      if (r.is_bank) return html`<span class="badge">bank or cash</span>`;
      if (r.type === 'expense' && r.schedule_e_line) return html`<span class="muted">Schedule E: ${lineLabel(r.schedule_e_line)}</span>`;
      return html`<span class="muted">${r.description}</span>`;
    } },
    { key: 'register', label: 'Register', render: (r) => (r.heading ? '' : html`
      <a href=${href(`/register/${r.id}`)} onClick=${(e) => e.stopPropagation()}
         aria-label=${`Register of ${r.code} ${r.name}`}>Register</a>`) },
  ];

  const rows = treeRows(list);
  const open = (row) => {
    if (!row.heading) setEditing(row);
  };
  return html`
    <${ScreenHeader} title="Accounts" actions=${html`<a class="btn" href="/api/export/chart-of-accounts" download>Export CSV</a> <button type="button" class="btn btn-primary" onClick=${() => setEditing('new')}>New account</button>`} />
    ${!loaded && html`<${Progress} label="Loading the accounts…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${loaded && !error && html`
      <section class="card">
        <p class="card-note">Enter or a click opens an account. Accounts are grouped under their parents.</p>
        ${only && html`<p class="card-note" role="status">Showing ${list.length} of ${all.length} accounts. <a href=${href('/accounts')}>Show every account</a></p>`}
        <${DataTable} caption="Chart of accounts" columns=${columns} rows=${rows} sortable=${false} onActivate=${open}
                      rowClass=${(r) => (r.heading ? 'class-row' : '')} empty="No accounts yet." />
      </section>`}
    <${Modal} open=${editing !== null} title=${editing === 'new' ? 'New account' : 'Change the account'} onClose=${() => setEditing(null)}>
      <${AccountForm} account=${editing === 'new' ? null : editing} accounts=${all} lines=${lines || []}
                      onDone=${() => setEditing(null)} />
    <//>`;
}

function AccountForm({ account, accounts, lines, onDone }) {
  const [fields, setFields] = useState(() => ({
    code: account ? String(account.code) : '',
    name: account ? account.name : '',
    type: account ? account.type : 'expense',
    description: account ? account.description || '' : '',
    parent_id: account && account.parent_id ? String(account.parent_id) : '',
    is_bank: account ? !!account.is_bank : false,
    schedule_e_line: account && account.schedule_e_line ? account.schedule_e_line : null, // null: not chosen here
  }));
  const [suggested, setSuggested] = useState('');
  const [retire, setRetire] = useState({ asking: false, error: '' });
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));

  // The line the name points to, preselected while none is stored.
  useEffect(() => {
    if (fields.type !== 'expense') return undefined;
    const timer = setTimeout(() => {
      api.get('/api/schedule-e/lines', { query: { account_name: fields.name }, silent: true })
        .then((a) => setSuggested(a.suggested || '')).catch(() => {});
    }, 250);
    return () => clearTimeout(timer);
  }, [fields.name, fields.type]);

  const excluded = account ? descendants(accounts, account.id) : new Set();
  const parents = accounts.filter((a) => a.type === fields.type && !excluded.has(a.id));
  const storedLine = fields.schedule_e_line ?? suggested;

  async function save() {
    const body = {
      code: fields.code.trim(), name: fields.name.trim(), type: fields.type, description: fields.description,
      parent_id: fields.parent_id ? Number(fields.parent_id) : null, is_bank: fields.type === 'asset' && fields.is_bank,
    };
    if (fields.type === 'expense') body.schedule_e_line = storedLine;
    if (account) {
      await api.put(`/api/accounts/${account.id}`, body, { silent: true });
    } else {
      await api.post('/api/accounts', body, { silent: true });
      // a new account answers no id: find it by its code to store its line
      if (body.schedule_e_line) {
        const list = await api.get('/api/accounts', { silent: true });
        const created = list.find((a) => String(a.code) === body.code);
        if (created) await api.put(`/api/accounts/${created.id}`, { ...body }, { silent: true });
      }
    }
    await reloadAccounts();
    notify(account ? `Account ${body.code} saved.` : `Account ${body.code} created.`, 'info');
    onDone();
  }

  async function retireAccount() {
    try {
      await api.del(`/api/accounts/${account.id}`, { silent: true });
      await reloadAccounts();
      notify(`Account ${account.code} retired.`, 'info');
      onDone();
    } catch (err) {
      setRetire({ asking: false, error: err.message });
    }
  }

  const actions = account && html`
    <span class="toolbar-actions">
      <button type="button" class="btn btn-quiet" onClick=${() => { onDone(); navigate(`/register/${account.id}`); }}>Open register</button>
      ${retire.asking
        ? html`<button type="button" class="btn btn-danger" onClick=${retireAccount}>Retire it</button>
               <button type="button" class="btn" onClick=${() => setRetire({ asking: false, error: '' })}>Keep it</button>`
        : html`<button type="button" class="btn btn-danger-quiet" onClick=${() => setRetire({ asking: true, error: '' })}>Retire account</button>`}
    </span>`;

  return html`
    <${Form} onSubmit=${save} onCancel=${onDone} submitLabel=${account ? 'Save account' : 'Create account'} actions=${actions}>
      <div class="form-grid">
        <${TextField} label="Code" value=${fields.code} onChange=${set('code')} required autocomplete="off" />
        <${SelectField} label="Type" value=${fields.type} onChange=${set('type')} options=${ACCOUNT_TYPES} required />
      </div>
      <${TextField} label="Name" value=${fields.name} onChange=${set('name')} required autocomplete="off" />
      <${SelectField} label="Parent account" value=${fields.parent_id} onChange=${set('parent_id')}
                      options=${[{ value: '', label: 'None (top level)' }, ...parents.map((a) => ({ value: String(a.id), label: `${a.code} · ${a.name}` }))]} />
      <${TextField} label="Description" value=${fields.description} onChange=${set('description')} />
      ${fields.type === 'asset' && html`<${CheckboxField} label="Bank or cash account" checked=${fields.is_bank} onChange=${set('is_bank')}
                                                         hint="Bank and cash accounts are offered for payments and deposits, and shown on the dashboard." />`}
      ${fields.type === 'expense' && html`
        <${SelectField} label="Schedule E line" value=${storedLine} onChange=${set('schedule_e_line')}
                        hint=${suggested && fields.schedule_e_line === null ? 'Chosen from the account name; pick another line to keep your own choice.' : 'Where this expense goes on the rental tax page.'}
                        options=${[{ value: '', label: 'Automatic, by the account name' }, ...lines.map((l) => ({ value: l.key, label: l.label }))]} />`}
      ${retire.asking && html`<p class="hint">Retiring hides the account from every list. Only an account without entries can be retired.</p>`}
      ${retire.error && html`<p class="error" role="alert">${retire.error}</p>`}
    <//>`;
}
