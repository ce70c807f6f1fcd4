// Bills: what vendors charged, with the figures still owed, the overdue
// part and the drafts waiting for approval, and a filtered list that opens
// one bill.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatMoney } from '../money.js';
import { navigate } from '../router.js';
import { DataTable } from '../components/data-table.js';
import { DateField } from '../components/date-input.js';
import { SelectField, TextField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';

export const STATUS_WORDS = { draft: 'Draft', open: 'Open', overdue: 'Overdue', paid: 'Paid', void: 'Void' };

const STATUSES = [
  { value: '', label: 'Any status' },
  { value: 'draft', label: 'Drafts' },
  { value: 'open', label: 'Open' },
  { value: 'overdue', label: 'Overdue' },
  { value: 'paid', label: 'Paid' },
  { value: 'void', label: 'Void' },
];

const ISO_DATE = /^\d{4}-\d{2}-\d{2}$/;

export const billReference = (bill) => bill.bill_number || `BILL#${bill.id}`;

const COLUMNS = [
  { key: 'bill_date', label: 'Date', kind: 'date' },
  { key: 'bill_number', label: 'Number', render: billReference },
  { key: 'vendor_name', label: 'Vendor' },
  { key: 'due_date', label: 'Due', kind: 'date' },
  { key: 'derived_status', label: 'Status', render: (b) => STATUS_WORDS[b.derived_status] || b.derived_status },
  { key: 'total', label: 'Total', kind: 'money' },
  { key: 'balance', label: 'Balance', kind: 'money' },
];

function Figures({ summary }) {
  const figure = (label, value) => html`
    <div class="figure"><span class="figure-label">${label}</span><span class="figure-value">${formatMoney(value ?? 0)}</span></div>`;
  return html`
    <div class="figures" aria-label="Bill figures">
      ${figure('Outstanding', summary.outstanding)}
      ${figure('Overdue', summary.overdue)}
      ${figure('Drafts', summary.draft)}
    </div>`;
}

export function Bills() {
  const [filters, setFilters] = useState({ status: '', vendor_id: '', search: '', start: '', end: '' });
  const [vendors, setVendors] = useState([]);
  const [state, setState] = useState({ rows: [], summary: {}, loading: true, error: '' });
  const set = (key) => (value) => setFilters((f) => ({ ...f, [key]: value }));

  useEffect(() => {
    api.get('/api/vendors', { silent: true }).then(setVendors).catch(() => setVendors([]));
  }, []);

  useEffect(() => {
    // a date filter counts once it reads as a date
    const query = Object.fromEntries(Object.entries(filters)
      .filter(([k, v]) => v !== '' && (!['start', 'end'].includes(k) || ISO_DATE.test(v))));
    let current = true;
    setState((s) => ({ ...s, loading: true }));
    Promise.all([api.get('/api/bills', { query, silent: true }), api.get('/api/bills/summary', { silent: true })])
      .then(([rows, summary]) => current && setState({ rows, summary, loading: false, error: '' }))
      .catch((err) => current && setState({ rows: [], summary: {}, loading: false, error: err.message }));
    return () => { current = false; };
  }, [filters]);

  const vendorOptions = [{ value: '', label: 'Any vendor' }, ...vendors.map((v) => ({ value: String(v.id), label: v.name }))];
  return html`
    <${ScreenHeader} title="Bills" actions=${html`<button type="button" class="btn btn-primary" onClick=${() => navigate('/bills/new')}>New bill</button>`} />
    <${Figures} summary=${state.summary} />
    <section class="card">
      <div class="toolbar" role="search" aria-label="Filter the bills">
        <${SelectField} label="Status" value=${filters.status} onChange=${set('status')} options=${STATUSES} />
        <${SelectField} label="Vendor" value=${filters.vendor_id} onChange=${set('vendor_id')} options=${vendorOptions} />
        <div class="field-wide"><${TextField} label="Search" value=${filters.search} onChange=${set('search')} placeholder="Number, memo or vendor" /></div>
        <${DateField} label="From" value=${filters.start} onChange=${set('start')} />
        <${DateField} label="To" value=${filters.end} onChange=${set('end')} />
      </div>
      ${state.loading && html`<${Progress} label="Loading the bills…" />`}
      ${state.error && html`<p class="error" role="alert">${state.error}</p>`}
      <${DataTable} caption="Bills" columns=${COLUMNS} rows=${state.rows} onActivate=${(b) => navigate(`/bills/${b.id}`)}
                    sortable=${false} empty="No bills match." />
    </section>`;
}
