// 1099 contractors: the cash paid in a year to each payee flagged as a 1099
// contractor, reportable ones marked, a warning that leads to the payee when
// the tax id is missing, payments made outside bills recorded inline, and a
// printable recipient statement per contractor.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate, proposedDate, todayIso } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';
import { href } from '../router.js';
import { DateField } from '../components/date-input.js';
import { Form } from '../components/form.js';
import { MoneyField } from '../components/money-input.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SelectField, TextField } from '../components/field.js';
import { useFetch } from '../use-fetch.js';

const lastYear = () => Number(todayIso().slice(0, 4)) - 1;

export function Contractors1099({ query = {} }) {
  const [year, setYear] = useState(Number(query.year) || lastYear());
  const { data, loading, error, reload: reloadReport } = useFetch(`/api/reports/1099?year=${year}`);
  const payments = useFetch('/api/1099-payments');
  const changed = () => { reloadReport(); payments.reload(); };
  const choose = (text) => {
    const next = Number(text);
    if (Number.isInteger(next) && next > 1900 && next < 10000) {
      setYear(next);
      window.history.replaceState(null, '', href('/1099', { year: next }));
    }
  };
  const inYear = (p) => p.paid_date.startsWith(`${year}-`);
  return html`
    <${ScreenHeader} title="1099 contractors" actions=${html`
      <a class="btn" href=${`/reports/1099?year=${year}`} target="_blank" rel="noopener">Print the list</a>`} />
    <div class="toolbar">
      <${TextField} label="Tax year" type="number" value=${String(year)} onChange=${choose} min="1900" max="9999" />
    </div>
    ${loading && html`<${Progress} label="Adding up the year…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && html`
      <section class="card">
        <p class="card-note">Cash paid in ${data.year} by payment date: bill payments and the payments recorded below. A contractor paid ${formatMoney(data.threshold)} or more is reportable on Form 1099-NEC.</p>
        <table class="data-table" aria-label="1099 contractors">
          <thead><tr><th scope="col">Contractor</th><th scope="col">Tax id</th><th scope="col" class="num">Bill payments</th>
            <th scope="col" class="num">Other payments</th><th scope="col" class="num">Paid</th><th scope="col"><span class="sr-only">Statement</span></th></tr></thead>
          <tbody>
            ${data.vendors.length === 0 && html`<tr><td colspan="6" class="muted">No payee is flagged as a 1099 contractor. Tick "1099 contractor" on a payee to list it here.</td></tr>`}
            ${data.vendors.map((v) => html`
              <tr key=${v.vendor_id}>
                <th scope="row">${v.vendor_name}${v.reportable && html`<span class="badge">reportable</span>`}</th>
                <td>${v.missing_tax_id
                  ? html`<a class="badge badge-warn" href=${href('/payees', { edit: v.vendor_id })}>Tax id missing</a>`
                  : v.tax_id}</td>
                <td class="num">${formatMoney(v.bill_paid)}</td>
                <td class="num">${formatMoney(v.other_paid)}</td>
                <td class="num">${formatMoney(v.paid)}</td>
                <td><a class="btn btn-small" href=${`/reports/1099/${v.vendor_id}/print?year=${data.year}`} target="_blank" rel="noopener"
                       aria-label=${`Print statement of ${v.vendor_name}`}>Print statement</a></td>
              </tr>`)}
          </tbody>
          <tfoot><tr class="total-row"><th scope="row" colspan="4">Total paid</th><td class="num">${formatMoney(data.total)}</td><td></td></tr></tfoot>
        </table>
      </section>
      <section class="card" aria-label="Payments outside bills">
        <h2>Payments outside bills</h2>
        <p class="card-note">Money paid to a contractor without a bill is in the ledger as an ordinary entry, which names no payee: record it here too so that the report counts it.</p>
        <${RecordPayment} vendors=${data.vendors} year=${data.year} onDone=${changed} />
        ${payments.data && html`
          <table class="data-table" aria-label="Payments outside bills">
            <thead><tr><th scope="col">Date</th><th scope="col">Contractor</th><th scope="col">Memo</th><th scope="col" class="num">Amount</th><th scope="col"><span class="sr-only">Remove</span></th></tr></thead>
            <tbody>
              ${payments.data.filter(inYear).length === 0 && html`<tr><td colspan="5" class="muted">None in ${data.year}.</td></tr>`}
              ${payments.data.filter(inYear).map((p) => html`
                <tr key=${p.id}><td>${formatDate(p.paid_date)}</td><td>${p.vendor_name}</td><td>${p.memo}</td><td class="num">${formatMoney(p.amount)}</td>
                  <td><button type="button" class="btn btn-small btn-danger-quiet" aria-label=${`Remove the payment of ${formatMoney(p.amount)} to ${p.vendor_name}`}
                              onClick=${async () => { await api.del(`/api/1099-payments/${p.id}`); changed(); }}>Remove</button></td></tr>`)}
            </tbody>
          </table>`}
      </section>`}`;
}

function RecordPayment({ vendors, year, onDone }) {
  // the date last typed when it falls in the year shown, else the year's last day
  const paidOn = () => (proposedDate().startsWith(`${year}-`) ? proposedDate() : `${year}-12-31`);
  const blank = () => ({ vendor_id: vendors.length ? String(vendors[0].vendor_id) : '', paid_date: paidOn(), amount: '', memo: '' });
  const [fields, setFields] = useState(blank);
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  if (vendors.length === 0) return null;
  async function save() {
    await api.post('/api/1099-payments', { ...fields, vendor_id: Number(fields.vendor_id), amount: parseMoney(fields.amount) ?? fields.amount }, { silent: true });
    setFields(blank());
    onDone();
  }
  return html`
    <${Form} onSubmit=${save} submitLabel="Record payment" class="inline-form">
      <${SelectField} label="Contractor" value=${fields.vendor_id} onChange=${set('vendor_id')}
                      options=${vendors.map((v) => ({ value: String(v.vendor_id), label: v.vendor_name }))} required />
      <${DateField} label="Paid on" value=${fields.paid_date} onChange=${set('paid_date')} required />
      <${MoneyField} label="Amount" value=${fields.amount} onChange=${set('amount')} required />
      <${TextField} label="Memo" value=${fields.memo} onChange=${set('memo')} />
    <//>`;
}
