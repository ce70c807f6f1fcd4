// The editor of a draft bill: the vendor (added on the spot when new), the
// vendor's number, the bill date with the due date that the terms give
// filled in, the Segment (required when the company requires one) and memo,
// and the expense lines by account, each offered the account that history
// suggests for its description. Saving keeps a draft; Approve saves it and
// posts it. The expense lines serve vendor credits too.
import { useRef } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { proposedDate } from '../dates.js';
import { formatMoney, parseMoney, sumMoney } from '../money.js';
import { AccountPicker } from '../components/account-picker.js';
import { DateField } from '../components/date-input.js';
import { termsDueDate, useDocumentFields, useDraftSaver } from '../components/document-editor.js';
import { TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { MoneyInput, moneyError } from '../components/money-input.js';
import { SegmentField } from '../components/segments.js';
import { PartyField, useParties } from '../components/party-picker.js';

let nextKey = 1;
export const blankLine = (values = {}) => ({ key: nextKey++, description: '', expense_account_id: null, amount: '', ...values });

function fieldsOf(bill) {
  if (!bill) {
    const date = proposedDate();
    return { vendor_id: null, bill_number: '', bill_date: date, due_date: date, terms: '', memo: '', property_tag: '', lines: [blankLine(), blankLine()] };
  }
  return {
    vendor_id: bill.vendor_id, bill_number: bill.bill_number || '', bill_date: bill.bill_date, due_date: bill.due_date || '',
    terms: bill.terms || '', memo: bill.memo || '', property_tag: bill.property_tag || '',
    lines: bill.lines.map((l) => blankLine({ description: l.description, expense_account_id: l.expense_account_id, amount: formatMoney(l.amount) })),
  };
}

// The lines worth sending: a line with neither account, amount nor description is left out.
export const filledLines = (lines) => lines.filter((l) => l.expense_account_id || l.description.trim() || l.amount.trim());

function bodyOf(fields) {
  return {
    vendor_id: fields.vendor_id, bill_number: fields.bill_number, bill_date: fields.bill_date, due_date: fields.due_date,
    terms: fields.terms, memo: fields.memo, property_tag: fields.property_tag,
    lines: filledLines(fields.lines).map((l) => ({ description: l.description, expense_account_id: l.expense_account_id, amount: parseMoney(l.amount) ?? l.amount })),
  };
}

// `caption` names the table for a screen reader; `testId` marks its total.
export function ExpenseLines({ lines, onChange, accounts, vendor, caption = 'Expense lines of the bill', testId = 'bill-total' }) {
  const change = (key, values) => onChange(lines.map((l) => (l.key === key ? { ...l, ...values } : l)));
  const remove = (key) => onChange(lines.length > 1 ? lines.filter((l) => l.key !== key) : [blankLine()]);

  // The account this company used before for such a description (or vendor).
  async function suggest(line) {
    if (line.expense_account_id) return;
    const text = line.description.trim() || (vendor ? vendor.name : '');
    if (!text) return;
    const found = await api.get('/api/suggest', { query: { text, kind: 'expense' }, silent: true }).catch(() => ({}));
    const account = found && found.account_id ? found.account_id : vendor && vendor.default_account_id;
    if (account) onChange((current) => current.map((l) => (l.key === line.key && !l.expense_account_id ? { ...l, expense_account_id: account } : l)));
  }

  return html`
    <table class="lines-table">
      <caption class="sr-only">${caption}</caption>
      <thead>
        <tr><th>Description</th><th class="col-account">Expense account</th><th class="col-amount num">Amount</th><th class="col-remove"><span class="sr-only">Remove</span></th></tr>
      </thead>
      <tbody>
        ${lines.map((line, i) => html`
          <tr key=${line.key}>
            <td><input type="text" aria-label=${`Description, line ${i + 1}`} value=${line.description}
                       onInput=${(e) => change(line.key, { description: e.currentTarget.value })} onBlur=${() => suggest(line)} /></td>
            <td><${AccountPicker} accounts=${accounts} value=${line.expense_account_id} aria-label=${`Expense account, line ${i + 1}`}
                                  prefer=${['expense']} onChange=${(id) => change(line.key, { expense_account_id: id })} /></td>
            <td><${MoneyInput} aria-label=${`Amount, line ${i + 1}`} value=${line.amount}
                               aria-invalid=${moneyError(line.amount) ? 'true' : undefined}
                               onChange=${(v) => change(line.key, { amount: v })} /></td>
            <td class="col-remove"><button type="button" class="btn btn-quiet btn-small" aria-label=${`Remove line ${i + 1}`}
                                          onClick=${() => remove(line.key)}>×</button></td>
          </tr>`)}
      </tbody>
      <tfoot><tr><td colspan="2" class="num">Total</td><td class="num" data-testid=${testId}>${formatMoney(sumMoney(lines.map((l) => l.amount)))}</td><td></td></tr></tfoot>
    </table>
    <div class="toolbar">
      <button type="button" class="btn btn-small" onClick=${() => onChange([...lines, blankLine()])}>Add a line</button>
    </div>`;
}

export function BillEditor({ bill, onSaved }) {
  const { list: accounts } = useAccounts();
  const { parties: vendors, added: addedVendor } = useParties('/api/vendors');
  const { fields, update, set, setDue, setLines, segmentRequired, saved } = useDocumentFields(fieldsOf(bill), {
    dateKey: 'bill_date', dueTyped: !!bill && bill.due_date !== termsDueDate(bill.bill_date, bill.terms),
  });
  const approving = useRef(false); // set by the Approve button just before the form submits
  const saveDraft = useDraftSaver('/api/bills', bill && bill.id);
  const vendor = vendors.find((v) => v.id === fields.vendor_id) || null;

  function pickVendor(id, picked) {
    update({ vendor_id: id, terms: fields.terms || (picked && picked.default_terms) || '' });
  }

  async function save() {
    const lineProblem = filledLines(fields.lines).map((l) => moneyError(l.amount)).find(Boolean);
    if (lineProblem) throw new Error(lineProblem);
    const approve = approving.current;
    approving.current = false;
    const id = await saveDraft(bodyOf(fields), {
      posting: approve, postVerb: 'post',
      words: { saved: 'Draft bill saved.', posted: 'Bill approved and posted to the ledger.' },
    });
    saved();
    onSaved(id);
  }

  const actions = html`
    <button type="submit" class="btn" onClick=${() => { approving.current = true; }}>Approve</button>`;
  return html`
    <${Form} class="form-wide" onSubmit=${save} submitLabel="Save draft" busyLabel="Saving…" actions=${actions}>
      <div class="form-grid">
        <div class="span-2"><${PartyField} label="Vendor" role="vendor" noun="vendor" parties=${vendors} value=${fields.vendor_id} onChange=${pickVendor} required
                                            onAdded=${addedVendor} /></div>
        <${TextField} label="Vendor's bill number" value=${fields.bill_number} onChange=${set('bill_number')} autocomplete="off" />
        <${DateField} label="Bill date" value=${fields.bill_date} onChange=${set('bill_date')} required />
        <${TextField} label="Terms" value=${fields.terms} onChange=${set('terms')} placeholder="Net 30" autocomplete="off" />
        <${DateField} label="Due date" value=${fields.due_date} onChange=${setDue} hint="Filled in from the terms." />
        <${SegmentField} value=${fields.property_tag} onChange=${set('property_tag')} required=${segmentRequired} />
        <div class="span-2"><${TextField} label="Memo" value=${fields.memo} onChange=${set('memo')} /></div>
      </div>
      <${ExpenseLines} lines=${fields.lines} onChange=${setLines} accounts=${accounts} vendor=${vendor} />
    <//>`;
}
