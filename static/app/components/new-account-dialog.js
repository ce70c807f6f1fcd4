// A new account made from wherever an account is being chosen: code, name
// and type, the name as typed. The code proposed follows the type until the
// user types one. `onCreated(account)` gets the stored account.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { ACCOUNT_TYPES, accounts, reloadAccounts } from '../accounts.js';
import { Form } from './form.js';
import { SelectField, TextField } from './field.js';
import { Modal } from './modal.js';

// The next free code of a type's range: expenses in the 6000s, income in the 4000s...
export function nextCode(list, type) {
  const base = { asset: 1000, liability: 2000, equity: 3000, income: 4000, expense: 6000 }[type] || 9000;
  const used = new Set(list.map((a) => String(a.code)));
  for (let code = base; code < base + 1000; code += 10) if (!used.has(String(code))) return String(code);
  return '';
}

export function NewAccountDialog({ name = '', type = 'expense', onClose, onCreated }) {
  const [fields, setFields] = useState(() => ({ code: nextCode(accounts.get().list, type), name, type }));
  const [codeTyped, setCodeTyped] = useState(false);
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  function setType(next) {
    setFields((f) => ({ ...f, type: next, code: codeTyped ? f.code : nextCode(accounts.get().list, next) }));
  }

  async function create() {
    await api.post('/api/accounts', { ...fields, description: '', is_bank: false }, { silent: true });
    await reloadAccounts();
    const made = accounts.get().list.find((a) => String(a.code) === fields.code.trim() || String(a.code) === fields.code);
    onCreated(made || null);
  }

  return html`
    <${Modal} open title="New account" onClose=${onClose}>
      <${Form} onSubmit=${create} onCancel=${onClose} submitLabel="Create account">
        <${TextField} label="Name" value=${fields.name} onChange=${set('name')} required />
        <${TextField} label="Code" value=${fields.code} onChange=${(code) => { setCodeTyped(true); set('code')(code); }} required />
        <${SelectField} label="Type" value=${fields.type} onChange=${setType} options=${ACCOUNT_TYPES} />
      <//>
    <//>`;
}
