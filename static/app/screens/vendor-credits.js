// Vendor credits: the credit memos vendors granted, filtered by status and
// vendor, with what remains of each; a row opens one credit.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { navigate } from '../router.js';
import { useFetch } from '../use-fetch.js';
import { DataTable } from '../components/data-table.js';
import { SelectField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { creditReference } from './vendor-credit.js';

const STATUSES = [
  { value: '', label: 'Any status' },
  { value: 'draft', label: 'Drafts' },
  { value: 'open', label: 'Open' },
  { value: 'void', label: 'Void' },
];

const WORDS = { draft: 'Draft', open: 'Open', applied: 'Applied', void: 'Void' };

const COLUMNS = [
  { key: 'credit_date', label: 'Date', kind: 'date' },
  { key: 'credit_number', label: 'Number', render: creditReference },
  { key: 'vendor_name', label: 'Vendor' },
  { key: 'derived_status', label: 'Status', render: (c) => WORDS[c.derived_status] || c.derived_status },
  { key: 'total', label: 'Total', kind: 'money' },
  { key: 'remaining', label: 'Remaining', kind: 'money' },
];

export function VendorCredits() {
  const [status, setStatus] = useState('');
  const { data, loading, error } = useFetch(`/api/vendor-credits${status ? `?status=${status}` : ''}`);
  return html`
    <${ScreenHeader} title="Vendor credits"
                     actions=${html`<button type="button" class="btn btn-primary" onClick=${() => navigate('/vendor-credits/new')}>New vendor credit</button>`} />
    <section class="card">
      <div class="toolbar" role="search" aria-label="Filter the vendor credits">
        <${SelectField} label="Status" value=${status} onChange=${setStatus} options=${STATUSES} />
      </div>
      ${loading && html`<${Progress} label="Loading the vendor credits…" />`}
      ${error && html`<p class="error" role="alert">${error}</p>`}
      <${DataTable} caption="Vendor credits" columns=${COLUMNS} rows=${data || []} onActivate=${(c) => navigate(`/vendor-credits/${c.id}`)}
                    sortable=${false} empty="No vendor credits yet." />
    </section>`;
}
