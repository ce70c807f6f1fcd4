// Bills: what vendors charged, with the figures still owed, the overdue
// part and the drafts waiting for approval, and a filtered list that opens
// one bill; the drafts that recurring bills owe are generated from here.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { navigate } from '../router.js';
import { DocumentList, statusColumn } from '../components/document-list.js';
import { ScreenHeader } from '../components/screen-header.js';
import { GenerateDueBills } from './recurring-bills.js';

export const billReference = (bill) => bill.bill_number || `BILL#${bill.id}`;

const COLUMNS = [
  { key: 'bill_date', label: 'Date', kind: 'date' },
  { key: 'bill_number', label: 'Number', render: billReference },
  { key: 'vendor_name', label: 'Vendor' },
  { key: 'due_date', label: 'Due', kind: 'date' },
  statusColumn,
  { key: 'total', label: 'Total', kind: 'money' },
  { key: 'balance', label: 'Balance', kind: 'money' },
];

export function Bills() {
  const [version, setVersion] = useState(0); // a new list once drafts were generated
  return html`
    <${ScreenHeader} title="Bills" actions=${html`
      <${GenerateDueBills} onDone=${() => setVersion((v) => v + 1)} />
      <button type="button" class="btn btn-primary" onClick=${() => navigate('/bills/new')}>New bill</button>`} />
    <${DocumentList} key=${version} noun="bill" plural="bills" path="/api/bills" partiesPath="/api/vendors" partyKey="vendor_id"
                     partyLabel="Vendor" columns=${COLUMNS} searchHint="Number, memo or vendor"
                     onOpen=${(b) => navigate(`/bills/${b.id}`)} />`;
}
