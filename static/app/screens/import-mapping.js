// The column-mapping step of the import: the file's header and first rows,
// a column chosen for each field, the date order, the file's own account,
// and a name to save the layout under for the next file with this header.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { CheckboxField, SelectField, TextField } from '../components/field.js';

const FIELDS = [
  { key: 'date', label: 'Date', guess: /date|posted|booked/i },
  { key: 'description', label: 'Description or payee', guess: /desc|payee|name|details|narrative/i },
  { key: 'amount', label: 'Amount (one signed column)', guess: /^amount$|amount|value|sum/i },
  { key: 'amount_in', label: 'Money in', guess: /credit|deposit|money in|paid in/i },
  { key: 'amount_out', label: 'Money out', guess: /debit|withdraw|money out|paid out/i },
  { key: 'category', label: 'Category', guess: /categ/i },
  { key: 'property', label: 'Segment', guess: /segment|property/i },
  { key: 'reference', label: 'Check or reference number', guess: /ref|check|num/i },
  { key: 'memo', label: 'Memo', guess: /memo|note/i },
];
const DECIMAL_MARKS = [
  { value: '.', label: 'Point (1,234.56)' },
  { value: ',', label: 'Comma (1.234,56)' },
];

// A first proposal from the header names and the server's reading of the
// values; the user checks every choice.
function guessed(headers, proposed = {}) {
  const map = { date_format: proposed.date_format || 'mdy', decimal_separator: proposed.decimal_separator || '.',
    flip: false, bank_label: '', account_id: null, save_as: '' };
  const taken = new Set();
  for (const field of FIELDS) {
    const header = headers.find((h) => !taken.has(h) && field.guess.test(h));
    map[field.key] = header || '';
    if (header) taken.add(header);
  }
  if (map.amount) { map.amount_in = ''; map.amount_out = ''; }
  return map;
}

export function ImportMapping({ layout, fileName, onRead }) {
  const { headers, sample, saved, accounts, proposed } = layout;
  const dateForms = layout.date_formats || [{ value: 'mdy', label: 'Month/Day/Year' }];
  const [map, setMap] = useState(() => (saved ? { save_as: saved.name, ...saved.map } : guessed(headers, proposed)));
  const set = (key) => (value) => setMap((m) => ({ ...m, [key]: value }));
  const columnOptions = [{ value: '', label: '— not in the file —' }, ...headers.map((h) => ({ value: h, label: h }))];
  const accountOptions = [{ value: '', label: '— name it below —' },
    ...accounts.map((a) => ({ value: String(a.id), label: `${a.code} · ${a.name}` }))];

  function submit(event) {
    event.preventDefault();
    const chosen = { ...map, account_id: map.account_id ? Number(map.account_id) : null };
    const account = accounts.find((a) => a.id === chosen.account_id);
    if (account && !chosen.bank_label) chosen.bank_label = account.name;
    onRead(chosen);
  }

  return html`
    <section class="card" aria-labelledby="mapping-title">
      <h2 id="mapping-title">Which column holds what in ${fileName}?</h2>
      <p class="card-note">This file is not in a layout Quilby knows. Choose the columns once; saved under a name, the layout is used again for every file with the same header row.</p>
      <div class="table-wrap">
        <table class="data-table" aria-label="The first rows of the file">
          <thead><tr>${headers.map((h) => html`<th scope="col">${h}</th>`)}</tr></thead>
          <tbody>${sample.map((row) => html`<tr>${headers.map((_, i) => html`<td>${row[i] ?? ''}</td>`)}</tr>`)}</tbody>
        </table>
      </div>
      <form class="form form-wide" onSubmit=${submit}>
        <div class="form-grid">
          ${FIELDS.map((f) => html`<${SelectField} key=${f.key} label=${f.label} value=${map[f.key] || ''} onChange=${set(f.key)} options=${columnOptions} />`)}
          <${SelectField} label="Date form" value=${map.date_format || 'mdy'} onChange=${set('date_format')} options=${dateForms} />
          <${SelectField} label="Decimal mark" value=${map.decimal_separator || '.'} onChange=${set('decimal_separator')} options=${DECIMAL_MARKS} />
          <${SelectField} label="This file's account" value=${map.account_id ? String(map.account_id) : ''} onChange=${set('account_id')} options=${accountOptions} />
          <${TextField} label="Name of this file's account" value=${map.bank_label || ''} onChange=${set('bank_label')}
                        hint="Used when no account is chosen above; a new account of that name can be created." />
          <${TextField} label="Save this layout as" value=${map.save_as || ''} onChange=${set('save_as')} hint="Leave empty to use it this once." />
        </div>
        <${CheckboxField} label="Money out is shown as a positive amount (reverse the signs)" checked=${!!map.flip} onChange=${set('flip')} />
        <div class="form-actions"><button type="submit" class="btn btn-primary">Read the file with these columns</button></div>
      </form>
    </section>`;
}
