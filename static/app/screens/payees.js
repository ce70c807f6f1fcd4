// Payees: the people and firms money goes to or comes from, with their
// role, default account, contact details and 1099 flag.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { notify } from '../notices.js';
import { AccountField } from '../components/account-picker.js';
import { DataTable } from '../components/data-table.js';
import { Form } from '../components/form.js';
import { CheckboxField, SelectField, TextField } from '../components/field.js';
import { Modal } from '../components/modal.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';

const ROLES = [
  { value: '', label: 'None' },
  { value: 'customer', label: 'Customer' },
  { value: 'vendor', label: 'Vendor' },
  { value: 'both', label: 'Customer and vendor' },
];
const ROLE_LABEL = Object.fromEntries(ROLES.map((r) => [r.value, r.label]));
const ADDRESS = [
  ['contact', 'Contact person'], ['phone', 'Phone'], ['addr1', 'Address'], ['addr2', 'Address, second line'],
  ['city', 'City'], ['state', 'State'], ['zip', 'ZIP or postcode'], ['country', 'Country'], ['tax_id', 'Tax id (TIN)'],
];

const COLUMNS = [
  { key: 'name', label: 'Name' },
  { key: 'role', label: 'Role', render: (p) => (p.role ? ROLE_LABEL[p.role] : '') },
  { key: 'default_account', label: 'Default account', render: (p) => (p.default_account_code ? `${p.default_account_code} · ${p.default_account_name}` : ''), sortValue: (p) => p.default_account_code || '' },
  { key: 'city', label: 'City' },
  { key: 'phone', label: 'Phone' },
  { key: 'is_1099', label: '1099', render: (p) => (p.is_1099 ? 'Yes' : '') },
];

// `query.edit` opens that payee at once (a report's warning leads here).
export function Payees({ query = {} }) {
  const [state, setState] = useState({ rows: [], loading: true, error: '' });
  const [editing, setEditing] = useState(null);
  const [version, setVersion] = useState(0);

  useEffect(() => {
    api.get('/api/payees', { silent: true })
      .then((rows) => {
        const list = Array.isArray(rows) ? rows : [];
        setState({ rows: list, loading: false, error: '' });
        if (version === 0 && query.edit) setEditing(list.find((p) => String(p.id) === String(query.edit)) || null);
      })
      .catch((err) => setState({ rows: [], loading: false, error: err.message }));
  }, [version]);

  const done = () => { setEditing(null); setVersion((v) => v + 1); };
  return html`
    <${ScreenHeader} title="Payees" actions=${html`<button type="button" class="btn btn-primary" onClick=${() => setEditing('new')}>New payee</button>`} />
    ${state.loading && html`<${Progress} label="Loading the payees…" />`}
    ${state.error && html`<p class="error" role="alert">${state.error}</p>`}
    <section class="card">
      <p class="card-note">Tenants, customers, vendors and anyone else you pay or are paid by.</p>
      <${DataTable} caption="Payees" columns=${COLUMNS} rows=${state.rows} onActivate=${setEditing} empty="No payees yet." />
    </section>
    <${Modal} open=${editing !== null} wide title=${editing === 'new' ? 'New payee' : 'Change the payee'} onClose=${() => setEditing(null)}>
      <${PayeeForm} payee=${editing === 'new' ? null : editing} onDone=${done} onCancel=${() => setEditing(null)} />
    <//>`;
}

function PayeeForm({ payee, onDone, onCancel }) {
  const { list: accounts } = useAccounts();
  const [fields, setFields] = useState(() => {
    const f = { name: '', role: '', default_account_id: null, is_1099: false, notes: '' };
    for (const [key] of ADDRESS) f[key] = '';
    if (!payee) return f;
    for (const key of Object.keys(f)) f[key] = payee[key] ?? f[key];
    f.is_1099 = !!payee.is_1099;
    return f;
  });
  const [asking, setAsking] = useState(false);
  const [retireError, setRetireError] = useState('');
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));

  async function save() {
    const body = { ...fields, name: fields.name.trim(), role: fields.role || null };
    if (payee) await api.put(`/api/payees/${payee.id}`, body, { silent: true });
    else await api.post('/api/payees', body, { silent: true });
    notify(`Payee ${body.name} saved.`, 'info');
    onDone();
  }

  async function retire() {
    try {
      await api.del(`/api/payees/${payee.id}`, { silent: true });
      notify(`Payee ${payee.name} retired.`, 'info');
      onDone();
    } catch (err) {
      setAsking(false);
      setRetireError(err.message);
    }
  }

  const actions = payee && html`
    <span class="toolbar-actions">
      ${asking
        ? html`<span class="muted">Retire ${payee.name}? The name stays taken.</span>
               <button type="button" class="btn btn-danger" onClick=${retire}>Retire</button>
               <button type="button" class="btn" onClick=${() => setAsking(false)}>Keep</button>`
        : html`<button type="button" class="btn btn-danger-quiet" onClick=${() => setAsking(true)}>Retire payee</button>`}
    </span>`;

  return html`
    <${Form} class="form-wide" onSubmit=${save} onCancel=${onCancel} submitLabel=${payee ? 'Save payee' : 'Create payee'} actions=${actions}>
      <div class="form-grid">
        <div class="span-2"><${TextField} label="Name" value=${fields.name} onChange=${set('name')} required autocomplete="off" /></div>
        <${SelectField} label="Role" value=${fields.role} onChange=${set('role')} options=${ROLES} />
        <div class="span-2"><${AccountField} label="Default account" accounts=${accounts} value=${fields.default_account_id}
                                             placeholder="None" hint="Offered first when entries for this payee are imported."
                                             onChange=${(id) => set('default_account_id')(id)} /></div>
        <${CheckboxField} label="Receives a 1099" checked=${fields.is_1099} onChange=${set('is_1099')} />
        ${ADDRESS.map(([key, label]) => html`<${TextField} key=${key} label=${label} value=${fields[key]} onChange=${set(key)} />`)}
        <div class="span-all"><${TextField} label="Notes" value=${fields.notes} onChange=${set('notes')} /></div>
      </div>
      ${retireError && html`<p class="error" role="alert">${retireError}</p>`}
    <//>`;
}
