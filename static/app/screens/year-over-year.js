// Two tax years side by side on the Schedule E lines, per property and over
// all of them, with the big changes marked and explained in notes.
import { useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { formatMoney } from '../money.js';
import { Chart, CHART_COLOURS, barOptions } from '../components/chart.js';
import { TextField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { keepInAddress, useReport } from '../components/report-data.js';

const BASES = [
  { value: 'cash', label: 'Cash' },
  { value: 'accrual', label: 'Accrual' },
];

export const isYear = (text) => /^\d{4}$/.test(String(text || ''));
export const lastYear = () => String(new Date().getFullYear() - 1);

export function YearOverYear({ query = {} }) {
  const [fields, setFields] = useState(() => {
    const year = isYear(query.year) ? query.year : lastYear();
    return { year, prior: isYear(query.prior) ? query.prior : String(Number(year) - 1), basis: query.basis === 'accrual' ? 'accrual' : 'cash' };
  });
  const ready = isYear(fields.year) && isYear(fields.prior);
  const { data, loading, error } = useReport('/api/reports/year-over-year', ready ? fields : null);
  const set = (key) => (value) => {
    const next = { ...fields, [key]: value };
    if (key === 'year' && isYear(value) && Number(fields.prior) === Number(fields.year) - 1) next.prior = String(Number(value) - 1);
    setFields(next);
    keepInAddress('year-over-year', next);
  };
  const current = data && String(data.year) === fields.year && String(data.prior) === fields.prior && data.basis === fields.basis ? data : null;
  const blocks = current ? [...current.blocks, ...(current.overall ? [current.overall] : [])] : [];
  const printable = `/reports/year-over-year?year=${fields.year}&prior=${fields.prior}&basis=${fields.basis}`;
  return html`
    <div class="toolbar no-print">
      <${TextField} label="Year" value=${fields.year} onChange=${set('year')} inputmode="numeric"
        error=${isYear(fields.year) ? '' : 'Enter a year such as 2025.'} />
      <${TextField} label="Compared with" value=${fields.prior} onChange=${set('prior')} inputmode="numeric"
        error=${isYear(fields.prior) ? '' : 'Enter a year such as 2024.'} />
      <div class="field" role="radiogroup" aria-label="Basis">
        <span class="label">Basis</span>
        ${BASES.map((b) => html`
          <label key=${b.value} class="field-check">
            <input type="radio" name="yoy-basis" value=${b.value} checked=${fields.basis === b.value}
              onChange=${() => set('basis')(b.value)} /> ${b.label}
          </label>`)}
      </div>
      <a class="btn" href=${printable} target="_blank" rel="noopener">Printable page</a>
    </div>
    ${loading && ready && html`<${Progress} label="Comparing the years…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${current && blocks.length === 0 && html`<p class="muted">No rental income or expenses in ${current.year} or ${current.prior}.</p>`}
    ${current && blocks.length > 0 && html`<${NetChart} blocks=${blocks} year=${current.year} prior=${current.prior} />`}
    ${current && blocks.map((block) => html`<${Block} key=${block.property} block=${block} year=${current.year} prior=${current.prior} />`)}`;
}

function Block({ block, year, prior }) {
  const totals = [['Income', block.income], ['Expenses', block.expenses], ['Net', block.net]];
  return html`
    <article class="statement" aria-label=${block.property} style="max-width:none">
      <h2>${block.property}</h2>
      <table class="data-table">
        <caption class="sr-only">${block.property}: ${year} against ${prior}</caption>
        <thead><tr><th scope="col">Line</th><th scope="col" class="num">${prior}</th><th scope="col" class="num">${year}</th>
          <th scope="col" class="num">Change</th><th scope="col" class="num">%</th><th scope="col"><span class="sr-only">Big change</span></th></tr></thead>
        <tbody>
          ${block.rows.map((row) => html`
            <tr key=${row.key} data-line=${row.key} class=${`${row.income ? 'tax-income' : ''}${row.big ? ' big-change' : ''}`}
                style=${row.big ? 'background:#fef3c7' : ''}>
              <th scope="row">${row.label}</th>
              <td class="num">${formatMoney(row.prior)}</td><td class="num">${formatMoney(row.now)}</td>
              <td class="num">${formatMoney(row.change)}</td><td class="num">${row.pct_text}</td>
              <td>${row.big && html`<span class="badge">Big change</span>`}</td>
            </tr>`)}
        </tbody>
        <tfoot>
          ${totals.map(([label, f]) => html`
            <tr key=${label}><th scope="row">${label}</th><td class="num">${formatMoney(f.prior)}</td><td class="num">${formatMoney(f.now)}</td>
              <td class="num">${formatMoney(f.change)}</td><td></td><td></td></tr>`)}
        </tfoot>
      </table>
      ${block.notes.length > 0 && html`<ul class="notes" aria-label=${`Changes to look at, ${block.property}`}>${block.notes.map((n) => html`<li key=${n}>${n}</li>`)}</ul>`}
    </article>`;
}

// The net of each block in both years, side by side.
function NetChart({ blocks, year, prior }) {
  const labels = blocks.map((b) => b.property);
  const options = useMemo(() => barOptions(labels, 'Property', [
    { label: `Net ${prior}`, colour: '#93c5fd' },
    { label: `Net ${year}`, colour: CHART_COLOURS.net },
  ], formatMoney), [labels.join('\u0000'), year, prior]);
  const data = useMemo(() => [labels.map((_, i) => i), blocks.map((b) => b.net.prior), blocks.map((b) => b.net.now)], [blocks]);
  return html`
    <section class="card no-print" aria-label="Net by property">
      <${Chart} options=${options} data=${data} height=${220} label=${`Net income by property, ${prior} and ${year}`} />
    </section>`;
}
