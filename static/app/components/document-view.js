// The screen of one document (invoice, bill, vendor credit): a draft opens
// in its editor, a posted one shows what `Posted` renders; the header carries
// the status and the actions the document allows. Also the pieces such
// screens share: a money figure and the Delete draft button.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { formatMoney } from '../money.js';
import { notify } from '../notices.js';
import { href, navigate } from '../router.js';
import { useFetch } from '../use-fetch.js';
import { PaperClip, useAttachmentCounts } from './attachments.js';
import { ConfirmDialog } from './confirm-dialog.js';
import { DOCUMENT_STATUS_WORDS } from './document-list.js';
import { Progress } from './progress.js';
import { ScreenHeader } from './screen-header.js';

export function Figure({ label, value }) {
  return html`<div class="figure"><span class="figure-label">${label}</span><span class="figure-value" data-figure=${label.toLowerCase()}>${formatMoney(value)}</span></div>`;
}

// `path` is the document's API route, `list` the screen of all of them.
export function DeleteDraft({ path, list, noun, title = 'Delete this draft?' }) {
  const [open, setOpen] = useState(false);
  async function remove() {
    await api.del(path, { silent: true });
    notify(`Draft ${noun} deleted.`, 'info');
    navigate(list);
  }
  return html`
    <button type="button" class="btn btn-danger-quiet" onClick=${() => setOpen(true)}>Delete draft</button>
    <${ConfirmDialog} open=${open} title=${title} confirmLabel="Delete draft" danger working="Deleting…"
                      onConfirm=${remove} onClose=${() => setOpen(false)}>
      <p>The draft was never posted; nothing in the ledger changes.</p>
    <//>`;
}

// The rows every posted document's facts end with: its Segment, memo and
// the ledger entry it posted (searched in the journal by `reference`).
export function EntryRows({ document: doc, reference }) {
  return html`
    ${doc.property_tag && html`<tr><th scope="row">Segment</th><td>${doc.property_tag}</td></tr>`}
    ${doc.memo && html`<tr><th scope="row">Memo</th><td>${doc.memo}</td></tr>`}
    <tr><th scope="row">Ledger entry</th><td><a href=${href('/journal', { search: reference })}>#${doc.txn_id}</a>${doc.void_txn_id && html`, reversed by #${doc.void_txn_id}`}</td></tr>`;
}

// The expense lines of a posted bill or vendor credit.
export function ExpenseLinesTable({ lines }) {
  return html`
    <table class="data-table">
      <caption>Expense lines</caption>
      <thead><tr><th>Description</th><th>Account</th><th class="num">Amount</th></tr></thead>
      <tbody>
        ${lines.map((l) => html`<tr key=${l.id}><td>${l.description}</td><td>${l.account_code} · ${l.account_name}</td><td class="num">${formatMoney(l.amount)}</td></tr>`)}
      </tbody>
    </table>`;
}

export function StatusBadge({ status }) {
  return html`<span class=${`badge ${status === 'overdue' ? 'badge-warn' : ''}`} data-status=${status}>${DOCUMENT_STATUS_WORDS[status] || status}</span>`;
}

// A stored document's receipts, counted for its paper clip.
function DocumentReceipts({ entityType, id, label }) {
  const receipts = useAttachmentCounts(entityType, [id]);
  return html`<${PaperClip} entityType=${entityType} entityId=${id} count=${receipts.counts[id] || 0} label=${label} onChanged=${receipts.refresh} />`;
}

// `api` and `screen` are the kind's routes ('/api/bills', '/bills'); `title(doc)`
// names a stored document, `newTitle` a new one; `actions(doc, reload)` the
// header buttons; `Editor` gets { document, onSaved } and `Posted` { document, onChanged };
// `receipts` is the kind under which files are attached to it, when they can
// be; `editable(doc)` says whether a stored document opens in its editor (a draft).
const isDraft = (doc) => doc.status === 'draft';

export function DocumentView({ params, api: apiPath, screen, noun, newTitle, title, actions, Editor, Posted, receipts = null, editable = isDraft }) {
  const isNew = params.id === 'new';
  const { data: doc, loading, error, version, reload } = useFetch(isNew ? null : `${apiPath}/${params.id}`);
  const saved = (id) => (String(id) === params.id ? reload() : navigate(`${screen}/${id}`));
  return html`
    <${ScreenHeader} title=${isNew ? newTitle : doc ? title(doc) : noun.charAt(0).toUpperCase() + noun.slice(1)}
                     actions=${doc && html`<${StatusBadge} status=${doc.derived_status ?? doc.status} />${actions(doc, reload)}
                       ${receipts && html`<${DocumentReceipts} entityType=${receipts} id=${doc.id} label=${`this ${noun}`} />`}`} />
    ${loading && html`<${Progress} label=${`Loading the ${noun}…`} />`}
    ${error && html`<p class="error" role="alert">${error}</p>`}
    ${(isNew || (doc && editable(doc))) && html`<section class="card"><${Editor} key=${version} document=${doc} onSaved=${saved} /></section>`}
    ${doc && !editable(doc) && html`<${Posted} document=${doc} onChanged=${reload} />`}`;
}
