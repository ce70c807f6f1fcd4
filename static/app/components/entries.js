// The journal's list of entries as the screens share it: the filters (in
// the address and towards the server), the filter bar and the loading hook.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { booksVersion } from '../books-channel.js';
import { dateFormat, dateProblem } from '../dates.js';
import { useStore } from '../store.js';
import { AccountField } from './account-picker.js';
import { DateField } from './date-input.js';
import { TextField } from './field.js';
import { SegmentField } from './segments.js';

export const LIST_LIMIT = 500;
const SEARCH_DELAY_MS = 300;
const ISO = /^\d{4}-\d{2}-\d{2}$/;

export function filtersFromQuery(query = {}) {
  const account = Number(query.account);
  return {
    start: query.start || '',
    end: query.end || '',
    search: query.search || '',
    property: query.property || '',
    account_id: Number.isInteger(account) && account > 0 ? account : null,
    untagged_expenses: query.untagged_expenses === '1',
  };
}

// For the address: only what is set.
export function filtersAddress(f) {
  const query = { start: f.start, end: f.end, search: f.search, property: f.property, account: f.account_id,
    untagged_expenses: f.untagged_expenses ? '1' : '' };
  return Object.fromEntries(Object.entries(query).filter(([, v]) => v));
}

// Towards the server; a date still being typed filters nothing yet.
export function filtersQuery(f) {
  return {
    start: ISO.test(f.start) ? f.start : undefined,
    end: ISO.test(f.end) ? f.end : undefined,
    search: f.search.trim() || undefined,
    property: f.property || undefined,
    account_id: f.account_id || undefined,
    untagged_expenses: f.untagged_expenses ? '1' : undefined,
  };
}

export function useEntries(filters, version) {
  const outside = useStore(booksVersion);
  const [state, setState] = useState({ rows: [], loading: true, error: '' });
  const key = JSON.stringify(filtersQuery(filters));
  useEffect(() => {
    let live = true;
    setState((s) => ({ ...s, loading: true }));
    api.get('/api/transactions', { query: { limit: LIST_LIMIT, ...filtersQuery(filters) }, silent: true })
      .then((rows) => live && setState({ rows: Array.isArray(rows) ? rows : [], loading: false, error: '' }))
      .catch((err) => live && setState({ rows: [], loading: false, error: err.message }));
    return () => { live = false; };
  }, [key, version, outside]);
  return state;
}

// A long description is cut to the column; the whole text shows on hover
// and in the entry itself.
export function DescriptionCell(entry) {
  return html`${entry.description ? html`<span class="cell-clip" title=${entry.description}>${entry.description}</span>` : html`<span class="muted">(no description)</span>`}${entry.batch_id && html`<span class="badge" title="Saved with a batch">batch</span>`}`;
}

export function JournalFilters({ filters, onChange, accounts }) {
  const format = useStore(dateFormat);
  const [search, setSearch] = useState(filters.search);
  useEffect(() => setSearch(filters.search), [filters.search]);
  useEffect(() => {
    if (search === filters.search) return undefined;
    const timer = setTimeout(() => onChange({ ...filters, search }), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [search]);

  const set = (key) => (value) => onChange({ ...filters, search, [key]: value });
  const dateError = (v) => (v && !ISO.test(v) ? dateProblem(v, format) : '');
  const any = filters.start || filters.end || search || filters.property || filters.account_id || filters.untagged_expenses;
  return html`
    <div class="toolbar" role="search" aria-label="Filter the entries">
      <div class="toolbar-range">
        <${DateField} label="From" value=${filters.start} onChange=${set('start')} error=${dateError(filters.start)} />
        <${DateField} label="To" value=${filters.end} onChange=${set('end')} error=${dateError(filters.end)} />
      </div>
      <div class="field-wide"><${TextField} label="Search" type="search" value=${search} onChange=${setSearch}
                                            placeholder="Description, reference, memo or amount" /></div>
      <div class="field-wide"><${AccountField} label="Account" accounts=${accounts} value=${filters.account_id}
                                               placeholder="All accounts" onChange=${(id) => set('account_id')(id)} /></div>
      <${SegmentField} value=${filters.property} onChange=${set('property')} noneLabel="All Segments" />
      ${filters.untagged_expenses && html`<p class="field-note" role="status">Only expense entries without a Segment
        <button type="button" class="btn btn-quiet btn-small" onClick=${() => set('untagged_expenses')(false)}>Show all entries</button></p>`}
      ${any && html`<button type="button" class="btn btn-quiet"
                            onClick=${() => { setSearch(''); onChange({ start: '', end: '', search: '', property: '', account_id: null, untagged_expenses: false }); }}>Clear filters</button>`}
    </div>`;
}
