// Purchase orders: what was ordered from vendors, filtered by status, newest
// first; a row opens one order.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { navigate } from '../router.js';
import { useFetch } from '../use-fetch.js';
import { DataTable } from '../components/data-table.js';
import { DOCUMENT_STATUS_WORDS } from '../components/document-list.js';
import { SelectField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';

const STATUSES = [
  { value: '', label: 'Any status' },
  { value: 'open', label: 'Open' },
  { value: 'converted', label: 'Converted' },
  { value: 'cancelled', label: 'Cancelled' },
];

const COLUMNS = [
  { key: 'po_date', label: 'Date', kind: 'date' },
  { key: 'po_number', label: 'Number' },
  { key: 'vendor_name', label: 'Vendor' },
  { key: 'expected_date', label: 'Expected', kind: 'date' },
  { key: 'status', label: 'Status', render: (po) => DOCUMENT_STATUS_WORDS[po.status] || po.status },
  { key: 'total', label: 'Total', kind: 'money' },
];

export function PurchaseOrders() {
  const [status, setStatus] = useState('');
  const { data, loading, error } = useFetch(`/api/purchase-orders${status ? `?status=${status}` : ''}`);
  return html`
    <${ScreenHeader} title="Purchase orders"
                     actions=${html`<button type="button" class="btn btn-primary" onClick=${() => navigate('/purchase-orders/new')}>New purchase order</button>`} />
    <section class="card">
      <div class="toolbar" role="search" aria-label="Filter the purchase orders">
        <${SelectField} label="Status" value=${status} onChange=${setStatus} options=${STATUSES} />
      </div>
      ${loading && html`<${Progress} label="Loading the purchase orders…" />`}
      ${error && html`<p class="error" role="alert">${error}</p>`}
      <${DataTable} caption="Purchase orders" columns=${COLUMNS} rows=${data || []} onActivate=${(po) => navigate(`/purchase-orders/${po.id}`)}
                    sortable=${false} empty="No purchase orders yet." />
    </section>`;
}
