// The preview of an import file and the outcome of importing it. In the
// preview each account of the file (each statement of an OFX download) and
// every category it names is mapped to an account or created, and each row's
// category and Segment (suggested from earlier entries) can be changed. Rows
// imported before are marked and left out unless ticked; changing a
// statement's account checks the rows against that account again.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { html } from '../html.js';
import { ACCOUNT_TYPES } from './accounts.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { href } from '../router.js';
import { Progress } from '../components/progress.js';
import { segmentOptions, useSegments } from '../components/segments.js';

const ROWS_SHOWN = 200;
const CREATE = 'create';
const MARKS = { certain: 'duplicate', possible: 'possible duplicate' };

function firstDecisions(preview) {
  const decisions = {};
  for (const name of preview.qb_names) {
    const s = preview.suggestions[name] || {};
    decisions[name] = s.matched_id ? { use: String(s.matched_id), type: s.suggested_type } : { use: CREATE, type: s.suggested_type || 'expense' };
  }
  return decisions;
}

function mappingOf(decisions) {
  const mapping = {};
  for (const [name, d] of Object.entries(decisions)) {
    mapping[name] = d.use === CREATE ? { create: true, acct_type: d.type } : { account_id: Number(d.use) };
  }
  return mapping;
}

// Rows imported before are left out until the user ticks them.
const firstIncluded = (preview) => preview.rows.map((r) => !r.duplicate);

const signed = (row) => (row.type === 'Check' ? -Math.abs(row.amount) : Math.abs(row.amount));
const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

function DecisionCells({ name, decision, accountOptions, decide }) {
  return html`
    <td><select aria-label=${`Book ${name} to`} value=${decision.use} onChange=${(e) => decide(name, { use: e.currentTarget.value })}>
      <option value=${CREATE}>Create a new account “${name}”</option>
      ${accountOptions}
    </select></td>
    <td>${decision.use === CREATE && html`
      <select aria-label=${`Type of the new account ${name}`} value=${decision.type} onChange=${(e) => decide(name, { type: e.currentTarget.value })}>
        ${ACCOUNT_TYPES.map((t) => html`<option value=${t.value}>${t.label}</option>`)}
      </select>`}</td>`;
}

