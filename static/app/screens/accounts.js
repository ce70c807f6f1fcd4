// The chart of accounts as a list.
import { html } from '../html.js';
import { useAccounts } from '../accounts.js';
import { DataTable } from '../components/data-table.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';

const TYPE_NAMES = { asset: 'Asset', liability: 'Liability', equity: 'Equity', income: 'Income', expense: 'Expense' };

const COLUMNS = [
  { key: 'code', label: 'Code' },
  { key: 'name', label: 'Name' },
  { key: 'type', label: 'Type', render: (a) => TYPE_NAMES[a.type] || a.type },
  { key: 'is_bank', label: 'Bank or cash', render: (a) => (a.is_bank ? 'Yes' : '') },
  { key: 'description', label: 'Description' },
];

export function Accounts() {
  const { list, loaded, error } = useAccounts();
  return html`
    <${ScreenHeader} title="Accounts" />
    ${!loaded && html`<${Progress} label="Loading the accounts…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${loaded && !error && html`<${DataTable} caption="Chart of accounts" columns=${COLUMNS} rows=${list} empty="No accounts yet." />`}`;
}
