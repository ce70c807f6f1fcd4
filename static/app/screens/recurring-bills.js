// Recurring bills: the templates with their frequency, next bill date and
// amount, active ones first; a row opens one template. Also the action the
// bills screen offers: generating every due draft at once.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { todayIso } from '../dates.js';
import { notify } from '../notices.js';
import { navigate } from '../router.js';
import { useFetch } from '../use-fetch.js';
import { DataTable } from '../components/data-table.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { FREQUENCIES } from './recurring-bill.js';

const COLUMNS = [
  { key: 'name', label: 'Name' },
  { key: 'vendor_name', label: 'Vendor' },
  { key: 'frequency', label: 'Frequency', render: (t) => (FREQUENCIES.find((f) => f.value === t.frequency) || {}).label || t.frequency },
  { key: 'next_date', label: 'Next date', kind: 'date' },
  { key: 'active', label: 'Active', render: (t) => (t.active ? 'Yes' : 'No') },
  { key: 'total', label: 'Amount', kind: 'money' },
];

// "Generate due bills (n)", n the active templates due today or before; says how many drafts it made.
export function GenerateDueBills({ onDone }) {
  const { data, reload } = useFetch('/api/recurring-bills');
  const [busy, setBusy] = useState(false);
  const today = todayIso();
  const due = (data || []).filter((t) => t.active && t.next_date <= today && t.lines.length > 0).length;
  async function run() {
    setBusy(true);
    try {
      const { generated } = await api.post('/api/recurring-bills/run', {});
      notify(`Generated ${generated} draft bill${generated === 1 ? '' : 's'} from recurring schedules.`, 'info');
      reload();
      onDone();
    } finally {
      setBusy(false);
    }
  }
  return html`<button type="button" class="btn" onClick=${run} disabled=${busy || due === 0} aria-busy=${busy ? 'true' : undefined}>
    ${busy ? 'Generating…' : `Generate due bills (${due})`}</button>`;
}

export function RecurringBills() {
  const { data, loading, error } = useFetch('/api/recurring-bills');
  return html`
    <${ScreenHeader} title="Recurring bills"
                     actions=${html`<button type="button" class="btn btn-primary" onClick=${() => navigate('/recurring-bills/new')}>New recurring bill</button>`} />
    <section class="card">
      ${loading && html`<${Progress} label="Loading the recurring bills…" />`}
      ${error && html`<p class="error" role="alert">${error}</p>`}
      <${DataTable} caption="Recurring bills" columns=${COLUMNS} rows=${data || []} onActivate=${(t) => navigate(`/recurring-bills/${t.id}`)}
                    sortable=${false} empty="No recurring bills yet." />
    </section>`;
}
