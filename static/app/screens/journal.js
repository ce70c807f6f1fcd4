// The journal: quick entry, batch entry and a full entry, the list of
// entries with its filters, and, when one account is chosen, that account's
// register with running balances. Filters live in the address, so a
// register can be opened from elsewhere (#/journal?account=12).
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { useAccounts } from '../accounts.js';
import { accountLabel } from '../components/account-picker.js';
import { href } from '../router.js';
import { withQuery } from '../api.js';
import { formatDate, isIsoDate } from '../dates.js';
import { DataTable } from '../components/data-table.js';
import { CheckboxField } from '../components/field.js';
import { formatMoney, sumMoney } from '../money.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { QuickEntry } from '../components/quick-entry.js';
import { EntryDialog } from '../components/entry-editor.js';
import { useEntryOpener } from '../components/entry-owner.js';
import { BatchDialog } from '../components/batch-entry.js';
import { DescriptionCell, JournalFilters, LIST_LIMIT, filtersAddress, filtersFromQuery, useEntries } from '../components/entries.js';
import { Register } from './register.js';
import { receiptsColumn, useAttachmentCounts } from '../components/attachments.js';

// "Checking → Repairs" for a two-line entry, "3 accounts" for a split.
export function accountsSummary(entry) {
  const lines = entry.lines || [];
  if (lines.length === 2) {
    const from = lines.find((l) => l.credit) || lines[1];
    const to = lines.find((l) => l !== from) || lines[0];
    return `${from.account_name} → ${to.account_name}`;
  }
  return `${new Set(lines.map((l) => l.account_id)).size} accounts`;
}

// An entry's debits equal its credits: the entry row shows that total on
// both sides, and its lines, when shown, each on their own side.
const COLUMNS = [
  { key: 'date', label: 'Date', kind: 'date' },
  { key: 'reference', label: 'Ref.' },
  { key: 'description', label: 'Description', render: DescriptionCell, fill: true },
  { key: 'property_tag', label: 'Segment' },
  { key: 'accounts', label: 'Accounts', render: (e) => html`<span class="cell-clip" title=${accountsSummary(e)}>${accountsSummary(e)}</span>`, sortValue: accountsSummary, fill: true },
  { key: 'total_amount', label: 'Debit', kind: 'money' },
  { key: 'credit_total', label: 'Credit', kind: 'money', render: (e) => formatMoney(e.total_amount), sortValue: (e) => e.total_amount },
];

function EntryLinesRows(entry) {
  return (entry.lines || []).map((l) => html`
    <tr key=${`line-${l.id}`} class="entry-line-row">
      <td colspan="4" class="muted">${l.memo ? html`<span class="cell-clip" title=${l.memo}>${l.memo}</span>` : ''}</td>
      <td>${l.account_code} · ${l.account_name}</td>
      <td class="num">${l.debit ? formatMoney(l.debit) : ''}</td>
      <td class="num">${l.credit ? formatMoney(l.credit) : ''}</td>
      <td></td>
    </tr>`);
}

export function Journal({ query = {} }) {
  const { list: accounts } = useAccounts();
  const [filters, setFilters] = useState(() => filtersFromQuery(query));
  const [version, setVersion] = useState(0);
  const [editing, setEditing] = useState(null); // an entry, or 'new'
  const [batch, setBatch] = useState(false);
  const reload = () => setVersion((v) => v + 1);
  const [openEntry, ownerDialog] = useEntryOpener(setEditing);

  useEffect(() => setFilters(filtersFromQuery(query)), [JSON.stringify(query)]);

  function changeFilters(next) {
    setFilters(next);
    window.history.replaceState(null, '', href('/journal', filtersAddress(next)));
  }

  const account = filters.account_id ? accounts.find((a) => a.id === filters.account_id) : null;
  const saved = () => { setEditing(null); setBatch(false); reload(); };
  return html`
    <${ScreenHeader} title=${account ? `Register: ${accountLabel(account)}` : 'Journal'} actions=${html`
      <a class="btn" href=${withQuery('/api/export/transactions', { start: isIsoDate(filters.start) ? filters.start : undefined, end: isIsoDate(filters.end) ? filters.end : undefined })} download>Export CSV</a>
      <button type="button" class="btn" onClick=${() => setBatch(true)}>Batch entry</button>
      <button type="button" class="btn" onClick=${() => setEditing('new')}>New journal entry</button>`} />
    <${QuickEntry} onSaved=${reload} />
    <section class="card" aria-label=${account ? 'Register' : 'Entries'}>
      <${JournalFilters} filters=${filters} onChange=${changeFilters} accounts=${accounts} />
      ${filters.account_id && html`<p class="card-note"><a href=${href(`/register/${filters.account_id}`)}>Open the register of this account</a> to type entries in place.</p>`}
      ${filters.account_id
        ? html`<${Register} filters=${filters} version=${version} onOpen=${openEntry} />`
        : html`<${EntryList} filters=${filters} version=${version} onOpen=${openEntry} />`}
    </section>
    <${EntryDialog} open=${editing !== null} entry=${editing === 'new' ? null : editing}
                    onClose=${() => setEditing(null)} onSaved=${saved} />
    <${BatchDialog} open=${batch} onClose=${() => setBatch(false)} onSaved=${saved} />
    ${ownerDialog}`;
}

function EntryList({ filters, version, onOpen }) {
  const { rows, loading, error } = useEntries(filters, version);
  const [showLines, setShowLines] = useState(false);
  const receipts = useAttachmentCounts('transaction', rows.map((r) => r.id));
  const columns = [...COLUMNS, receiptsColumn('transaction', receipts, (e) => `the entry of ${formatDate(e.date)}`)];
  const total = sumMoney(rows.map((r) => r.total_amount));
  return html`
    ${loading && html`<${Progress} label="Loading the entries…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    <div class="toolbar">
      <${CheckboxField} label="Show the lines of each entry" checked=${showLines} onChange=${setShowLines} />
      <p class="list-summary" role="status">${rows.length.toLocaleString('en-US')} ${rows.length === 1 ? 'entry' : 'entries'} shown · debits and credits each ${formatMoney(total)}</p>
    </div>
    <div class="journal-list">
      <${DataTable} caption="Journal entries, newest first" columns=${columns} rows=${rows} onActivate=${onOpen}
                    rowDetail=${showLines ? EntryLinesRows : null}
                    empty="No entries match. Quick entry above adds the first one." />
    </div>
    ${rows.length >= LIST_LIMIT && html`<p class="hint">Showing the newest ${LIST_LIMIT} entries; narrow the dates to see older ones.</p>`}`;
}