export function ImportPreview({ preview, fileName, onImport, onChangeColumns, onStatementAccounts, checking }) {
  const accounts = preview.bkp_accounts;
  const segments = useSegments();
  const statements = preview.statements || [];
  const [decisions, setDecisions] = useState(() => firstDecisions(preview));
  // Per row: the category chosen ('' = as the file names it) and the Segment.
  const [rows, setRows] = useState(() => preview.rows.map((r) => ({
    category: r.suggested_account_id ? String(r.suggested_account_id) : '',
    property: r.property || r.suggested_property || '',
  })));
  const [included, setIncluded] = useState(() => firstIncluded(preview));
  // The rows are marked afresh when a statement's account changes.
  useEffect(() => setIncluded(firstIncluded(preview)), [preview]);
  const accountOptions = useMemo(() => accounts.map((a) => html`<option value=${String(a.id)}>${a.code} · ${a.name}</option>`), [accounts]);
  const { summary } = preview;
  const statementNames = new Set(statements.map((s) => s.split));
  const categories = preview.qb_names.filter((name) => !statementNames.has(name));
  const count = included.filter(Boolean).length;
  const marked = summary.duplicates + summary.possible_duplicates;

  const decide = (name, change) => setDecisions((d) => ({ ...d, [name]: { ...d[name], ...change } }));
  const setRow = (i, change) => setRows((list) => list.map((r, k) => (k === i ? { ...r, ...change } : r)));
  const include = (i, on) => setIncluded((list) => list.map((v, k) => (k === i ? on : v)));
  const includeMarked = (on) => setIncluded(preview.rows.map((r, i) => (r.duplicate ? on : included[i])));

  function chooseStatementAccount(name, use) {
    const next = { ...decisions, [name]: { ...decisions[name], use } };
    setDecisions(next);
    const chosen = {};
    for (const s of statements) chosen[s.split] = next[s.split].use === CREATE ? null : Number(next[s.split].use);
    onStatementAccounts(chosen);
  }

  function submit(event) {
    event.preventDefault();
    const sent = preview.rows.map((r, i) => {
      const row = { ...r, property: rows[i].property };
      if (rows[i].category) row.category_account_id = Number(rows[i].category);
      if (!included[i]) row.skip = true;
      else if (r.duplicate) row._approved_fp = r.duplicate_fp;
      return row;
    });
    const remembered = statements.filter((s) => s.key).map((s) => ({ split: s.split, key: s.key }));
    onImport(sent, mappingOf(decisions), remembered);
  }

  return html`
    <form onSubmit=${submit}>
      <section class="card" aria-labelledby="summary-title">
        <h2 id="summary-title">${fileName}</h2>
        <p role="status" class="import-summary">${summary.total} rows: ${summary.checks} money out, ${summary.deposits} money in.${preview.suggested_count ? ` ${preview.suggested_count} categories suggested from earlier entries.` : ''}${preview.mapping_name ? ` Read with the layout “${preview.mapping_name}”.` : ''}</p>
        ${marked > 0 && html`
          <p class="card-note import-duplicates">${summary.duplicates > 0 ? `${plural(summary.duplicates, 'row was', 'rows were')} imported before. ` : ''}${summary.possible_duplicates > 0 ? `${plural(summary.possible_duplicates, 'row looks', 'rows look')} like ${summary.possible_duplicates === 1 ? 'an entry' : 'entries'} already imported. ` : ''}They are left out unless you tick them.</p>`}
        ${(summary.skipped_other_type > 0 || summary.skipped_uncleared > 0 || summary.skipped_split > 0) && html`
          <p class="card-note">Left out: ${summary.skipped_other_type} of other types, ${summary.skipped_uncleared} not yet cleared by the bank, ${summary.skipped_split} split over several categories.</p>`}
        ${summary.date_ambiguous && html`<p class="card-note">The dates could be read either way; they were read month before day. Choose the order on the first screen if that is wrong.</p>`}
        ${summary.bad_rows.length > 0 && html`
          <details><summary>${summary.bad_rows.length} lines could not be read</summary>
            <ul>${summary.bad_rows.map((b) => html`<li>line ${b.line}: ${b.reason}</li>`)}</ul></details>`}
        ${summary.possible_deposits.length > 0 && html`
          <div class="card-note"><p>Money in that may be a security deposit rather than income:</p>
            <ul>${summary.possible_deposits.map((d) => html`<li>${d}</li>`)}</ul></div>`}
        ${summary.source_format === 'mapped' && html`<button type="button" class="btn btn-small" onClick=${onChangeColumns}>Change the columns</button>`}
      </section>

      <section class="card" aria-labelledby="names-title">
        <h2 id="names-title">Accounts named in the file</h2>
        ${statements.length > 0 && html`
          <table class="data-table" aria-label="The file's own accounts">
            <thead><tr><th scope="col">Account in the file</th><th scope="col">Currency</th><th scope="col" class="num">Rows</th><th scope="col">Import into</th><th scope="col">Type of a new account</th></tr></thead>
            <tbody>
              ${statements.map((s) => html`
                <tr key=${s.split}>
                  <th scope="row">${s.split}${decisions[s.split].use !== CREATE && preview.suggestions[s.split].remembered && String(preview.suggestions[s.split].matched_id) === decisions[s.split].use
                    ? html`<span class="badge">as last time</span>` : ''}</th>
                  <td>${s.currency || '—'}</td>
                  <td class="num">${s.rows}</td>
                  <${DecisionCells} name=${s.split} decision=${decisions[s.split]} accountOptions=${accountOptions}
                                    decide=${(name, change) => (change.use === undefined ? decide(name, change) : chooseStatementAccount(name, change.use))} />
                </tr>`)}
            </tbody>
          </table>`}
        ${categories.length > 0 && html`
          <table class="data-table" aria-label="Categories named in the file" style=${statements.length ? "margin-top: 1rem;" : ""}>
            <thead><tr><th scope="col">In the file</th><th scope="col">Book to</th><th scope="col">Type of a new account</th></tr></thead>
            <tbody>
              ${categories.map((name) => html`
                <tr key=${name}>
                  <th scope="row">${name}</th>
                  <${DecisionCells} name=${name} decision=${decisions[name]} accountOptions=${accountOptions} decide=${decide} />
                </tr>`)}
            </tbody>
          </table>`}
      </section>

      <section class="card" aria-labelledby="rows-title">
        <h2 id="rows-title">Rows</h2>
        ${checking && html`<${Progress} label="Checking the rows against the account chosen…" />`}
        ${marked > 0 && html`
          <div class="toolbar">
            <button type="button" class="btn btn-small" onClick=${() => includeMarked(true)}>Include every marked row</button>
            <button type="button" class="btn btn-small" onClick=${() => includeMarked(false)}>Leave every marked row out</button>
          </div>`}
        <div class="table-wrap">
          <table class="data-table" aria-label="Rows to import">
            <thead><tr><th scope="col">Import</th><th scope="col">Date</th><th scope="col">Description</th><th scope="col" class="num">Amount</th><th scope="col">Category</th><th scope="col">Segment</th></tr></thead>
            <tbody>
              ${preview.rows.slice(0, ROWS_SHOWN).map((r, i) => html`
                <tr key=${i}>
                  <td><input type="checkbox" aria-label=${`Import row ${i + 1}`} checked=${included[i]} onChange=${(e) => include(i, e.currentTarget.checked)} /></td>
                  <td>${formatDate(r.date) || r.date}</td>
                  <td>${r.name || r.memo}${r.num ? html` <span class="hint">#${r.num}</span>` : ''}${r.duplicate ? html`<span class=${`badge ${r.duplicate === 'certain' ? 'badge-warn' : ''}`}>${MARKS[r.duplicate]}</span>` : ''}</td>
                  <td class="num">${formatMoney(signed(r))}</td>
                  <td><select aria-label=${`Category of row ${i + 1}`} value=${rows[i].category} onChange=${(e) => setRow(i, { category: e.currentTarget.value })}>
                    <option value="">As in the file: ${r.account}</option>
                    ${accountOptions}
                  </select></td>
                  <td><select aria-label=${`Segment of row ${i + 1}`} value=${rows[i].property} onChange=${(e) => setRow(i, { property: e.currentTarget.value })}>
                    ${segmentOptions(segments, rows[i].property).map((o) => html`<option value=${o.value}>${o.label}</option>`)}
                  </select></td>
                </tr>`)}
            </tbody>
          </table>
        </div>
        ${preview.rows.length > ROWS_SHOWN && html`<p class="hint">The first ${ROWS_SHOWN} of ${preview.rows.length} rows are shown; all of them are imported except the marked rows left out.</p>`}
        <div class="form-actions"><button type="submit" class="btn btn-primary" disabled=${checking}>Import ${plural(count, 'row', 'rows')}</button></div>
      </section>
    </form>`;
}

