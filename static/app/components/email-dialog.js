// E-mailing a document through the company's mail server: the recipients,
// the subject, a personal note, and a preview of the message as it will go
// out. `path` serves the preview (GET) and the send (POST); `extra` adds
// fields both need (a statement's as-of date).
import { useEffect, useState } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { notify } from '../notices.js';
import { Form } from './form.js';
import { Field, TextField } from './field.js';
import { Modal } from './modal.js';

export function EmailButton({ path, extra = {}, title, disabled = false }) {
  const [open, setOpen] = useState(false);
  return html`
    <button type="button" class="btn" disabled=${disabled} onClick=${() => setOpen(true)}>E-mail</button>
    <${Modal} open=${open} title=${title} wide onClose=${() => setOpen(false)}>
      ${open && html`<${EmailForm} path=${path} extra=${extra} onDone=${() => setOpen(false)} />`}
    <//>`;
}

function EmailForm({ path, extra, onDone }) {
  const [fields, setFields] = useState({ to: '', subject: '', message: '' });
  const [preview, setPreview] = useState(null);
  const [error, setError] = useState('');
  const set = (key) => (value) => setFields((f) => ({ ...f, [key]: value }));

  useEffect(() => {
    let live = true;
    api.get(path, { query: { ...extra, message: fields.message }, silent: true })
      .then((p) => {
        if (!live) return;
        setPreview(p);
        setError('');
        // the customer's address and the default subject only fill what is still empty
        setFields((f) => ({ ...f, to: f.to || p.to, subject: f.subject || p.subject }));
      })
      .catch((err) => live && setError(err.message));
    return () => { live = false; };
  }, [path, fields.message]);

  async function send() {
    const answer = await api.post(path, { ...extra, ...fields }, { silent: true });
    notify(`Sent to ${answer.to.join(', ')}.`, 'info');
    onDone();
  }

  return html`
    <${Form} onSubmit=${send} submitLabel="Send" busyLabel="Sending…" onCancel=${onDone}>
      <${TextField} label="To" value=${fields.to} onChange=${set('to')} hint="Several addresses: separate them with commas." />
      <${TextField} label="Subject" value=${fields.subject} onChange=${set('subject')} />
      <${Field} label="Note" hint="Opens the message, above the document.">
        ${(control) => html`<textarea ...${control} rows="3" value=${fields.message}
                                     onInput=${(e) => set('message')(e.currentTarget.value)}></textarea>`}
      <//>
      ${error && html`<p class="error" role="alert">${error}</p>`}
      <section aria-label="Preview of the message">
        <h3 class="email-preview-title">Preview</h3>
        <pre class="email-preview">${preview ? preview.text : 'Writing the message…'}</pre>
      </section>
    <//>`;
}
