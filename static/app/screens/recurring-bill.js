// One recurring bill template: its vendor, name, frequency, the bill date of
// the next draft, terms, memo, Segment, whether runs pick it up, and the
// lines every draft receives; with Generate now (which opens the new draft)
// and Delete once it is saved.
import { html } from '../html.js';
import { api } from '../api.js';
import { useAccounts } from '../accounts.js';
import { proposedDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { notify } from '../notices.js';
import { href, navigate } from '../router.js';
import { useFetch } from '../use-fetch.js';
import { DateField } from '../components/date-input.js';
import { useDocumentFields } from '../components/document-editor.js';
import { CheckboxField, SelectField, TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { moneyError } from '../components/money-input.js';
import { PartyField, useParties } from '../components/party-picker.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SegmentField } from '../components/segments.js';
import { ExpenseLines, blankLine, filledLines } from './bill-editor.js';

export const FREQUENCIES = [
  { value: 'weekly', label: 'Weekly' },
  { value: 'monthly', label: 'Monthly' },
  { value: 'quarterly', label: 'Quarterly' },
  { value: 'yearly', label: 'Yearly' },
];

function fieldsOf(t) {
  if (!t) return { vendor_id: null, name: '', frequency: 'monthly', next_date: proposedDate(), terms: '', memo: '', property_tag: '', active: true, lines: [blankLine()] };
  return {
    vendor_id: t.vendor_id, name: t.name || '', frequency: t.frequency, next_date: t.next_date, terms: t.terms || '',
    memo: t.memo || '', property_tag: t.property_tag || '', active: !!t.active,
    lines: t.lines.map((l) => blankLine({ description: l.description, expense_account_id: l.expense_account_id, amount: formatMoney(l.amount) })),
  };
}

function bodyOf(fields) {
  return {
    ...fields,
    lines: filledLines(fields.lines).map((l) => ({ description: l.description, expense_account_id: l.expense_account_id, amount: parseMoney(l.amount) ?? l.amount })),
  };
}

function TemplateEditor({ template, onSaved }) {
  const { list: accounts } = useAccounts();
  const { parties: vendors, added: addedVendor } = useParties('/api/vendors');
  const { fields, update, set, setLines, segmentRequired, saved } = useDocumentFields(fieldsOf(template));
  const vendor = vendors.find((v) => v.id === fields.vendor_id) || null;

  async function save() {
    const lineProblem = filledLines(fields.lines).map((l) => moneyError(l.amount)).find(Boolean);
    if (lineProblem) throw new Error(lineProblem);
    const id = template
      ? (await api.put(`/api/recurring-bills/${template.id}`, bodyOf(fields), { silent: true }), template.id)
      : (await api.post('/api/recurring-bills', bodyOf(fields), { silent: true })).id;
    notify('Recurring bill saved.', 'info');
    saved();
    onSaved(id);
  }

  return html`
    <${Form} class="form-wide" onSubmit=${save} submitLabel="Save template" busyLabel="Saving…">
      <div class="form-grid">
        <div class="span-2"><${PartyField} label="Vendor" role="vendor" noun="vendor" parties=${vendors} value=${fields.vendor_id}
                                           onChange=${(id, picked) => update({ vendor_id: id, terms: fields.terms || (picked && picked.default_terms) || '' })} required
                                           onAdded=${addedVendor} /></div>
        <${TextField} label="Name" value=${fields.name} onChange=${set('name')} placeholder="Office rent" autocomplete="off" />
        <${SelectField} label="Frequency" value=${fields.frequency} onChange=${set('frequency')} options=${FREQUENCIES} />
        <${DateField} label="Next bill date" value=${fields.next_date} onChange=${set('next_date')} required />
        <${TextField} label="Terms" value=${fields.terms} onChange=${set('terms')} placeholder="Net 30" autocomplete="off" />
        <${SegmentField} value=${fields.property_tag} onChange=${set('property_tag')} required=${segmentRequired} />
        <div class="span-2"><${TextField} label="Memo" value=${fields.memo} onChange=${set('memo')} /></div>
        ${template && html`<${CheckboxField} label="Active: generated with the due bills" checked=${fields.active} onChange=${set('active')} />`}
      </div>
      <${ExpenseLines} lines=${fields.lines} onChange=${setLines} accounts=${accounts} vendor=${vendor}
                       caption="Lines of every generated bill" testId="recurring-total" />
    <//>`;
}

export function RecurringBill({ params }) {
  const isNew = params.id === 'new';
  const { data: template, loading, error } = useFetch(isNew ? null : '/api/recurring-bills');
  const found = template && template.find((t) => String(t.id) === params.id);
  async function generate() {
    const { bill_id: billId } = await api.post(`/api/recurring-bills/${params.id}/generate`, {});
    notify('Draft bill generated: review and approve it.', 'info');
    navigate(`/bills/${billId}`);
  }
  async function remove() {
    await api.del(`/api/recurring-bills/${params.id}`);
    notify('Recurring bill deleted; the bills it made remain.', 'info');
    navigate('/recurring-bills');
  }
  const actions = html`
    ${found && html`<button type="button" class="btn" onClick=${generate}>Generate now</button>
                    <button type="button" class="btn btn-danger-quiet" onClick=${remove}>Delete</button>`}
    <a class="btn" href=${href('/recurring-bills')}>All recurring bills</a>`;
  return html`
    <${ScreenHeader} title=${isNew ? 'New recurring bill' : found ? `Recurring bill ${found.name || found.vendor_name || ''}` : 'Recurring bill'} actions=${actions} />
    ${loading && html`<${Progress} label="Loading the recurring bill…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${!isNew && template && !found && html`<p class="error" role="alert">Recurring bill not found.</p>`}
    ${(isNew || found) && html`<section class="card"><${TemplateEditor} template=${found} onSaved=${() => navigate('/recurring-bills')} /></section>`}`;
}
