// The year-end review: the checks of one year, each finding with what was
// found, why it matters, what to do and the screens that fix it.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { notify } from '../notices.js';
import { TextField } from '../components/field.js';
import { Progress } from '../components/progress.js';
import { keepInAddress, useReport } from '../components/report-data.js';
import { isYear, lastYear } from './year-over-year.js';

// A finding about one entry opens with its date: shown in the company's format.
const shownWhat = (f) => (f.date && f.what.startsWith(f.date) ? formatDate(f.date) + f.what.slice(f.date.length) : f.what);

export function YearEndReview({ query = {} }) {
  const [year, setYear] = useState(() => (isYear(query.year) ? query.year : lastYear()));
  const [version, setVersion] = useState(0);
  const [posting, setPosting] = useState(false);
  const ready = isYear(year);
  const { data, loading, error } = useReport('/api/reports/year-end-review', ready ? { year, version } : null);
  const choose = (value) => {
    setYear(value);
    keepInAddress('year-end-review', { year: value });
  };
  async function post(postYear) {
    setPosting(true);
    try {
      const answer = await api.post('/api/depreciation/post', { year: postYear }, { silent: true });
      notify(`Depreciation for ${postYear} posted for ${answer.posted.length} ${answer.posted.length === 1 ? 'property' : 'properties'}.`, 'info');
      setVersion((v) => v + 1);
    } catch (err) {
      notify(err.message, 'error');
    } finally {
      setPosting(false);
    }
  }
  const current = data && String(data.year) === year ? data : null;
  return html`
    <div class="toolbar no-print">
      <${TextField} label="Year" value=${year} onChange=${choose} inputmode="numeric" error=${ready ? '' : 'Enter a year such as 2025.'} />
      <a class="btn" href=${`/reports/year-end-review?year=${year}`} target="_blank" rel="noopener">Printable page</a>
    </div>
    ${loading && ready && html`<${Progress} label="Reviewing the year…" />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${current && current.empty_year && html`<p class="card" role="status">Nothing is dated in ${current.year}, so there is nothing to review.</p>`}
    ${current && !current.empty_year && current.findings.length === 0 && html`<p class="card" role="status">No findings for ${current.year}: every check passed.</p>`}
    ${current && current.findings.length > 0 && html`<p class="muted" role="status">${current.findings.length} ${current.findings.length === 1 ? 'finding' : 'findings'} for ${current.year}.</p>`}
    ${current && current.findings.map((f, i) => html`
      <article key=${`${f.kind}-${i}`} class="card finding" aria-label=${f.kind} style="border-left:4px solid #b45309">
        <h2>${f.kind}</h2>
        <p><strong>${shownWhat(f)}</strong></p>
        <p><strong>Why it matters.</strong> ${f.why}</p>
        <p><strong>What to do.</strong> ${f.do}</p>
        <p class="toolbar no-print">
          ${f.links.map((l) => (l.href.startsWith('/#/')
            ? html`<a key=${l.href} class="btn" href=${l.href}>${l.label}</a>`
            : html`<a key=${l.href} class="btn" href=${l.href} target="_blank" rel="noopener">${l.label}</a>`))}
          ${f.post_year && html`<button type="button" class="btn btn-primary" disabled=${posting} onClick=${() => post(f.post_year)}>Post ${f.post_year} to the books</button>`}
        </p>
      </article>`)}`;
}
