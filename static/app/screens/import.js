// Import: a bank or bookkeeping file is dropped (or picked), read on the
// server into a preview, checked and adjusted here, then imported. A CSV
// file of an unknown layout first goes through the column-mapping step.
import { useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api, ApiError, NOT_ANSWERING } from '../api.js';
import { reloadAccounts } from '../accounts.js';
import { Progress } from '../components/progress.js';
import { ScreenHeader } from '../components/screen-header.js';
import { SelectField } from '../components/field.js';
import { ImportMapping } from './import-mapping.js';
import { ImportPreview, ImportResult } from './import-preview.js';

const QIF_ORDERS = [
  { value: 'auto', label: 'Decide from the dates' },
  { value: 'mdy', label: 'Month before day (03/14/2024)' },
  { value: 'dmy', label: 'Day before month (14/03/2024)' },
];

// The parse request is a form upload, which the JSON client does not send.
async function parseFile(file, fields) {
  const form = new FormData();
  for (const [key, value] of Object.entries(fields)) form.append(key, value);
  form.append('file', file, file.name);
  let res;
  try {
    res = await fetch('/api/import/parse', { method: 'POST', body: form, credentials: 'same-origin', redirect: 'manual', headers: { Accept: 'application/json' } });
  } catch {
    throw new ApiError(0, NOT_ANSWERING);
  }
  if (res.type === 'opaqueredirect') throw new ApiError(409, 'The company is locked. Open it again, then import the file.');
  const data = await res.json().catch(() => null);
  if (!res.ok) throw new ApiError(res.status, (data && data.error) || `The file could not be read (status ${res.status}).`, data);
  return data;
}

export function Import() {
  // step: choose | reading | mapping | preview | importing | done
  const [state, setState] = useState({ step: 'choose' });
  const [error, setError] = useState('');
  const [dateOrder, setDateOrder] = useState('auto');

  async function read(file, fields = {}) {
    setError('');
    setState((s) => ({ ...s, step: 'reading', file }));
    try {
      const answer = await parseFile(file, { date_format: dateOrder, ...fields });
      if (answer.needs_mapping) setState({ step: 'mapping', file, layout: answer });
      else setState({ step: 'preview', file, fields, preview: answer });
    } catch (err) {
      setError(err.message);
      setState((s) => ({ ...s, step: s.layout ? 'mapping' : 'choose' }));
    }
  }

  // The same file read again with the accounts chosen for its statements,
  // so that the rows are marked against those accounts.
  // Only the answer to the latest choice counts.
  const rechecks = useRef(0);
  async function recheck(chosen) {
    const asked = ++rechecks.current;
    setError('');
    setState((s) => ({ ...s, checking: true }));
    try {
      const answer = await parseFile(state.file, { date_format: dateOrder, ...state.fields, statement_accounts: JSON.stringify(chosen) });
      if (asked === rechecks.current) setState((s) => ({ ...s, checking: false, preview: answer }));
    } catch (err) {
      if (asked !== rechecks.current) return;
      setError(err.message);
      setState((s) => ({ ...s, checking: false }));
    }
  }

  async function execute(rows, mapping, statements = []) {
    setError('');
    setState((s) => ({ ...s, step: 'importing' }));
    try {
      const result = await api.post('/api/import/execute', { rows, mapping, statements }, { silent: true });
      reloadAccounts();
      setState((s) => ({ ...s, step: 'done', result, mapping }));
    } catch (err) {
      setError(err.message);
      setState((s) => ({ ...s, step: s.result ? 'done' : 'preview' }));
    }
  }

  const restart = () => { setError(''); setState({ step: 'choose' }); };
  const { step } = state;
  return html`
    <${ScreenHeader} title="Import" actions=${step !== 'choose' && html`<button type="button" class="btn" onClick=${restart}>Start again</button>`} />
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${step === 'choose' && html`
      <section class="card">
        <p class="card-note">Bank and card downloads (OFX, QFX, QBO, QIF, CSV) and QuickBooks register exports (CSV or spreadsheet). Nothing is written until you press Import.</p>
        <${DropZone} onFile=${(file) => read(file)} />
        <div class="toolbar">
          <${SelectField} label="Dates in a QIF file" value=${dateOrder} onChange=${setDateOrder} options=${QIF_ORDERS} />
        </div>
      </section>`}
    ${step === 'reading' && html`<${Progress} label=${`Reading ${state.file.name}…`} />`}
    ${step === 'mapping' && html`
      <${ImportMapping} layout=${state.layout} fileName=${state.file.name}
                        onRead=${(map) => read(state.file, { column_map: JSON.stringify(map) })} />`}
    ${step === 'preview' && html`
      <${ImportPreview} preview=${state.preview} fileName=${state.file.name} onImport=${execute} checking=${!!state.checking}
                        onStatementAccounts=${recheck} onChangeColumns=${() => read(state.file, { columns: '1' })} />`}
    ${step === 'importing' && html`<${Progress} label="Importing… the books are backed up first" />`}
    ${step === 'done' && html`
      <${ImportResult} result=${state.result} onApprove=${(rows) => execute(rows, state.mapping)} onAnother=${restart} />`}`;
}

function DropZone({ onFile }) {
  const [over, setOver] = useState(false);
  const take = (files) => { if (files && files.length) onFile(files[0]); };
  return html`
    <div class=${`drop-zone ${over ? 'drop-zone-over' : ''}`} data-testid="drop-zone"
         style="border: 2px dashed var(--line); border-radius: var(--radius); padding: 2rem; text-align: center; margin-bottom: 1rem; ${over ? 'background: #eef2ee;' : ''}"
         onDragOver=${(e) => { e.preventDefault(); setOver(true); }}
         onDragLeave=${() => setOver(false)}
         onDrop=${(e) => { e.preventDefault(); setOver(false); take(e.dataTransfer.files); }}>
      <p>Drop a file here, or</p>
      <label class="btn btn-primary">
        Choose a file…
        <input type="file" class="sr-only" accept=".csv,.qif,.ofx,.qfx,.qbo,.xlsx,.xlsm"
               onChange=${(e) => { take(e.currentTarget.files); e.currentTarget.value = ''; }} />
      </label>
    </div>`;
}
