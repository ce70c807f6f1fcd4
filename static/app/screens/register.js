// The register of one account: its entries, newest first, each with its
// effect on the account and the account's balance after it. Balances run
// over the whole history, so they are right under any filter.
import { html } from '../html.js';
import { formatMoney } from '../money.js';
import { DataTable } from '../components/data-table.js';
import { Progress } from '../components/progress.js';
import { DescriptionCell, LIST_LIMIT, useEntries } from '../components/entries.js';

function otherAccounts(entry, accountId) {
  const others = [...new Set((entry.lines || []).filter((l) => l.account_id !== accountId).map((l) => l.account_name))];
  return others.length > 1 ? `Split: ${others.join(', ')}` : others[0] || '';
}

const amount = (value) => (value ? formatMoney(Math.abs(value)) : '');

export function Register({ filters, version, onOpen }) {
  const { rows, loading, error } = useEntries(filters, version);
  const id = filters.account_id;
  const columns = [
    { key: 'date', label: 'Date', kind: 'date' },
    { key: 'reference', label: 'Ref.' },
    { key: 'description', label: 'Description', render: DescriptionCell },
    { key: 'property_tag', label: 'Segment' },
    { key: 'other', label: 'Other account', render: (e) => otherAccounts(e, id), sortValue: (e) => otherAccounts(e, id) },
    { key: 'increase', label: 'Increase', kind: 'money', render: (e) => amount(e.account_delta > 0 ? e.account_delta : 0), sortValue: (e) => Math.max(e.account_delta, 0) },
    { key: 'decrease', label: 'Decrease', kind: 'money', render: (e) => amount(e.account_delta < 0 ? e.account_delta : 0), sortValue: (e) => Math.max(-e.account_delta, 0) },
    { key: 'balance', label: 'Balance', kind: 'money', render: (e) => html`<span class=${e.balance < 0 ? 'negative' : ''}>${formatMoney(e.balance)}</span>`, sortValue: (e) => e.balance },
  ];
  return html`
    ${loading && html`<${Progress} label="Loading the register…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    <${DataTable} caption="Register, newest first, with the balance after each entry" columns=${columns} rows=${rows}
                  onActivate=${onOpen} empty="No entries on this account match." />
    ${rows.length >= LIST_LIMIT && html`<p class="hint">Showing the newest ${LIST_LIMIT} entries; narrow the dates to see older ones.</p>`}`;
}
