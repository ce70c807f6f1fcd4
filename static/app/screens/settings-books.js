// The closing date, which freezes every entry on or before it, and the log
// of every change made to the books.
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatDate } from '../dates.js';
import { notify } from '../notices.js';
import { DateField } from '../components/date-input.js';
import { TextField } from '../components/field.js';
import { Form } from '../components/form.js';
import { Progress } from '../components/progress.js';
import { AuditLogViewer } from '../components/audit-log-viewer.js';

export function SettingsBooks() {
  const [version, setVersion] = useState(0);
  return html`
    <${BookClose} onChanged=${() => setVersion((v) => v + 1)} />
    <${AuditLog} version=${version} />`;
}

function BookClose({ onChanged }) {
  const [state, setState] = useState(null);
  const [fields, setFields] = useState({ closed_through: '', note: '' });
  const [error, setError] = useState('');
  const [reopening, setReopening] = useState(false);

  const load = () => api.get('/api/book-close', { silent: true })
    .then((s) => { setState(s); setFields({ closed_through: s.closed_through || '', note: s.note || '' }); })
    .catch((err) => setError(err.message));
  useEffect(() => { load(); }, []);

  async function save(closedThrough, note) {
    await api.post('/api/book-close', { closed_through: closedThrough, note }, { silent: true });
    notify(closedThrough ? `Books closed through ${formatDate(closedThrough)}.` : 'Books reopened.', 'info');
    await load();
    onChanged();
  }

  async function reopen() {
    setReopening(true);
    setError('');
    try {
      await save('', fields.note);
    } catch (err) {
      setError(err.message);
    } finally {
      setReopening(false);
    }
  }

  if (!state) return html`<section class="card">${error ? html`<p class="error" role="alert">${error}</p>` : html`<${Progress} label="Loading the closing date…" />`}</section>`;
  const closed = !!state.closed_through;
  return html`
    <section class="card" aria-labelledby="close-title">
      <h2 id="close-title">Closing date</h2>
      <p class="status-line">
        <span class=${`status-dot ${closed ? 'is-closed' : ''}`} aria-hidden="true"></span>
        ${closed ? html`<span>The books are closed through <strong>${formatDate(state.closed_through)}</strong>${state.note ? ` — ${state.note}` : ''}.</span>`
                 : html`<span>The books are open: entries of any date can be added, changed and deleted.</span>`}
      </p>
      <p class="card-note">Close the books once a period is filed: entries dated on or before the closing date can then no longer be added, changed or deleted, by hand or by any document.</p>
      <${Form} onSubmit=${() => save(fields.closed_through.trim(), fields.note)} submitLabel=${closed ? 'Move the closing date' : 'Close the books'}
               actions=${closed && html`<button type="button" class="btn" disabled=${reopening} onClick=${reopen}>${reopening ? 'Reopening…' : 'Reopen the books'}</button>`}>
        <div class="form-grid">
          <${DateField} label="Closed through" value=${fields.closed_through} required
                        onChange=${(v) => setFields((f) => ({ ...f, closed_through: v }))} />
          <div class="span-2"><${TextField} label="Note" value=${fields.note} placeholder="e.g. 2025 return filed"
                                            onChange=${(v) => setFields((f) => ({ ...f, note: v }))} /></div>
        </div>
      <//>
      ${error && html`<p class="error" role="alert">${error}</p>`}
    </section>`;
}

function AuditLog({ version }) {
  return html`
    <section class="card" aria-labelledby="audit-title">
      <h2 id="audit-title">Changes to the books</h2>
      <p class="card-note">Newest first. Enter or a click shows what changed, before and after.</p>
      <${AuditLogViewer} key=${version} />
    </section>`;
}
