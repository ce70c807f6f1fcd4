// Depreciation of rental property: the depreciable items of each property
// with this year's and the accumulated figures, a chart of the whole
// schedule, and posting a tax year's depreciation into the ledger.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { notify } from '../notices.js';
import { formatMoney, parseMoney } from '../money.js';
import { Chart, CHART_COLOURS, categoryChartOptions } from '../components/chart.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DataTable } from '../components/data-table.js';
import { DateField } from '../components/date-input.js';
import { SelectField, TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { Modal } from '../components/modal.js';
import { MoneyField } from '../components/money-input.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SegmentField } from '../components/segments.js';
import { BooksEntryForm, OffBooksNotice } from './depreciation-books.js';

const lastYear = () => new Date().getFullYear() - 1;

export function Depreciation({ query = {} }) {
  const [year, setYear] = useState(() => Number(query.year) || lastYear());
  const [data, setData] = useState({ items: [], kinds: [], posted: [], loading: true, error: '' });
  const [version, setVersion] = useState(0);
  const [editing, setEditing] = useState(null); // 'new' or an item
  const [recording, setRecording] = useState(null); // an item whose cost is off the books
  const [posting, setPosting] = useState(false);
  const [result, setResult] = useState(null);

  useEffect(() => {
    setData((d) => ({ ...d, loading: true }));
    api.get('/api/depreciation', { query: { year }, silent: true })
      .then((d) => setData({ items: d.items || [], kinds: d.kinds || [], posted: d.posted || [], loading: false, error: '' }))
      .catch((err) => setData((d) => ({ ...d, loading: false, error: err.message })));
  }, [year, version]);
  const changed = () => { setEditing(null); setRecording(null); setVersion((v) => v + 1); };

  const byProperty = useMemo(() => {
    const groups = new Map();
    for (const item of data.items) {
      if (!groups.has(item.property_tag)) groups.set(item.property_tag, []);
      groups.get(item.property_tag).push(item);
    }
    return [...groups.entries()];
  }, [data.items]);

  async function post(propertyTag) {
    const answer = await api.post('/api/depreciation/post', { year, property_tag: propertyTag || undefined }, { silent: true });
    setResult(answer);
    setPosting(false);
    setVersion((v) => v + 1);
  }

  const years = [...new Set([...Array.from({ length: 12 }, (_, i) => lastYear() + 1 - i), year])].sort((a, b) => b - a);
  const actions = html`
    <${SelectField} label="Tax year" value=${String(year)} onChange=${(v) => { setYear(Number(v)); setResult(null); }}
                    options=${years.map((y) => ({ value: String(y), label: String(y) }))} />
    <button type="button" class="btn" onClick=${() => setEditing('new')}>Add item</button>
    <button type="button" class="btn btn-primary" onClick=${() => setPosting(true)} disabled=${data.items.length === 0}>Post ${year}</button>`;

  return html`
    <${ScreenHeader} title="Depreciation" actions=${actions} />
    ${data.loading && html`<${Progress} label="Working out the schedules…" />`}
    ${data.error && html`<p class="error" role="alert">${data.error}</p>`}
    <section class="card">
      <p class="card-note">Every item is written off on a straight line: buildings and improvements to them with the mid-month convention, shorter-lived property (appliances, carpet, furniture, equipment, land improvements, and items whose life you set) with the half-year convention. The declining-balance method that the tax tables use by default for shorter-lived property is not offered. Land is never depreciated.</p>
    </section>
    <${PostingResult} result=${result} />
    ${data.items.length > 0 && html`<${ScheduleChart} items=${data.items} year=${year} />`}
    ${byProperty.map(([tag, items]) => html`
      <${PropertyItems} key=${tag} tag=${tag} items=${items} year=${year}
                        posted=${data.posted.find((p) => p.property_tag === tag)} onEdit=${setEditing} onRecord=${setRecording} />`)}
    ${!data.loading && data.items.length === 0 && html`
      <section class="card"><p class="muted">No depreciable items yet. Add the building, then improvements and appliances as you buy them.</p></section>`}
    <${Modal} open=${editing !== null} title=${editing === 'new' ? 'New depreciable item' : 'Change the item'} onClose=${() => setEditing(null)}>
      <${ItemForm} item=${editing === 'new' ? null : editing} kinds=${data.kinds} onDone=${changed} onCancel=${() => setEditing(null)} />
    <//>
    <${Modal} open=${recording !== null} title="Record on the books" onClose=${() => setRecording(null)}>
      ${recording && html`<${BooksEntryForm} item=${recording} onDone=${changed} onCancel=${() => setRecording(null)} />`}
    <//>
    <${PostDialog} open=${posting} year=${year} tags=${byProperty.map(([tag]) => tag)} onPost=${post} onClose=${() => setPosting(false)} />`;
}

function PostingResult({ result }) {
  if (!result) return null;
  return html`
    <section class="card posting-result" role="status" aria-labelledby="posting-result-title">
      <h2 id="posting-result-title">Depreciation for ${result.year}</h2>
      ${result.posted.length > 0 && html`
        <p>Posted:</p>
        <ul>${result.posted.map((p) => html`<li key=${p.property_tag}>${p.property_tag}: ${formatMoney(p.amount)} (entry ${p.transaction_id})</li>`)}</ul>`}
      ${result.already_posted.length > 0 && html`<p>Already posted before, left alone: ${result.already_posted.join(', ')}.</p>`}
      ${result.errors.length > 0 && html`<ul class="error">${result.errors.map((e) => html`<li>${e}</li>`)}</ul>`}
      ${result.posted.length === 0 && result.already_posted.length === 0 && html`<p class="muted">No property has depreciation in ${result.year}.</p>`}
    </section>`;
}

// The yearly depreciation of all items together, across the whole schedule.
function ScheduleChart({ items, year }) {
  const totals = useMemo(() => {
    const cents = new Map();
    for (const item of items) {
      for (const step of item.schedule || []) cents.set(step.year, (cents.get(step.year) || 0) + Math.round(step.amount * 100));
    }
    const years = [...cents.keys()].sort((a, b) => a - b);
    return { years, amounts: years.map((y) => cents.get(y) / 100) };
  }, [items]);
  const labels = totals.years.map(String);
  const options = useMemo(() => {
    const base = categoryChartOptions(labels, [{ label: 'Depreciation', colour: CHART_COLOURS.expenses }], { xLabel: 'Tax year', valueFormat: formatMoney });
    const step = Math.max(1, Math.ceil(labels.length / 10)); // about ten year labels, however long the schedule
    return {
      ...base,
      scales: { ...base.scales, y: { range: (_, min, max) => [0, Math.max(max, 1) * 1.1] } },
      axes: [{ ...base.axes[0], splits: () => labels.map((_, i) => i).filter((i) => i % step === 0) }, base.axes[1]],
      legend: { show: true, live: false },
    };
  }, [labels.join()]);
  const data = useMemo(() => [totals.years.map((_, i) => i), totals.amounts], [totals]);
  if (totals.years.length === 0) return null;
  return html`
    <section class="card" aria-labelledby="schedule-title">
      <h2 id="schedule-title">Schedule of all items</h2>
      <${Chart} options=${options} data=${data} height=${220} label=${`Depreciation per tax year, ${labels[0]} to ${labels[labels.length - 1]}`}>
        <table class="sr-only">
          <caption>Depreciation per tax year</caption>
          <thead><tr><th scope="col">Tax year</th><th scope="col">Depreciation</th></tr></thead>
          <tbody>${totals.years.map((y, i) => html`<tr key=${y}><td>${y}</td><td>${formatMoney(totals.amounts[i])}</td></tr>`)}</tbody>
        </table>
      <//>
      <p class="card-note">${year} is ${formatMoney(totals.amounts[totals.years.indexOf(year)] ?? 0)} of it.</p>
    </section>`;
}

function PropertyItems({ tag, items, year, posted, onEdit, onRecord }) {
  const columns = [
    { key: 'description', label: 'Item' },
    { key: 'kind_label', label: 'Kind' },
    { key: 'placed_on', label: 'Placed in service', kind: 'date' },
    { key: 'cost', label: 'Cost', kind: 'money' },
    { key: 'land', label: 'Land excluded', kind: 'money' },
    { key: 'basis', label: 'Basis', kind: 'money' },
    { key: 'this_year', label: `${year}`, kind: 'money' },
    { key: 'accumulated', label: 'Accumulated', kind: 'money' },
    { key: 'remaining', label: 'Remaining', kind: 'money' },
    { key: 'fully_depreciated', label: 'State', render: (i) => (i.fully_depreciated ? 'Fully depreciated' : i.disposed_on ? 'Disposed of' : '') },
  ];
  const yearTotal = items.reduce((cents, i) => cents + Math.round(i.this_year * 100), 0) / 100;
  return html`
    <section class="card depreciation-items" aria-labelledby=${`dep-${tag}`}>
      <div class="card-head">
        <h2 id=${`dep-${tag}`}>${tag}</h2>
        <p class="muted">${year}: ${formatMoney(yearTotal)}${posted ? ` — posted (entry ${posted.transaction_id})` : ' — not posted yet'}</p>
      </div>
      <${OffBooksNotice} items=${items} onRecord=${onRecord} />
      <${DataTable} caption=${`Depreciable items of ${tag}`} columns=${columns} rows=${items} onActivate=${onEdit} />
    </section>`;
}

function ItemForm({ item, kinds, onDone, onCancel }) {
  const [fields, setFields] = useState(() => ({
    property_tag: item ? item.property_tag : '',
    description: item ? item.description : '',
    kind: item ? item.kind : 'residential_building',
    cost: item ? formatMoney(item.cost) : '',
    land: item ? formatMoney(item.land) : '',
    placed_on: item ? item.placed_on : '',
    disposed_on: item ? item.disposed_on || '' : '',
    life_years: item && item.kind === 'other' ? String(item.life_years) : '',
    notes: item ? item.notes || '' : '',
  }));
  const [removing, setRemoving] = useState(false);
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  const kind = kinds.find((k) => k.key === fields.kind);

  async function save() {
    const body = { ...fields, cost: parseMoney(fields.cost) ?? fields.cost, land: parseMoney(fields.land) ?? fields.land };
    if (item) await api.put(`/api/depreciation/${item.id}`, body, { silent: true });
    else await api.post('/api/depreciation', body, { silent: true });
    notify(`${fields.description.trim()} saved.`, 'info');
    onDone();
  }

  async function remove() {
    await api.del(`/api/depreciation/${item.id}`, { silent: true });
    notify(`${item.description} removed. Anything already posted stays in the ledger.`, 'info');
    onDone();
  }

  if (removing) {
    return html`
      <p>${item.description} leaves the schedule. Depreciation already posted stays in the ledger; delete that journal entry to undo it.</p>
      <div class="form-actions">
        <button type="button" class="btn btn-danger" onClick=${remove}>Remove item</button>
        <button type="button" class="btn" onClick=${() => setRemoving(false)}>Keep it</button>
      </div>`;
  }
  return html`
    <${Form} onSubmit=${save} onCancel=${onCancel} submitLabel=${item ? 'Save item' : 'Add item'}
             actions=${item && html`<button type="button" class="btn btn-danger-quiet" onClick=${() => setRemoving(true)}>Remove item</button>`}>
      <${SegmentField} label="Property" value=${fields.property_tag} onChange=${set('property_tag')} noneLabel="Choose a property" required />
      <${TextField} label="Description" value=${fields.description} onChange=${set('description')} required autocomplete="off" hint="For example “Roof replaced 2024”." />
      <${SelectField} label="Kind" value=${fields.kind} onChange=${set('kind')}
                      options=${kinds.map((k) => ({ value: k.key, label: k.key === 'other' ? k.label : `${k.label} — ${k.life_years} years, ${k.convention}` }))} />
      ${fields.kind === 'other' && html`
        <${TextField} label="Life in years" value=${fields.life_years} onChange=${set('life_years')} inputmode="decimal" required
                      hint="More than 0 and at most 50; written off with the half-year convention." />`}
      <${MoneyField} label="Cost" value=${fields.cost} onChange=${set('cost')} required hint="The whole price, land included." />
      <${MoneyField} label="Land value" value=${fields.land} onChange=${set('land')} hint="The part of the cost that is land, which is never depreciated." />
      <${DateField} label="Placed in service" value=${fields.placed_on} onChange=${set('placed_on')} required />
      <${DateField} label="Disposed of" value=${fields.disposed_on} onChange=${set('disposed_on')} hint="Leave empty while you still have it." />
      <${TextField} label="Notes" value=${fields.notes} onChange=${set('notes')} />
      ${kind && kind.key !== 'other' && html`<p class="hint">Life ${kind.life_years} years, ${kind.convention} convention.</p>`}
    <//>`;
}

function PostDialog({ open, year, tags, onPost, onClose }) {
  const [tag, setTag] = useState('');
  return html`
    <${ConfirmDialog} open=${open} title=${`Post depreciation for ${year}?`} confirmLabel=${`Post ${year}`} working="Posting…"
                      onConfirm=${() => onPost(tag)} onClose=${onClose}>
      <p>Each property gets one entry dated 31 December ${year}: debit Depreciation, credit Accumulated Depreciation. A property whose ${year} is already posted is left alone.</p>
      <${SelectField} label="Properties" value=${tag} onChange=${setTag}
                      options=${[{ value: '', label: 'All properties' }, ...tags.map((t) => ({ value: t, label: t }))]} />
    <//>`;
}
