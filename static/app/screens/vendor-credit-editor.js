// The editor of a draft vendor credit: the vendor, the vendor's credit-memo
// number, the credit date, the Segment (required when the company requires
// one), the memo and the expense lines the credit takes back, written like a
// bill's. Saving keeps a draft; Post saves it and posts it.
import { useRef } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { proposedDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { DateField } from '../components/date-input.js';
import { useDocumentFields, useDraftSaver } from '../components/document-editor.js';
import { TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { moneyError } from '../components/money-input.js';
import { PartyField, useParties } from '../components/party-picker.js';
import { SegmentField } from '../components/segments.js';
import { ExpenseLines, blankLine, filledLines } from './bill-editor.js';

function fieldsOf(credit) {
  if (!credit) return { vendor_id: null, credit_number: '', credit_date: proposedDate(), memo: '', property_tag: '', lines: [blankLine()] };
  return {
    vendor_id: credit.vendor_id, credit_number: credit.credit_number || '', credit_date: credit.credit_date,
    memo: credit.memo || '', property_tag: credit.property_tag || '',
    lines: credit.lines.map((l) => blankLine({ description: l.description, expense_account_id: l.expense_account_id, amount: formatMoney(l.amount) })),
  };
}

function bodyOf(fields) {
  return {
    vendor_id: fields.vendor_id, credit_number: fields.credit_number, credit_date: fields.credit_date,
    memo: fields.memo, property_tag: fields.property_tag,
    lines: filledLines(fields.lines).map((l) => ({ description: l.description, expense_account_id: l.expense_account_id, amount: parseMoney(l.amount) ?? l.amount })),
  };
}

export function VendorCreditEditor({ credit, onSaved }) {
  const { list: accounts } = useAccounts();
  const { parties: vendors, added: addedVendor } = useParties('/api/vendors');
  const { fields, update, set, setLines, segmentRequired, saved } = useDocumentFields(fieldsOf(credit));
  const posting = useRef(false); // set by the Post button just before the form submits
  const saveDraft = useDraftSaver('/api/vendor-credits', credit && credit.id);
  const vendor = vendors.find((v) => v.id === fields.vendor_id) || null;

  async function save() {
    const lineProblem = filledLines(fields.lines).map((l) => moneyError(l.amount)).find(Boolean);
    if (lineProblem) throw new Error(lineProblem);
    const post = posting.current;
    posting.current = false;
    const id = await saveDraft(bodyOf(fields), {
      posting: post, postVerb: 'post',
      words: { saved: 'Draft credit saved.', posted: 'Vendor credit posted: what you owe this vendor fell.' },
    });
    saved();
    onSaved(id);
  }

  const actions = html`<button type="submit" class="btn" onClick=${() => { posting.current = true; }}>Post</button>`;
  return html`
    <${Form} class="form-wide" onSubmit=${save} submitLabel="Save draft" busyLabel="Saving…" actions=${actions}>
      <div class="form-grid">
        <div class="span-2"><${PartyField} label="Vendor" role="vendor" noun="vendor" parties=${vendors} value=${fields.vendor_id}
                                            onChange=${(id) => update({ vendor_id: id })} required
                                            onAdded=${addedVendor} /></div>
        <${TextField} label="Vendor's credit number" value=${fields.credit_number} onChange=${set('credit_number')} autocomplete="off" />
        <${DateField} label="Credit date" value=${fields.credit_date} onChange=${set('credit_date')} required />
        <${SegmentField} value=${fields.property_tag} onChange=${set('property_tag')} required=${segmentRequired} />
        <div class="span-2"><${TextField} label="Memo" value=${fields.memo} onChange=${set('memo')} /></div>
      </div>
      <${ExpenseLines} lines=${fields.lines} onChange=${setLines} accounts=${accounts} vendor=${vendor}
                       caption="Expense lines of the credit" testId="credit-total" />
    <//>`;
}
