// Security deposits: what each tenant's deposit still holds, by property,
// with its movements, and the actions that receive, add interest to, refund
// or keep part of a deposit. Every action posts its entry on the server.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { formatDate, proposedDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { notify } from '../notices.js';
import { AccountField } from '../components/account-picker.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DataTable } from '../components/data-table.js';
import { receiptsColumn, useAttachmentCounts } from '../components/attachments.js';
import { DateField } from '../components/date-input.js';
import { SelectField, TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { Modal } from '../components/modal.js';
import { PartyField, useParties } from '../components/party-picker.js';
import { MoneyField, moneyError } from '../components/money-input.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SegmentField } from '../components/segments.js';

const STATUSES = [{ value: 'held', label: 'Held' }, { value: 'closed', label: 'Closed' }, { value: 'all', label: 'All' }];
// The buttons of a deposit, in the order of the movement kinds.
const ACTIONS = { addition: 'Receive more', interest: 'Add interest', refund: 'Refund', keep: 'Keep part' };

const COLUMNS = [
  { key: 'property_tag', label: 'Property', render: (d) => d.property_tag || '(no property)' },
  { key: 'tenant_name', label: 'Tenant' },
  { key: 'unit', label: 'Unit' },
  { key: 'received_on', label: 'Received', kind: 'date' },
  { key: 'amount', label: 'First amount', kind: 'money' },
  { key: 'held', label: 'Held', kind: 'money' },
  { key: 'status', label: 'Status' },
];

export function Deposits() {
  const [filter, setFilter] = useState({ status: 'held', property: '' });
  const [data, setData] = useState(null);
  const [error, setError] = useState('');
  const [receiving, setReceiving] = useState(false);
  const [opened, setOpened] = useState(null); // the deposit row chosen
  const [version, setVersion] = useState(0);
  const reload = () => setVersion((v) => v + 1);

  const receipts = useAttachmentCounts('deposit', data ? data.deposits.map((d) => d.id) : []);
  const columns = [...COLUMNS, receiptsColumn('deposit', receipts, (d) => `the deposit of ${d.tenant_name}`)];

  useEffect(() => {
    const query = { status: filter.status === 'all' ? '' : filter.status, property_tag: filter.property || undefined };
    api.get('/api/deposits', { query, silent: true }).then((d) => { setData(d); setError(''); }).catch((err) => setError(err.message));
  }, [filter.status, filter.property, version]);

  return html`
    <${ScreenHeader} title="Security deposits" actions=${html`
      <a class="btn" href="/reports/security-deposits" target="_blank" rel="noopener">Report</a>
      <button type="button" class="btn btn-primary" onClick=${() => setReceiving(true)}>Receive a deposit</button>`} />
    <div class="toolbar">
      <${SelectField} label="Show" value=${filter.status} options=${STATUSES} onChange=${(v) => setFilter((f) => ({ ...f, status: v }))} />
      <${SegmentField} label="Property" value=${filter.property} noneLabel="Every property" onChange=${(v) => setFilter((f) => ({ ...f, property: v }))} />
    </div>
    ${!data && !error && html`<${Progress} label="Loading the deposits…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <section class="card">
        <p class="card-note">Held on these records: <strong data-testid="total-held">${formatMoney(data.total_held)}</strong>.
          ${data.liability_account
            ? html` ${data.liability_account.code} ${data.liability_account.name}: ${formatMoney(data.liability_balance)}
                ${data.agrees ? html`<span class="badge">agrees</span>` : html`<span class="badge badge-warn">differs from ${formatMoney(data.all_held)} held</span>`}`
            : ' No deposits liability account yet: the first deposit creates it.'}</p>
        <${DataTable} caption="Deposits" columns=${columns} rows=${data.deposits} onActivate=${setOpened} empty="No deposits to show." />
      </section>`}
    <${Modal} open=${receiving} wide title="Receive a security deposit" onClose=${() => setReceiving(false)}>
      <${ReceiveForm} onDone=${() => { setReceiving(false); reload(); }} onCancel=${() => setReceiving(false)} />
    <//>
    <${Modal} open=${opened !== null} wide title=${opened ? `Deposit of ${opened.tenant_name}${opened.unit ? ` (${opened.unit})` : ''}` : ''} onClose=${() => setOpened(null)}>
      ${opened && html`<${DepositDetail} id=${opened.id} kinds=${data.kinds} onChange=${reload} onGone=${() => { setOpened(null); reload(); }} />`}
    <//>`;
}

function ReceiveForm({ onDone, onCancel }) {
  const { list: accounts } = useAccounts();
  const { parties: customers, added } = useParties('/api/customers');
  const [f, setF] = useState({ received_on: proposedDate(), amount: '', tenant_id: null, tenant_name: '', unit: '', property_tag: '', held_account_id: null, reference: '', notes: '' });
  const set = (key) => (value) => setF((old) => ({ ...old, [key]: value }));
  async function save() {
    await api.post('/api/deposits', { ...f, amount: parseMoney(f.amount) ?? f.amount }, { silent: true });
    notify(`Deposit of ${f.tenant_name} received.`, 'info');
    onDone();
  }
  return html`
    <${Form} class="form-wide" onSubmit=${save} onCancel=${onCancel} submitLabel="Receive deposit">
      <div class="form-grid">
        <div class="span-2"><${PartyField} label="Tenant" parties=${customers} value=${f.tenant_id} role="customer" noun="customer" required
                                           onChange=${(id, party) => setF((old) => ({ ...old, tenant_id: id, tenant_name: party ? party.name : '' }))}
                                           onAdded=${added} hint="A customer: pick one, or type a new name to add it." /></div>
        <${TextField} label="Unit" value=${f.unit} onChange=${set('unit')} />
        <${SegmentField} label="Property" value=${f.property_tag} onChange=${set('property_tag')} />
        <${DateField} label="Received on" value=${f.received_on} onChange=${set('received_on')} required />
        <${MoneyField} label="Amount" value=${f.amount} onChange=${set('amount')} error=${moneyError(f.amount)} required />
        <div class="span-2"><${AccountField} label="Deposited into" accounts=${accounts.filter((a) => a.type === 'asset')} value=${f.held_account_id}
                                             prefer=${['asset']} onChange=${(id) => set('held_account_id')(id)} required /></div>
        <${TextField} label="Reference" value=${f.reference} onChange=${set('reference')} />
        <div class="span-all"><${TextField} label="Notes" value=${f.notes} onChange=${set('notes')} /></div>
      </div>
    <//>`;
}

// Shown by id, so that a deposit the list no longer shows (just closed) stays open.
function DepositDetail({ id, kinds, onChange, onGone }) {
  const [deposit, setDeposit] = useState(null);
  const [acting, setActing] = useState(null); // a kind
  const [removing, setRemoving] = useState(null); // a movement
  const [deleting, setDeleting] = useState(false);
  const path = `/api/deposits/${id}`;
  useEffect(() => { api.get(path, { silent: true }).then(setDeposit).catch(() => setDeposit(null)); }, [path]);
  const changed = (next) => { setDeposit(next); onChange(); };

  async function remove() {
    const answer = await api.del(`${path}/events/${removing.id}`, { silent: true });
    setRemoving(null);
    changed(answer.deposit);
  }
  async function deleteDeposit() {
    await api.del(path, { silent: true });
    notify(`Deposit of ${deposit.tenant_name} deleted.`, 'info');
    onGone();
  }

  if (!deposit) return html`<${Progress} label="Loading the deposit…" />`;
  return html`
    <p>${deposit.property_tag || '(no property)'} · received ${formatDate(deposit.received_on)} into ${deposit.held_account_name || 'an account that is gone'} ·
      held <strong data-testid="deposit-held">${formatMoney(deposit.held)}</strong> <span class="badge" data-testid="deposit-status">${deposit.status}</span></p>
    <div class="toolbar">
      ${kinds.map((k) => html`<button type="button" class="btn" key=${k.key} onClick=${() => setActing(k)}>${ACTIONS[k.key] || k.label}</button>`)}
      <span class="toolbar-actions">
        <button type="button" class="btn btn-danger-quiet" onClick=${() => setDeleting(true)}>Delete deposit</button>
      </span>
    </div>
    ${acting && html`<${MovementForm} key=${acting.key} deposit=${deposit} kind=${acting} onDone=${(next) => { setActing(null); changed(next); }} onCancel=${() => setActing(null)} />`}
    <table class="data-table">
      <caption>Movements</caption>
      <thead><tr><th scope="col">Date</th><th scope="col">Kind</th><th scope="col">Account</th><th scope="col" class="num">Amount</th><th scope="col">Notes</th><th scope="col"></th></tr></thead>
      <tbody>
        <tr><td>${formatDate(deposit.received_on)}</td><td>Received</td><td>${deposit.held_account_name}</td><td class="num">${formatMoney(deposit.amount)}</td><td>${deposit.notes}</td><td></td></tr>
        ${deposit.events.map((e) => html`
          <tr key=${e.id}><td>${formatDate(e.event_date)}</td><td>${e.kind_label}</td><td>${e.account_name}</td>
            <td class="num">${formatMoney(e.amount)}</td><td>${e.notes}</td>
            <td><button type="button" class="btn btn-small btn-danger-quiet" onClick=${() => setRemoving(e)}>Remove</button></td></tr>`)}
      </tbody>
    </table>
    <${ConfirmDialog} open=${removing !== null} title="Remove this movement?" confirmLabel="Remove" danger working="Removing…"
                      onConfirm=${remove} onClose=${() => setRemoving(null)}>
      ${removing && html`<p>${removing.kind_label} of ${formatMoney(removing.amount)} and its entry are removed.</p>`}
    <//>
    <${ConfirmDialog} open=${deleting} title="Delete this deposit?" confirmLabel="Delete" danger working="Deleting…"
                      onConfirm=${deleteDeposit} onClose=${() => setDeleting(false)}>
      <p>The deposit and its entry are removed. A deposit with movements must lose them first.</p>
    <//>`;
}

function MovementForm({ deposit, kind, onDone, onCancel }) {
  const { list: accounts } = useAccounts();
  const choices = accounts.filter((a) => a.type === kind.account_type);
  const [f, setF] = useState(() => ({
    event_date: proposedDate(),
    amount: kind.sign < 0 ? formatMoney(deposit.held) : '',
    account_id: kind.account_type === 'asset' ? deposit.held_account_id : null,
    notes: '',
  }));
  const set = (key) => (value) => setF((old) => ({ ...old, [key]: value }));
  async function save() {
    const answer = await api.post(`/api/deposits/${deposit.id}/events`, { ...f, kind: kind.key, amount: parseMoney(f.amount) ?? f.amount }, { silent: true });
    notify(`${kind.label} ${f.amount} recorded.`, 'info');
    onDone(answer.deposit);
  }
  return html`
    <section class="card" aria-label=${kind.label}>
      <h3>${kind.label}</h3>
      <${Form} class="form-wide" onSubmit=${save} onCancel=${onCancel} submitLabel=${`Record: ${kind.label.toLowerCase()}`}>
        <div class="form-grid">
          <${DateField} label="Date" value=${f.event_date} onChange=${set('event_date')} required />
          <${MoneyField} label="Amount" value=${f.amount} onChange=${set('amount')} error=${moneyError(f.amount)} required />
          <div class="span-2"><${AccountField} label="Account" hint=${`Choose ${kind.account_for}.`} accounts=${choices} value=${f.account_id}
                                               prefer=${[kind.account_type]} onChange=${(id) => set('account_id')(id)} required /></div>
          <div class="span-all"><${TextField} label="Notes" value=${f.notes} onChange=${set('notes')} /></div>
        </div>
      <//>
    </section>`;
}
