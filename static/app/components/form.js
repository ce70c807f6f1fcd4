// A form that submits with Enter or its button, shows that it is busy, and
// on a refusal shows the server's sentence beside its fields; the fields are
// the caller's state, so nothing typed is lost. `onSubmit` is async and
// throws (an ApiError, or an Error with a sentence) to refuse. `disabled`
// holds the submit button back (an entry that does not balance yet);
// `actions` are further buttons beside it.
import { useRef, useState, useEffect } from 'preact/hooks';
import { html } from '../html.js';

export function Form({ onSubmit, submitLabel = 'Save', busyLabel = 'Saving…', onCancel, cancelLabel = 'Cancel', class: extra = '', disabled = false, actions = null, children }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const mounted = useRef(true);
  useEffect(() => () => { mounted.current = false; }, []);

  async function submit(event) {
    event.preventDefault();
    event.stopPropagation(); // a form in a dialog inside another form submits alone
    if (busy || disabled) return;
    setBusy(true);
    setError('');
    try {
      await onSubmit();
    } catch (err) {
      if (mounted.current) setError((err && err.message) || 'The change could not be saved.');
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  return html`
    <form class=${`form ${extra}`} onSubmit=${submit} aria-busy=${busy ? 'true' : 'false'} noValidate>
      ${children}
      <p class="form-error error" role="alert">${error}</p>
      <div class="form-actions">
        <button type="submit" class="btn btn-primary" disabled=${busy || disabled}>${busy ? busyLabel : submitLabel}</button>
        ${onCancel && html`<button type="button" class="btn" onClick=${onCancel}>${cancelLabel}</button>`}
        ${actions}
      </div>
    </form>`;
}
