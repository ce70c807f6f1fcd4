// Properties, which are also the Segments entries carry: add and remove
// them, keep each one's address and Schedule E type, and record the days
// it was rented at a fair price and used personally in a year.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { notify } from '../notices.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DataTable } from '../components/data-table.js';
import { Form } from '../components/form.js';
import { SelectField, TextField } from '../components/field.js';
import { Modal } from '../components/modal.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { reloadSegments } from '../components/segments.js';

// A name may hold slashes: the route takes the rest of the path.
const pathOf = (name) => `/api/properties/${name.split('/').map(encodeURIComponent).join('/')}`;

// "#/properties?year=2025&property=Oak" opens the day counts of that year
// at that property's fair-rental days.
export function Properties({ query = {} }) {
  const [details, setDetails] = useState({ properties: [], type_codes: [], loading: true, error: '' });
  const [editing, setEditing] = useState(null);
  const [removing, setRemoving] = useState(null);
  const [version, setVersion] = useState(0);

  useEffect(() => {
    api.get('/api/properties/details', { silent: true })
      .then((d) => setDetails({ properties: d.properties || [], type_codes: d.type_codes || [], loading: false, error: '' }))
      .catch((err) => setDetails((d) => ({ ...d, loading: false, error: err.message })));
  }, [version]);
  const changed = () => { setEditing(null); setRemoving(null); reloadSegments(); setVersion((v) => v + 1); };
  const typeLabel = (code) => details.type_codes.find((t) => t.code === code)?.label || '';

  const columns = [
    { key: 'name', label: 'Name' },
    { key: 'type_code', label: 'Type', render: (p) => typeLabel(p.type_code) },
    { key: 'address', label: 'Address', render: (p) => p.address || html`<span class="muted">No address yet</span>` },
  ];

  async function remove() {
    await api.del(pathOf(removing.name), { silent: true });
    notify(`${removing.name} removed. Entries keep it as their Segment.`, 'info');
    changed();
  }

  return html`
    <${ScreenHeader} title="Properties" actions=${html`<button type="button" class="btn btn-primary" onClick=${() => setEditing('new')}>New property</button>`} />
    ${details.loading && html`<${Progress} label="Loading the properties…" />`}
    ${details.error && html`<p class="error" role="alert">${details.error}</p>`}
    <section class="card">
      <p class="card-note">Each property is a Segment: entries, documents and budgets carry its name.</p>
      <${DataTable} caption="Properties" columns=${columns} rows=${details.properties} rowKey=${(p) => p.name}
                    onActivate=${setEditing} empty="No properties yet. Add the first one to tag entries with it." />
    </section>
    <${DayCounts} properties=${details.properties} version=${version}
                  initialYear=${Number(query.year) || undefined} focus=${query.property} />
    <${Modal} open=${editing !== null} title=${editing === 'new' ? 'New property' : editing ? editing.name : ''} onClose=${() => setEditing(null)}>
      <${PropertyForm} property=${editing === 'new' ? null : editing} typeCodes=${details.type_codes}
                       onDone=${changed} onCancel=${() => setEditing(null)}
                       onRemove=${(p) => { setEditing(null); setRemoving(p); }} />
    <//>
    <${ConfirmDialog} open=${removing !== null} title="Remove the property?" confirmLabel="Remove" danger
                      onConfirm=${remove} onClose=${() => setRemoving(null)}>
      <p>${removing && removing.name} leaves the list of Segments. Entries already tagged with it keep the tag, and reports still group by it.</p>
    <//>`;
}

function PropertyForm({ property, typeCodes, onDone, onCancel, onRemove }) {
  const [fields, setFields] = useState(() => ({
    name: property ? property.name : '',
    address: property ? property.address : '',
    type_code: String(property ? property.type_code : 1),
  }));
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));

  async function save() {
    const name = fields.name.trim();
    if (!property) await api.post('/api/properties', { name }, { silent: true });
    await api.post('/api/properties/details', { name, address: fields.address, type_code: Number(fields.type_code) }, { silent: true });
    notify(`${name} saved.`, 'info');
    onDone();
  }

  return html`
    <${Form} onSubmit=${save} onCancel=${onCancel} submitLabel=${property ? 'Save property' : 'Add property'}
             actions=${property && html`<span class="toolbar-actions"><button type="button" class="btn btn-danger-quiet" onClick=${() => onRemove(property)}>Remove property</button></span>`}>
      ${!property && html`<${TextField} label="Name" value=${fields.name} onChange=${set('name')} required autocomplete="off"
                                        hint="As it should appear on entries and reports, e.g. “12 Elm Street”." />`}
      <${TextField} label="Address" value=${fields.address} onChange=${set('address')} hint="Street, city, state and ZIP, as for Schedule E." />
      <${SelectField} label="Type" value=${fields.type_code} onChange=${set('type_code')}
                      options=${typeCodes.map((t) => ({ value: String(t.code), label: `${t.code} · ${t.label}` }))} />
    <//>`;
}

