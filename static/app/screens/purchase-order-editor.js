// The editor of an open purchase order: the vendor, the number (left empty,
// the next one is given), the order and expected dates, the Segment and memo,
// and the priced lines entered as on invoices, each on an expense account.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { proposedDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { DateField } from '../components/date-input.js';
import { useDocumentFields, useDraftSaver } from '../components/document-editor.js';
import { TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { InvoiceLines, blankLine, filledLines, lineCents } from '../components/invoice-lines.js';
import { PartyField, useParties } from '../components/party-picker.js';
import { SegmentField } from '../components/segments.js';

const EXPENSE = { key: 'expense_account_id', label: 'Expense account', prefer: ['expense'] };

function fieldsOf(po) {
  if (!po) return { vendor_id: null, po_number: '', po_date: proposedDate(), expected_date: '', memo: '', property_tag: '', lines: [blankLine({ expense_account_id: null })] };
  return {
    vendor_id: po.vendor_id, po_number: po.po_number, po_date: po.po_date, expected_date: po.expected_date || '',
    memo: po.memo || '', property_tag: po.property_tag || '',
    lines: po.lines.map((l) => blankLine({ description: l.description, qty: String(l.qty), rate: formatMoney(l.rate), expense_account_id: l.expense_account_id })),
  };
}

function bodyOf(fields) {
  return {
    vendor_id: fields.vendor_id, po_number: fields.po_number, po_date: fields.po_date, expected_date: fields.expected_date,
    memo: fields.memo, property_tag: fields.property_tag,
    lines: filledLines(fields.lines).map((l) => ({
      description: l.description, qty: String(l.qty).trim(), rate: parseMoney(l.rate) ?? l.rate, expense_account_id: l.expense_account_id,
    })),
  };
}

export function PurchaseOrderEditor({ po, onSaved }) {
  const { list: accounts } = useAccounts();
  const { parties: vendors, added: addedVendor } = useParties('/api/vendors');
  const [nextNumber, setNextNumber] = useState('');
  const { fields, set, update, setLines, segmentRequired, saved } = useDocumentFields(fieldsOf(po));
  const saveOrder = useDraftSaver('/api/purchase-orders', po && po.id);

  useEffect(() => {
    if (!po) api.get('/api/purchase-orders/next-number', { silent: true }).then((n) => setNextNumber(n.po_number)).catch(() => {});
  }, []);

  async function save() {
    const bad = filledLines(fields.lines).findIndex((l) => lineCents(l.qty, l.rate) === null);
    if (bad >= 0) throw new Error(`Line ${bad + 1} needs a quantity and a rate that are numbers.`);
    const id = await saveOrder(bodyOf(fields), { posting: false, words: { saved: 'Purchase order saved.' } });
    saved();
    onSaved(id);
  }

  return html`
    <${Form} class="form-wide" onSubmit=${save} submitLabel="Save purchase order" busyLabel="Saving…">
      <div class="form-grid">
        <div class="span-2"><${PartyField} label="Vendor" role="vendor" noun="vendor" parties=${vendors} value=${fields.vendor_id}
                                           onChange=${(id) => update({ vendor_id: id })} required
                                           onAdded=${addedVendor} /></div>
        <${TextField} label="PO number" value=${fields.po_number} onChange=${set('po_number')} autocomplete="off"
                      placeholder=${nextNumber} hint=${po ? '' : 'Left empty, the next number is given.'} />
        <${DateField} label="PO date" value=${fields.po_date} onChange=${set('po_date')} required />
        <${DateField} label="Expected date" value=${fields.expected_date} onChange=${set('expected_date')} />
        <${SegmentField} value=${fields.property_tag} onChange=${set('property_tag')} required=${segmentRequired} />
        <div class="span-2"><${TextField} label="Memo" value=${fields.memo} onChange=${set('memo')} /></div>
      </div>
      <${InvoiceLines} lines=${fields.lines} onChange=${setLines} accounts=${accounts} account=${EXPENSE}
                       noun="purchase order" subtotal=${false} />
    <//>`;
}
