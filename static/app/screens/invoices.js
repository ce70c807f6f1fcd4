// Invoices: what customers owe, with the figures still outstanding, the
// overdue part and the drafts, and a filtered list that opens one invoice.
import { html } from '../html.js';
import { navigate } from '../router.js';
import { DocumentList, statusColumn } from '../components/document-list.js';
import { ScreenHeader } from '../components/screen-header.js';

const COLUMNS = [
  { key: 'invoice_date', label: 'Date', kind: 'date' },
  { key: 'invoice_number', label: 'Number' },
  { key: 'customer_name', label: 'Customer' },
  { key: 'due_date', label: 'Due', kind: 'date' },
  statusColumn,
  { key: 'total', label: 'Total', kind: 'money' },
  { key: 'balance', label: 'Balance', kind: 'money' },
];

export function Invoices() {
  return html`
    <${ScreenHeader} title="Invoices" actions=${html`<button type="button" class="btn btn-primary" onClick=${() => navigate('/invoices/new')}>New invoice</button>`} />
    <${DocumentList} noun="invoice" plural="invoices" path="/api/invoices" partiesPath="/api/customers" partyKey="customer_id"
                     partyLabel="Customer" columns=${COLUMNS} searchHint="Number, memo or customer"
                     onOpen=${(i) => navigate(`/invoices/${i.id}`)} />`;
}
