// The mileage log: business trips typed one after another (Enter saves and
// starts the next), each year's totals per property, and posting a year to
// the books after seeing what it will post.
import { useEffect, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { notify } from '../notices.js';
import { formatDate, proposedDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { ConfirmDialog } from '../components/confirm-dialog.js';
import { DataTable } from '../components/data-table.js';
import { receiptsColumn, useAttachmentCounts } from '../components/attachments.js';
import { DateField } from '../components/date-input.js';
import { SelectField, TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SegmentField } from '../components/segments.js';

const NO_PROPERTY = '(no property)';
const ISO = /^\d{4}-\d{2}-\d{2}$/;
const DECIMAL = /^\d+(\.\d+)?$/;

// Miles times cents per mile as the server works it: exact decimals, halves up.
export function amountCents(milesText, rateText) {
  const miles = String(milesText).trim();
  const rate = String(rateText).trim();
  if (!DECIMAL.test(miles) || !DECIMAL.test(rate)) return null;
  const places = (t) => (t.split('.')[1] || '').length;
  const digits = (t) => BigInt(t.replace('.', ''));
  const scale = 10n ** BigInt(places(miles) + places(rate));
  const product = digits(miles) * digits(rate);
  return Number(product / scale + (2n * (product % scale) >= scale ? 1n : 0n));
}

const thisYear = () => new Date().getFullYear();

export function Mileage() {
  const [year, setYear] = useState(thisYear);
  const [data, setData] = useState({ trips: [], by_property: [], posted: [], loading: true, error: '' });
  const [version, setVersion] = useState(0);
  const [posting, setPosting] = useState(false);
  const [editing, setEditing] = useState(null);
  useEffect(() => {
    setData((d) => ({ ...d, loading: true }));
    api.get('/api/mileage', { query: { year }, silent: true })
      .then((d) => setData({ ...d, loading: false, error: '' }))
      .catch((err) => setData((d) => ({ ...d, loading: false, error: err.message })));
  }, [year, version]);
  const changed = () => setVersion((v) => v + 1);

  async function remove(trip) {
    await api.del(`/api/mileage/${trip.id}`, { silent: true });
    notify(`Trip of ${trip.trip_date} removed.`, 'info');
    changed();
  }

  async function post() {
    const answer = await api.post('/api/mileage/post', { year }, { silent: true });
    setPosting(false);
    notify(answer.message || `Mileage for ${year} posted for ${answer.posted.length} ${answer.posted.length === 1 ? 'property' : 'properties'}.`, 'info');
    changed();
  }

  const years = Array.from({ length: 8 }, (_, i) => thisYear() - i);
  const receipts = useAttachmentCounts('mileage', (data.trips || []).map((t) => t.id));
  const columns = [
    { key: 'trip_date', label: 'Date', kind: 'date' },
    { key: 'property_tag', label: 'Property' },
    { key: 'purpose', label: 'Purpose' },
    { key: 'miles', label: 'Miles' },
    { key: 'rate_cpm', label: 'Cents per mile' },
    { key: 'amount', label: 'Amount', kind: 'money' },
    { key: 'remove', label: 'Remove', render: (t) => html`<button type="button" class="btn btn-quiet btn-small"
        aria-label=${`Remove the trip of ${t.trip_date}, ${t.purpose}`} onClick=${(e) => { e.stopPropagation(); remove(t); }}>Remove</button>` },
    receiptsColumn('mileage', receipts, (t) => `the trip of ${formatDate(t.trip_date)}`),
  ];
  const unposted = (data.by_property || []).filter((p) => !data.posted.some((m) => m.property_tag === p.property_tag && m.entry_exists) && p.amount > 0);
  return html`
    <${ScreenHeader} title="Mileage" actions=${html`
      <${SelectField} label="Year" value=${String(year)} onChange=${(v) => setYear(Number(v))}
                      options=${years.map((y) => ({ value: String(y), label: String(y) }))} />
      <a class="btn" href=${`/reports/mileage?year=${year}`} target="_blank" rel="noopener">Printable log</a>
      <button type="button" class="btn btn-primary" onClick=${() => setPosting(true)} disabled=${data.trips.length === 0}>Post ${year} to the books</button>`} />
    <${TripEntry} key=${editing ? editing.id : 'new'} trip=${editing} onSaved=${() => { setEditing(null); changed(); }}
                  onCancel=${() => setEditing(null)} />
    ${data.loading && html`<${Progress} label="Loading the trips…" />`}
    ${data.error && html`<p class="error" role="alert">${data.error}</p>`}
    <${PropertyTotals} data=${data} />
    <section class="card" aria-label="Trips">
      <p class="card-note">Enter or a click on a trip changes it.</p>
      <${DataTable} caption=${`Trips in ${year}`} columns=${columns} rows=${data.trips || []} onActivate=${setEditing}
                    empty=${`No trips in ${year} yet. Type the first one above.`} />
      <p class="list-summary" role="status">${(data.trips || []).length} trips · ${data.total_miles ?? 0} miles · ${formatMoney(data.total || 0)}</p>
    </section>
    <${ConfirmDialog} open=${posting} title=${`Post ${year} to the books?`} confirmLabel=${`Post ${year}`}
                      onConfirm=${post} onClose=${() => setPosting(false)}>
      ${unposted.length === 0
        ? html`<p>Every property of ${year} is posted already; nothing new would be written.</p>`
        : html`<p>One entry per property, dated 31 December ${year}, debiting auto and travel and crediting the owner's equity:</p>
               <ul>${unposted.map((p) => html`<li key=${p.property_tag}>${p.property_tag || NO_PROPERTY}: ${p.miles} miles, ${formatMoney(p.amount)}</li>`)}</ul>`}
    <//>`;
}

function PropertyTotals({ data }) {
  const rows = data.by_property || [];
  if (rows.length === 0) return null;
  const marker = (tag) => (data.posted || []).find((m) => m.property_tag === tag);
  const state = (p) => {
    const m = marker(p.property_tag);
    if (!m) return html`<span class="muted">Not posted</span>`;
    if (!m.entry_exists) return html`<span class="error">Its posted entry was deleted; posting again replaces it.</span>`;
    if (Math.round(p.amount * 100) !== m.amount_cents) {
      return html`<span class="error">Posted ${formatMoney(m.amount_cents / 100)}; the log now says ${formatMoney(p.amount)}. Trips changed after posting.</span>`;
    }
    return html`<span>Posted</span>`;
  };
  return html`
    <section class="card" aria-label="Totals per property">
      <table class="data-table">
        <caption class="sr-only">Totals per property</caption>
        <thead><tr><th scope="col">Property</th><th scope="col" class="num">Miles</th><th scope="col" class="num">Amount</th><th scope="col">In the books</th></tr></thead>
        <tbody>${rows.map((p) => html`
          <tr key=${p.property_tag}><th scope="row">${p.property_tag || NO_PROPERTY}</th><td class="num">${p.miles}</td>
            <td class="num">${formatMoney(p.amount)}</td><td>${state(p)}</td></tr>`)}</tbody>
      </table>
    </section>`;
}

// One trip at a time, as in a register: Enter saves, and the date and the
// property stay for the next trip while the cursor goes back to the date.
// Given a `trip`, the same fields change that trip instead.
function TripEntry({ trip = null, onSaved, onCancel }) {
  const blank = (keep = {}) => ({ trip_date: proposedDate(), property_tag: '', purpose: '', miles: '', rate_cpm: '', ...keep });
  const [fields, setFields] = useState(() => (trip
    ? { trip_date: trip.trip_date, property_tag: trip.property_tag, purpose: trip.purpose, miles: String(trip.miles), rate_cpm: String(trip.rate_cpm) }
    : blank()));
  useEffect(() => { if (trip) first.current?.querySelector('input')?.focus(); }, []);
  const [tableRate, setTableRate] = useState(null);
  const first = useRef(null);
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  useEffect(() => {
    if (!ISO.test(fields.trip_date)) { setTableRate(null); return; }
    let live = true;
    api.get('/api/mileage/rate', { query: { date: fields.trip_date }, silent: true })
      .then((a) => live && setTableRate(a.rate_cpm)).catch(() => live && setTableRate(null));
    return () => { live = false; };
  }, [fields.trip_date]);
  const rate = fields.rate_cpm.trim() || (tableRate === null ? '' : String(tableRate));
  const cents = amountCents(fields.miles, rate);

  async function save() {
    const body = { ...fields, rate_cpm: fields.rate_cpm.trim() || null };
    if (trip) {
      await api.put(`/api/mileage/${trip.id}`, { ...body, vehicle: trip.vehicle, notes: trip.notes }, { silent: true });
      notify(`Trip of ${fields.trip_date} changed.`, 'info');
      onSaved();
      return;
    }
    const answer = await api.post('/api/mileage', body, { silent: true });
    notify(`Trip saved: ${formatMoney(answer.amount)}.`, 'info');
    setFields(blank({ trip_date: fields.trip_date, property_tag: fields.property_tag }));
    onSaved();
    first.current?.querySelector('input')?.focus();
  }

  return html`
    <section class="card" aria-label=${trip ? 'Change the trip' : 'New trip'}>
      <${Form} onSubmit=${save} submitLabel=${trip ? 'Save changes' : 'Save trip'} onCancel=${trip ? onCancel : undefined}>
        <div class="form-grid" ref=${first}>
          <${DateField} label="Date" value=${fields.trip_date} onChange=${set('trip_date')} required />
          <${SegmentField} label="Property" value=${fields.property_tag} onChange=${set('property_tag')} />
          <${TextField} label="Purpose" value=${fields.purpose} onChange=${set('purpose')} required autocomplete="off" />
          <${TextField} label="Miles" value=${fields.miles} onChange=${set('miles')} inputmode="decimal" required autocomplete="off" />
          <${TextField} label="Cents per mile" value=${fields.rate_cpm} onChange=${set('rate_cpm')} inputmode="decimal" autocomplete="off"
                        placeholder=${tableRate === null ? 'Type the rate' : String(tableRate)}
                        hint=${tableRate === null ? 'No standard rate is known for this date.' : `Standard rate ${tableRate}; type another to override.`} />
        </div>
        <p class="card-note" role="status" aria-label="Amount of the trip">${cents === null ? 'Amount: —' : `Amount: ${formatMoney(cents / 100)}`}</p>
      <//>
    </section>`;
}
