// The depreciation schedule of a tax year: the items of each property with
// their figures and whether the year is posted, and posting the year.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { todayIso } from '../dates.js';
import { api } from '../api.js';
import { TextField } from '../components/field.js';
import { DataTable } from '../components/data-table.js';
import { Progress } from '../components/progress.js';
import { statementMoney as money } from '../components/statement.js';
import { keepInAddress, useReport } from '../components/report-data.js';

const COLUMNS = [
  { key: 'description', label: 'Item' },
  { key: 'kind_label', label: 'Kind' },
  { key: 'placed_on', label: 'In service', kind: 'date' },
  { key: 'basis', label: 'Basis', kind: 'money' },
  { key: 'prior', label: 'Prior years', kind: 'money' },
  { key: 'year_amount', label: 'This year', kind: 'money' },
  { key: 'accumulated', label: 'Accumulated', kind: 'money' },
  { key: 'remaining', label: 'Remaining', kind: 'money' },
];

const isYear = (text) => /^\d{4}$/.test(text);

export function DepreciationReport({ query }) {
  const [year, setYear] = useState(isYear(query.year || '') ? query.year : String(Number(todayIso().slice(0, 4)) - 1));
  const [version, setVersion] = useState(0);
  const [posting, setPosting] = useState(false);
  const ready = isYear(year);
  const { data, loading, error } = useReport('/api/reports/depreciation', ready ? { year, version } : null);
  const change = (value) => {
    setYear(value);
    keepInAddress('depreciation', { year: value });
  };
  async function post() {
    setPosting(true);
    try {
      await api.post('/api/depreciation/post', { year: Number(year) });
      setVersion((v) => v + 1);
    } catch {
      // the message area shows the refusal
    } finally {
      setPosting(false);
    }
  }

  return html`
    <div class="toolbar">
      <${TextField} label="Tax year" value=${year} onChange=${change} inputmode="numeric" error=${ready ? '' : 'Enter a year such as 2025.'} />
      <button type="button" class="btn" onClick=${post} disabled=${!ready || posting}>Post ${year} to the books</button>
      <button type="button" class="btn" onClick=${() => window.open(`/reports/depreciation?year=${year}`, '_blank')} disabled=${!ready}>Printable page</button>
    </div>
    ${(loading || posting) && ready && html`<${Progress} label=${posting ? 'Posting the year…' : 'Working out the schedule…'} />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${data && data.properties.length === 0 && html`<p>No depreciable items yet.</p>`}
    ${data && data.properties.map((p) => html`
      <section key=${p.property_tag} class="statement" aria-label=${p.property_tag || 'No property'}>
        <h2>${p.property_tag || '(No property)'}</h2>
        <p data-value="posting">${p.posting ? `Posted to the books for ${data.year}.` : `Not yet posted for ${data.year}.`}</p>
        <${DataTable} caption=${`Items of ${p.property_tag}`} columns=${COLUMNS} rows=${p.items}
          footer=${html`<tr class="total-row"><td colspan="5">Total</td><td class="num">${money(p.total)}</td><td></td><td></td></tr>`} />
      </section>`)}
    ${data && data.properties.length > 0 && html`
      <p class="statement-check">All properties: basis ${money(data.totals.basis)}, this year ${money(data.totals.year)}, accumulated ${money(data.totals.accumulated)}, remaining ${money(data.totals.remaining)}.</p>`}
    <p class="muted">Figures are straight line, with the mid-month convention for real property and the half-year convention for everything else.</p>`;
}
