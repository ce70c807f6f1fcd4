// The editor of a draft invoice: the customer (added on the spot when new),
// the number (left empty, the next one is given), the invoice date with the
// due date that the terms give filled in, the Segment (required when the
// company requires one) and memo, and the priced lines. Saving keeps a
// draft; Finalize saves it and posts it to the ledger.
import { useEffect, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { proposedDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { DateField } from '../components/date-input.js';
import { termsDueDate, useDocumentFields, useDraftSaver } from '../components/document-editor.js';
import { TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { InvoiceLines, blankLine, filledLines, lineCents } from '../components/invoice-lines.js';
import { PartyField, useParties } from '../components/party-picker.js';
import { SegmentField } from '../components/segments.js';

function fieldsOf(invoice, defaultAccount) {
  if (!invoice) {
    const date = proposedDate();
    return { customer_id: null, invoice_number: '', invoice_date: date, due_date: date, terms: '', memo: '', property_tag: '',
      lines: [blankLine({ income_account_id: defaultAccount })] };
  }
  return {
    customer_id: invoice.customer_id, invoice_number: invoice.invoice_number, invoice_date: invoice.invoice_date,
    due_date: invoice.due_date, terms: invoice.terms || '', memo: invoice.memo || '', property_tag: invoice.property_tag || '',
    lines: invoice.lines.map((l) => blankLine({ description: l.description, qty: String(l.qty), rate: formatMoney(l.rate), income_account_id: l.income_account_id })),
  };
}

function bodyOf(fields) {
  return {
    customer_id: fields.customer_id, invoice_number: fields.invoice_number, invoice_date: fields.invoice_date,
    due_date: fields.due_date, terms: fields.terms, memo: fields.memo, property_tag: fields.property_tag,
    lines: filledLines(fields.lines).map((l) => ({
      description: l.description, qty: String(l.qty).trim(), rate: parseMoney(l.rate) ?? l.rate, income_account_id: l.income_account_id,
    })),
  };
}

export function InvoiceEditor({ invoice, onSaved }) {
  const { list: accounts } = useAccounts();
  const income = accounts.filter((a) => a.type === 'income');
  const defaultAccount = income.length ? income[0].id : null;
  const { parties: customers, added: addedCustomer } = useParties('/api/customers');
  const [nextNumber, setNextNumber] = useState('');
  // The due date follows the terms until the user types one.
  const { fields, setFields, update, set, setDue, setLines, segmentRequired, saved } = useDocumentFields(
    fieldsOf(invoice, defaultAccount),
    { dateKey: 'invoice_date', dueTyped: !!invoice && invoice.due_date !== termsDueDate(invoice.invoice_date, invoice.terms) });
  const finalizing = useRef(false); // set by the Finalize button just before the form submits
  const saveDraft = useDraftSaver('/api/invoices', invoice && invoice.id);

  useEffect(() => {
    if (!invoice) api.get('/api/invoices/next-number', { silent: true }).then((n) => setNextNumber(n.invoice_number)).catch(() => {});
  }, []);

  // The chart may arrive after the first line was made.
  useEffect(() => {
    if (!defaultAccount) return;
    setFields((f) => ({ ...f, lines: f.lines.map((l) => (l.income_account_id ? l : { ...l, income_account_id: defaultAccount })) }));
  }, [defaultAccount]);

  function pickCustomer(id, picked) {
    update({ customer_id: id, terms: fields.terms || (picked && picked.default_terms) || '' });
  }

  async function save() {
    const bad = filledLines(fields.lines).findIndex((l) => lineCents(l.qty, l.rate) === null);
    if (bad >= 0) throw new Error(`Line ${bad + 1} needs a quantity and a rate that are numbers.`);
    const finalize = finalizing.current;
    finalizing.current = false;
    const id = await saveDraft(bodyOf(fields), {
      posting: finalize, postVerb: 'finalize',
      words: { saved: 'Draft invoice saved.', posted: 'Invoice finalized and posted to the ledger.' },
    });
    saved();
    onSaved(id);
  }

  const actions = html`<button type="submit" class="btn" onClick=${() => { finalizing.current = true; }}>Finalize</button>`;
  return html`
    <${Form} class="form-wide" onSubmit=${save} submitLabel="Save draft" busyLabel="Saving…" actions=${actions}>
      <div class="form-grid">
        <div class="span-2"><${PartyField} label="Customer" parties=${customers} value=${fields.customer_id} onChange=${pickCustomer}
                                           role="customer" noun="customer" required
                                           onAdded=${addedCustomer} /></div>
        <${TextField} label="Invoice number" value=${fields.invoice_number} onChange=${set('invoice_number')} autocomplete="off"
                      placeholder=${nextNumber} hint=${invoice ? '' : 'Left empty, the next number is given.'} />
        <${DateField} label="Invoice date" value=${fields.invoice_date} onChange=${set('invoice_date')} required />
        <${TextField} label="Terms" value=${fields.terms} onChange=${set('terms')} placeholder="Net 30" autocomplete="off" />
        <${DateField} label="Due date" value=${fields.due_date} onChange=${setDue}
                      hint="Filled in from the terms." />
        <${SegmentField} value=${fields.property_tag} onChange=${set('property_tag')} required=${segmentRequired} />
        <div class="span-2"><${TextField} label="Memo" value=${fields.memo} onChange=${set('memo')} /></div>
      </div>
      <${InvoiceLines} lines=${fields.lines} onChange=${setLines}
                       accounts=${accounts} defaultAccount=${defaultAccount} />
    <//>`;
}
