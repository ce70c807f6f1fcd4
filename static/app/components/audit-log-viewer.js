// The audit log, newest change first: filters by what changed and by date,
// pages of fifty, and one change opened with its before and after side by
// side, the values that differ marked. Used by the Reports screen and by the
// printable audit-log page.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { DataTable } from './data-table.js';
import { Modal } from './modal.js';
import { Progress } from './progress.js';

const PAGE = 50;
const ISO = /^\d{4}-\d{2}-\d{2}$/;

const COLUMNS = [
  { key: 'ts', label: 'When (UTC)', render: (r) => `${formatDate(r.ts)} ${String(r.ts).slice(11, 16)}` },
  { key: 'action', label: 'Action' },
  { key: 'entity', label: 'What', render: (r) => `${r.entity.replace(/_/g, ' ')}${r.entity_id ? ` ${r.entity_id}` : ''}` },
  { key: 'summary', label: 'Summary' },
];

// { 'transaction.date': '2026-01-05', 'lines.0.debit': 1200, ... }
function flatten(value, prefix = '', out = {}) {
  if (value !== null && typeof value === 'object') {
    const entries = Object.entries(value);
    if (entries.length === 0) out[prefix] = Array.isArray(value) ? '[]' : '{}';
    for (const [key, inner] of entries) flatten(inner, prefix ? `${prefix}.${key}` : key, out);
  } else if (prefix) {
    out[prefix] = value;
  }
  return out;
}

const shown = (value) => (value === undefined ? '' : value === null ? 'null' : String(value));

function BeforeAfter({ detail }) {
  if (detail === null || detail === undefined) return html`<p>No details recorded.</p>`;
  const sided = typeof detail === 'object' && ('before' in detail || 'after' in detail);
  if (!sided) return html`<pre class="audit-detail">${typeof detail === 'string' ? detail : JSON.stringify(detail, null, 2)}</pre>`;
  const before = flatten(detail.before ?? {});
  const after = flatten(detail.after ?? {});
  const rest = Object.fromEntries(Object.entries(detail).filter(([key]) => key !== 'before' && key !== 'after'));
  const keys = [...new Set([...Object.keys(before), ...Object.keys(after)])];
  return html`
    <table class="audit-sides" aria-label="Before and after">
      <thead><tr><th scope="col">Field</th><th scope="col">Before</th><th scope="col">After</th></tr></thead>
      <tbody>
        ${keys.map((key) => {
          const changed = shown(before[key]) !== shown(after[key]);
          return html`<tr key=${key} class=${changed ? 'changed' : ''} data-changed=${changed ? 'true' : 'false'}>
            <th scope="row">${key}</th><td>${shown(before[key])}</td><td>${shown(after[key])}${changed ? html`<span class="sr-only"> (changed)</span>` : ''}</td></tr>`;
        })}
      </tbody>
    </table>
    ${Object.keys(rest).length > 0 && html`<pre class="audit-detail">${JSON.stringify(rest, null, 2)}</pre>`}`;
}

export function AuditLogViewer() {
  const [filter, setFilter] = useState({ entity: '', start: '', end: '' });
  const [offset, setOffset] = useState(0);
  const [entities, setEntities] = useState([]);
  const [rows, setRows] = useState(null);
  const [error, setError] = useState('');
  const [open, setOpen] = useState(null);

  useEffect(() => {
    api.get('/api/audit-log/entities', { silent: true }).then(setEntities).catch(() => setEntities([]));
  }, []);

  const datesOk = [filter.start, filter.end].every((d) => d === '' || ISO.test(d));
  useEffect(() => {
    if (!datesOk) return undefined;
    let live = true;
    setRows(null);
    const query = { limit: PAGE + 1, offset, ...Object.fromEntries(Object.entries(filter).filter(([, v]) => v !== '')) };
    api.get('/api/audit-log', { query, silent: true })
      .then((answer) => { if (live) { setRows(answer); setError(''); } })
      .catch((err) => live && setError(err.message));
    return () => { live = false; };
  }, [filter.entity, filter.start, filter.end, offset, datesOk]);

  const set = (key) => (event) => {
    setFilter({ ...filter, [key]: event.currentTarget.value.trim() });
    setOffset(0);
  };
  async function show(row) {
    try {
      setOpen(await api.get(`/api/audit-log/${row.id}`, { silent: true }));
    } catch (err) {
      setError(err.message);
    }
  }
  const page = rows ? rows.slice(0, PAGE) : [];
  const more = rows ? rows.length > PAGE : false;

  return html`
    <section class="audit-viewer" aria-label="Audit log">
      <div class="toolbar" role="search">
        <label class="field">What changed
          <select value=${filter.entity} onChange=${set('entity')}>
            <option value="">Everything</option>
            ${entities.map((e) => html`<option key=${e} value=${e}>${e}</option>`)}
          </select></label>
        <label class="field">From <input type="text" placeholder="YYYY-MM-DD" value=${filter.start} onChange=${set('start')} /></label>
        <label class="field">To <input type="text" placeholder="YYYY-MM-DD" value=${filter.end} onChange=${set('end')} /></label>
      </div>
      ${!datesOk && html`<p class="error" role="alert">Enter dates as YYYY-MM-DD.</p>`}
      ${error && html`<p class="error" role="alert">${error}</p>`}
      ${!rows && !error && datesOk && html`<${Progress} label="Loading the audit log…" />`}
      ${rows && html`
        <${DataTable} caption="Changes, newest first" columns=${COLUMNS} rows=${page} onActivate=${show} sortable=${false} empty="No changes match." />
        <div class="toolbar">
          <button type="button" class="btn" disabled=${offset === 0} onClick=${() => setOffset(Math.max(0, offset - PAGE))}>Newer</button>
          <span>${page.length ? `Changes ${offset + 1} to ${offset + page.length}` : ''}</span>
          <button type="button" class="btn" disabled=${!more} onClick=${() => setOffset(offset + PAGE)}>Older</button>
        </div>`}
      <${Modal} open=${open !== null} wide title=${open ? open.summary || 'Change' : ''} onClose=${() => setOpen(null)}>
        ${open && html`
          <dl class="dl-grid">
            <dt>When (UTC)</dt><dd>${open.ts}</dd>
            <dt>Action</dt><dd>${open.action}</dd>
            <dt>What</dt><dd>${open.entity} ${open.entity_id ?? ''}</dd>
          </dl>
          <${BeforeAfter} detail=${open.detail} />`}
      <//>
    </section>`;
}