export function ImportResult({ result, onApprove, onAnother }) {
  const [approved, setApproved] = useState(() => new Set());
  const toggle = (i) => setApproved((s) => { const n = new Set(s); if (n.has(i)) n.delete(i); else n.add(i); return n; });
  const review = result.heuristic_duplicates;
  return html`
    <section class="card" aria-labelledby="result-title">
      <h2 id="result-title">Import finished</h2>
      <p role="status" class="import-result">${result.imported} imported, ${result.left_out ? `${result.left_out} left out, ` : ''}${result.skipped_duplicates + review.length} duplicates, ${result.errors.length} errors.</p>
      ${result.warnings.map((w) => html`<p class="card-note">${w}</p>`)}
      ${result.duplicate_details.length > 0 && html`
        <details><summary>${result.skipped_duplicates} rows were imported before and were left out</summary>
          <ul>${result.duplicate_details.map((d) => html`<li>${d}</li>`)}</ul></details>`}
      ${review.length > 0 && html`
        <fieldset>
          <legend>These rows look like entries already imported. They were left out; tick the ones that are new movements.</legend>
          ${review.map((row, i) => html`
            <div class="field field-check" key=${i}>
              <input type="checkbox" id=${`dup-${i}`} checked=${approved.has(i)} onChange=${() => toggle(i)} />
              <label for=${`dup-${i}`}>${result.heuristic_labels[i]}</label>
            </div>`)}
          <button type="button" class="btn" disabled=${approved.size === 0}
                  onClick=${() => onApprove(review.filter((_, i) => approved.has(i)))}>Import the ticked rows</button>
        </fieldset>`}
      ${result.errors.length > 0 && html`<ul class="error">${result.errors.map((e) => html`<li>${e}</li>`)}</ul>`}
      <div class="form-actions">
        <a class="btn btn-primary" href=${href('/journal')}>See the entries in the journal</a>
        <button type="button" class="btn" onClick=${onAnother}>Import another file</button>
      </div>
    </section>`;
}
