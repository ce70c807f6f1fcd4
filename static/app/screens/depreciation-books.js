// Depreciable items whose cost is on no asset account of the books: a plain
// notice in their property's card, and the entry that records the building
// and its land, dated when it was placed in service.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { accountLabel } from '../components/account-picker.js';
import { SelectField } from '../components/field.js';
import { Form } from '../components/form.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { notify } from '../notices.js';
import { reloadAccounts, useAccounts } from '../accounts.js';

export function OffBooksNotice({ items, onRecord }) {
  const off = items.filter((i) => i.on_books === false);
  if (off.length === 0) return null;
  return html`
    <div class="notice notice-info" role="note" style="flex-direction:column">
      ${off.map((item) => html`
        <p key=${item.id}>
          The cost of ${item.description} is on no asset account of the books, so its accumulated depreciation stands against nothing.
          <button type="button" class="btn" onClick=${() => onRecord(item)}>Record ${item.description} on the books</button>
        </p>`)}
    </div>`;
}

const options = (list, types, fallback) => [
  { value: '', label: fallback },
  ...list.filter((a) => a.is_active !== 0 && types.includes(a.type)).map((a) => ({ value: String(a.id), label: accountLabel(a) })),
];

export function BooksEntryForm({ item, onDone, onCancel }) {
  const { list } = useAccounts();
  const [fields, setFields] = useState({ asset: '', land: '', credit: '' });
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  const chosen = (value) => (value ? Number(value) : null);
  const credited = list.find((a) => String(a.id) === fields.credit);

  async function save() {
    await api.post(`/api/depreciation/${item.id}/books`, {
      asset_account_id: chosen(fields.asset), land_account_id: chosen(fields.land), credit_account_id: chosen(fields.credit),
    }, { silent: true });
    reloadAccounts();
    notify(`${item.description} recorded on the books.`, 'info');
    onDone();
  }

  return html`
    <${Form} onSubmit=${save} onCancel=${onCancel} submitLabel="Post entry" busyLabel="Posting…">
      <p>One entry dated ${formatDate(item.placed_on)}, when ${item.description} was placed in service:</p>
      <ul class="books-entry">
        <li>Debit the building ${formatMoney(item.basis)}</li>
        ${item.land > 0 && html`<li>Debit the land ${formatMoney(item.land)}</li>`}
        <li>Credit ${credited ? credited.name : "owner's equity"} ${formatMoney(item.cost)}</li>
      </ul>
      <${SelectField} label="Building account" value=${fields.asset} onChange=${set('asset')}
                      options=${options(list, ['asset'], 'Buildings (found or created)')} />
      ${item.land > 0 && html`
        <${SelectField} label="Land account" value=${fields.land} onChange=${set('land')}
                        options=${options(list, ['asset'], 'Land (found or created)')} />`}
      <${SelectField} label="Credit account" value=${fields.credit} onChange=${set('credit')}
                      options=${options(list, ['equity', 'liability', 'asset'], "Owner's Equity (found or created)")}
                      hint="Owner's equity when you paid for it yourself; the loan or the bank account when they did." />
    <//>`;
}
