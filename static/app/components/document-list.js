// The list screen of a kind of document (invoices, bills): the figures still
// outstanding, overdue and in drafts at the top, then the list filtered by
// status, party, search text and dates, whose rows open one document.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatMoney } from '../money.js';
import { DataTable } from './data-table.js';
import { DateField } from './date-input.js';
import { SelectField, TextField } from './field.js';
import { Progress } from './progress.js';

const isIsoDate = (value) => /^\d{4}-\d{2}-\d{2}$/.test(value);

export const DOCUMENT_STATUS_WORDS = { draft: 'Draft', open: 'Open', overdue: 'Overdue', paid: 'Paid', applied: 'Applied', void: 'Void', converted: 'Converted', cancelled: 'Cancelled' };

const STATUSES = [
  { value: '', label: 'Any status' },
  { value: 'draft', label: 'Drafts' },
  { value: 'open', label: 'Open' },
  { value: 'overdue', label: 'Overdue' },
  { value: 'paid', label: 'Paid' },
  { value: 'void', label: 'Void' },
];

export const statusColumn = { key: 'derived_status', label: 'Status', render: (d) => DOCUMENT_STATUS_WORDS[d.derived_status] || d.derived_status };

function Figures({ summary, noun }) {
  const figure = (label, value, key) => html`
    <div class="figure"><span class="figure-label">${label}</span><span class="figure-value" data-figure=${key}>${formatMoney(value ?? 0)}</span></div>`;
  return html`
    <div class="figures" aria-label=${`${noun} figures`}>
      ${figure('Outstanding', summary.outstanding, 'outstanding')}
      ${figure('Overdue', summary.overdue, 'overdue')}
      ${figure('Drafts', summary.draft, 'draft')}
    </div>`;
}

// `path` is the list route (its summary is `${path}/summary`), `partyKey` and
// `partiesPath` the party filter, `onOpen(row)` opens a document.
export function DocumentList({ noun, plural, path, partiesPath, partyKey, partyLabel, columns, onOpen, searchHint }) {
  const [filters, setFilters] = useState({ status: '', [partyKey]: '', search: '', start: '', end: '' });
  const [parties, setParties] = useState([]);
  const [state, setState] = useState({ rows: [], summary: {}, loading: true, error: '' });
  const set = (key) => (value) => setFilters((f) => ({ ...f, [key]: value }));

  useEffect(() => {
    api.get(partiesPath, { silent: true }).then(setParties).catch(() => setParties([]));
  }, [partiesPath]);

  useEffect(() => {
    // a date filter counts once it reads as a date
    const query = Object.fromEntries(Object.entries(filters)
      .filter(([k, v]) => v !== '' && (!['start', 'end'].includes(k) || isIsoDate(v))));
    let current = true;
    setState((s) => ({ ...s, loading: true }));
    Promise.all([api.get(path, { query, silent: true }), api.get(`${path}/summary`, { silent: true })])
      .then(([rows, summary]) => current && setState({ rows, summary, loading: false, error: '' }))
      .catch((err) => current && setState({ rows: [], summary: {}, loading: false, error: err.message }));
    return () => { current = false; };
  }, [filters, path]);

  const partyOptions = [{ value: '', label: `Any ${partyLabel.toLowerCase()}` }, ...parties.map((p) => ({ value: String(p.id), label: p.name }))];
  return html`
    <${Figures} summary=${state.summary} noun=${noun} />
    <section class="card">
      <div class="toolbar" role="search" aria-label=${`Filter the ${plural}`}>
        <${SelectField} label="Status" value=${filters.status} onChange=${set('status')} options=${STATUSES} />
        <${SelectField} label=${partyLabel} value=${filters[partyKey]} onChange=${set(partyKey)} options=${partyOptions} />
        <div class="field-wide"><${TextField} label="Search" value=${filters.search} onChange=${set('search')} placeholder=${searchHint} /></div>
        <div class="toolbar-range">
          <${DateField} label="From" value=${filters.start} onChange=${set('start')} />
          <${DateField} label="To" value=${filters.end} onChange=${set('end')} />
        </div>
      </div>
      ${state.loading && html`<${Progress} label=${`Loading the ${plural}…`} />`}
      ${state.error && html`<p class="error" role="alert">${state.error}</p>`}
      <${DataTable} caption=${noun.charAt(0).toUpperCase() + noun.slice(1) + 's'} columns=${columns} rows=${state.rows}
                    onActivate=${onOpen} sortable=${false} empty=${`No ${plural} match.`} />
    </section>`;
}