const daysText = (value) => (value === null || value === undefined ? '' : String(value));

function DayCounts({ properties, version, initialYear, focus }) {
  const lastYear = new Date().getFullYear() - 1;
  const [year, setYear] = useState(initialYear || lastYear);
  const [rows, setRows] = useState({});
  const [saving, setSaving] = useState('');
  const [errors, setErrors] = useState({});

  useEffect(() => {
    api.get('/api/property-days', { query: { year }, silent: true })
      .then((answer) => {
        const found = {};
        for (const d of answer.days || []) found[d.property_tag] = { fair: daysText(d.fair_days), personal: daysText(d.personal_days) };
        setRows(found);
        setErrors({});
      })
      .catch((err) => setErrors({ '': err.message }));
  }, [year, version]);

  const tags = [...new Set([...properties.map((p) => p.name), ...Object.keys(rows)])];
  const focusShown = focus && tags.includes(focus);
  useEffect(() => {
    if (focusShown) document.querySelector(`input[aria-label="Fair rental days, ${CSS.escape(focus)}"]`)?.focus();
  }, [focusShown]);
  const set = (tag, key, value) => setRows((r) => ({ ...r, [tag]: { fair: '', personal: '', ...r[tag], [key]: value } }));

  async function save(tag) {
    const row = rows[tag] || { fair: '', personal: '' };
    setSaving(tag);
    setErrors((e) => ({ ...e, [tag]: '' }));
    try {
      await api.post('/api/property-days', { property_tag: tag, year, fair_days: row.fair.trim(), personal_days: row.personal.trim() }, { silent: true });
      notify(`Days for ${tag} in ${year} saved.`, 'info');
    } catch (err) {
      setErrors((e) => ({ ...e, [tag]: err.message }));
    } finally {
      setSaving('');
    }
  }

  const years = [...new Set([...Array.from({ length: 8 }, (_, i) => lastYear + 1 - i), year])].sort((a, b) => b - a);
  return html`
    <section class="card" aria-labelledby="days-title">
      <div class="card-head">
        <h2 id="days-title">Days rented and used</h2>
        <div class="toolbar" style="margin:0">
          <${SelectField} label="Year" value=${String(year)} onChange=${(v) => setYear(Number(v))}
                          options=${years.map((y) => ({ value: String(y), label: String(y) }))} />
        </div>
      </div>
      <p class="card-note">For Schedule E: days rented at a fair price and days of personal use. Leave a count empty when it is not recorded.</p>
      ${errors[''] && html`<p class="error" role="alert">${errors['']}</p>`}
      <table class="data-table days-table">
        <caption class="sr-only">Day counts for ${year}</caption>
        <thead><tr><th scope="col">Property</th><th scope="col" class="num">Fair rental days</th><th scope="col" class="num">Personal use days</th><th scope="col"><span class="sr-only">Save</span></th></tr></thead>
        <tbody>
          ${tags.map((tag) => html`
            <tr key=${tag}>
              <th scope="row">${tag}</th>
              <td class="num"><input class="days-input" inputmode="numeric" aria-label=${`Fair rental days, ${tag}`}
                                     value=${rows[tag]?.fair ?? ''} onInput=${(e) => set(tag, 'fair', e.currentTarget.value)} /></td>
              <td class="num"><input class="days-input" inputmode="numeric" aria-label=${`Personal use days, ${tag}`}
                                     value=${rows[tag]?.personal ?? ''} onInput=${(e) => set(tag, 'personal', e.currentTarget.value)} /></td>
              <td>
                <button type="button" class="btn btn-small" disabled=${saving === tag} onClick=${() => save(tag)}
                        aria-label=${`Save days for ${tag}`}>${saving === tag ? 'Saving…' : 'Save'}</button>
                ${errors[tag] && html`<span class="error" role="alert"> ${errors[tag]}</span>`}
              </td>
            </tr>`)}
          ${tags.length === 0 && html`<tr class="empty-row"><td colspan="4" class="muted">Add a property to record its days.</td></tr>`}
        </tbody>
      </table>
    </section>`;
}
