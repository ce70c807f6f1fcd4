// Receipts attached to a record: a paper-clip button showing how many there
// are, and a dialog to add files (dropped on it or chosen), see images as
// thumbnails and larger, open any file, and remove one after asking.
// A screen asks for the counts of all its rows at once (useAttachmentCounts).
import { useCallback, useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { Modal } from './modal.js';
import { ConfirmDialog } from './confirm-dialog.js';
import { Progress } from './progress.js';

const ACCEPT = '.pdf,.jpg,.jpeg,.png,.gif,.webp,.heic,.txt,.csv';

const fileUrl = (attachment) => `/api/attachments/${attachment.id}/file`;
const isImage = (attachment) => attachment.mime.startsWith('image/') && attachment.mime !== 'image/heic';

function sizeText(bytes) {
  if (bytes >= 1048576) return `${(bytes / 1048576).toFixed(1)} MB`;
  if (bytes >= 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${bytes} bytes`;
}

// { counts, refresh }: entity id (as text) -> number of files, for `ids`.
export function useAttachmentCounts(entityType, ids) {
  const key = ids.join(',');
  const [counts, setCounts] = useState({});
  const refresh = useCallback(() => {
    if (!key) {
      setCounts({});
      return;
    }
    api.get('/api/attachments', { query: { entity_type: entityType, ids: key }, silent: true })
      .then((answer) => setCounts(answer.counts || {}))
      .catch(() => {});
  }, [entityType, key]);
  useEffect(refresh, [refresh]);
  return { counts, refresh };
}

// A table column with each row's paper clip; `labelOf(row)` names the row.
export function receiptsColumn(entityType, { counts, refresh }, labelOf) {
  return {
    key: 'receipts', label: 'Receipts', sortValue: (row) => counts[row.id] || 0,
    render: (row) => html`<${PaperClip} entityType=${entityType} entityId=${row.id} count=${counts[row.id] || 0}
                                        label=${labelOf(row)} onChanged=${refresh} />`,
  };
}

export function PaperClip({ entityType, entityId, count = 0, label = 'this entry', onChanged }) {
  const [open, setOpen] = useState(false);
  const name = count ? `Receipts for ${label}: ${count}` : `Attach a receipt to ${label}`;
  // Inside a table row, keys and clicks here are not the row's.
  const own = (event) => event.stopPropagation();
  return html`
    <span class="paper-clip-cell" onClick=${own} onKeyDown=${own}>
      <button type="button" class="btn btn-quiet paper-clip" aria-label=${name} title=${name} onClick=${() => setOpen(true)}>
        <svg aria-hidden="true" class="clip-icon" viewBox="0 0 24 24" width="16" height="16"><path d="M16.5 6.5v10a4.5 4.5 0 0 1-9 0V5a3 3 0 0 1 6 0v10.5a1.5 1.5 0 0 1-3 0V6.5" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round"/></svg>${count > 0 && html`<span class="badge">${count}</span>`}
      </button>
      <${Modal} open=${open} title=${`Receipts for ${label}`} wide onClose=${() => setOpen(false)}>
        <${Attachments} entityType=${entityType} entityId=${entityId} onChanged=${onChanged} />
      <//>
    </span>`;
}

function Attachments({ entityType, entityId, onChanged }) {
  const [files, setFiles] = useState(null);
  const [sending, setSending] = useState('');
  const [error, setError] = useState('');
  const [viewing, setViewing] = useState(null);
  const [removing, setRemoving] = useState(null);
  const [over, setOver] = useState(false);

  const load = useCallback(() => {
    api.get('/api/attachments', { query: { entity_type: entityType, entity_id: entityId }, silent: true })
      .then((answer) => setFiles(answer.attachments))
      .catch((err) => setError(err.message));
  }, [entityType, entityId]);
  useEffect(load, [load]);

  async function send(list) {
    setError('');
    for (const file of list) {
      setSending(`Storing ${file.name}…`);
      const form = new FormData();
      form.append('entity_type', entityType);
      form.append('entity_id', String(entityId));
      form.append('file', file, file.name);
      try {
        await api.upload('/api/attachments', form, { silent: true });
      } catch (err) {
        setError(`${file.name}: ${err.message}`);
      }
    }
    setSending('');
    load();
    if (onChanged) onChanged();
  }

  async function remove() {
    await api.del(`/api/attachments/${removing.id}`, { silent: true });
    setRemoving(null);
    if (viewing && viewing.id === removing.id) setViewing(null);
    load();
    if (onChanged) onChanged();
  }

  function dropped(event) {
    event.preventDefault();
    setOver(false);
    if (event.dataTransfer && event.dataTransfer.files.length) send([...event.dataTransfer.files]);
  }

  return html`
    <div class=${`drop-zone ${over ? 'drop-over' : ''}`} onDragOver=${(e) => { e.preventDefault(); setOver(true); }}
         onDragLeave=${() => setOver(false)} onDrop=${dropped}>
      <p>Drop photos or PDFs here, or
        <label class="btn btn-small">Choose files
          <input type="file" class="sr-only" multiple accept=${ACCEPT}
                 onChange=${(e) => { send([...e.target.files]); e.target.value = ''; }} />
        </label>
      </p>
      <p class="hint">PDF, photos (JPEG, PNG, GIF, WebP, HEIC), text or CSV, up to 10 MB each. They are stored encrypted beside the books.</p>
    </div>
    ${sending && html`<${Progress} label=${sending} />`}
    ${error && html`<p class="field-error" role="alert">${error}</p>`}
    ${files === null ? html`<${Progress} label="Loading receipts…" />` : files.length === 0
      ? html`<p class="hint">No receipts yet.</p>`
      : html`
        <ul class="attachment-list" aria-label="Attached files">
          ${files.map((file) => html`
            <li key=${file.id}>
              ${isImage(file)
                ? html`<button type="button" class="thumb" aria-label=${`View ${file.filename}`} onClick=${() => setViewing(file)}>
                         <img src=${fileUrl(file)} alt=${file.filename} loading="lazy" /></button>`
                : html`<span class="thumb thumb-file" aria-hidden="true">${file.mime === 'application/pdf' ? 'PDF' : 'TXT'}</span>`}
              <span class="attachment-name">${file.filename}<span class="hint"> · ${sizeText(file.bytes)}</span></span>
              <a class="btn btn-small" href=${fileUrl(file)} target="_blank" rel="noopener">Open</a>
              <button type="button" class="btn btn-small btn-danger" onClick=${() => setRemoving(file)}>Remove</button>
            </li>`)}
        </ul>`}
    ${viewing && html`
      <figure class="attachment-view">
        <img src=${fileUrl(viewing)} alt=${viewing.filename} />
        <figcaption>${viewing.filename} <button type="button" class="btn btn-small" onClick=${() => setViewing(null)}>Close view</button></figcaption>
      </figure>`}
    <${ConfirmDialog} open=${removing !== null} title="Remove this receipt?" confirmLabel="Remove" danger
                      onConfirm=${remove} onClose=${() => setRemoving(null)}>
      <p>${removing && removing.filename} is removed from the books and its file deleted. A backup made before keeps it.</p>
    <//>`;
}
