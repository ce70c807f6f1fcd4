// A whole journal entry in a dialog: a new one, or one from the list to
// change or delete. Save stays disabled until the lines balance. When only
// the Segment changed, the Segment alone is sent, which the server also
// allows on entries that a reconciliation or a document holds.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { dateProblem, isIsoDate, proposedDate } from '../dates.js';
import { useUnsaved } from '../unsaved.js';
import { useAccounts } from '../accounts.js';
import { useStore } from '../store.js';
import { company } from '../company.js';
import { notify } from '../notices.js';
import { Form } from './form.js';
import { TextField } from './field.js';
import { DateField } from './date-input.js';
import { Modal } from './modal.js';
import { SegmentField } from './segments.js';
import { EntryLines, blankLine, linesBody, linesFromEntry, linesProblem } from './entry-lines.js';

function fieldsOf(entry) {
  return {
    date: entry ? entry.date : proposedDate(),
    description: entry ? entry.description : '',
    reference: entry ? entry.reference : '',
    notes: entry ? entry.notes : '',
    property_tag: entry ? entry.property_tag : '',
  };
}

const sameLines = (a, b) => JSON.stringify(a) === JSON.stringify(b);

export function EntryDialog({ open, entry, onClose, onSaved }) {
  return html`
    <${Modal} open=${open} wide title=${entry ? 'Change the entry' : 'New journal entry'} onClose=${onClose}>
      <${EntryForm} entry=${entry} onClose=${onClose} onSaved=${onSaved} />
    <//>`;
}

function EntryForm({ entry, onClose, onSaved }) {
  const { list: accounts } = useAccounts();
  const { segment_required: segmentRequired } = useStore(company);
  const [fields, setFields] = useState(() => fieldsOf(entry));
  const [lines, setLines] = useState(() => (entry ? linesFromEntry(entry) : [blankLine(), blankLine()]));
  const [asking, setAsking] = useState(false);
  const [deleteError, setDeleteError] = useState('');
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));
  const [start] = useState(() => JSON.stringify([fields, linesBody(lines)]));
  const problem = (isIsoDate(fields.date) ? '' : dateProblem(fields.date) || 'Enter the date.') || linesProblem(lines);
  useUnsaved(JSON.stringify([fields, linesBody(lines)]) !== start);

  async function save() {
    const body = { ...fields, lines: linesBody(lines) };
    if (entry) {
      const before = fieldsOf(entry);
      const onlySegment = ['date', 'description', 'reference', 'notes'].every((k) => before[k] === fields[k])
        && sameLines(linesBody(linesFromEntry(entry)), body.lines);
      if (onlySegment) {
        if (before.property_tag !== fields.property_tag) {
          const answer = await api.patch(`/api/transactions/${entry.id}/segment`, { property_tag: fields.property_tag }, { silent: true });
          notify(answer.document ? `Segment changed, on ${answer.document} too.` : 'Segment changed.', 'info');
        }
      } else {
        await api.put(`/api/transactions/${entry.id}`, body, { silent: true });
        notify('Entry saved.', 'info');
      }
    } else {
      await api.post('/api/transactions', body, { silent: true });
      notify('Entry saved.', 'info');
    }
    onSaved();
  }

  async function remove() {
    setDeleteError('');
    try {
      await api.del(`/api/transactions/${entry.id}`, { silent: true });
      notify('Entry deleted.', 'info');
      onSaved();
    } catch (err) {
      setAsking(false);
      setDeleteError(err.message);
    }
  }

  const deleteActions = entry && html`
    <span class="toolbar-actions">
      ${asking
        ? html`<span class="muted">Delete this entry?</span>
               <button type="button" class="btn btn-danger" onClick=${remove}>Delete</button>
               <button type="button" class="btn" onClick=${() => setAsking(false)}>Keep it</button>`
        : html`<button type="button" class="btn btn-danger-quiet" onClick=${() => setAsking(true)}>Delete entry</button>`}
    </span>`;

  return html`
    <${Form} class="form-wide" onSubmit=${save} onCancel=${onClose} submitLabel="Save entry" disabled=${!!problem} actions=${deleteActions}>
      <div class="form-grid">
        <${DateField} label="Date" value=${fields.date} onChange=${set('date')} required />
        <${TextField} label="Reference" value=${fields.reference} onChange=${set('reference')} hint="A check or document number." />
        <${SegmentField} value=${fields.property_tag} onChange=${set('property_tag')} required=${!!segmentRequired} />
        <div class="span-all"><${TextField} label="Description" value=${fields.description} onChange=${set('description')} /></div>
      </div>
      <${EntryLines} lines=${lines} onChange=${setLines} accounts=${accounts} />
      <${TextField} label="Notes" value=${fields.notes} onChange=${set('notes')} />
      ${problem && html`<p class="hint" id="entry-problem">${problem}</p>`}
      ${deleteError && html`<p class="error" role="alert">${deleteError}</p>`}
    <//>`;
}
