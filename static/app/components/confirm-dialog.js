// Asks before an action that removes or replaces something. The action is
// async and may throw: its sentence is shown in the dialog, which stays open.
// `typed` asks the user to type a word first (a reset); `working` is the
// progress label shown while the action runs.
import { useState } from 'preact/hooks';
import { html } from '../html.js';
import { Modal } from './modal.js';
import { Progress } from './progress.js';
import { TextField } from './field.js';

export function ConfirmDialog({ open, title, children, confirmLabel = 'Confirm', danger = false, typed = '', working = '', onConfirm, onClose }) {
  return html`
    <${Modal} open=${open} title=${title} onClose=${onClose}>
      <${ConfirmBody} confirmLabel=${confirmLabel} danger=${danger} typed=${typed} working=${working}
                      onConfirm=${onConfirm} onClose=${onClose}>${children}<//>
    <//>`;
}

function ConfirmBody({ confirmLabel, danger, typed, working, onConfirm, onClose, children }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [word, setWord] = useState('');
  const ready = !typed || word.trim() === typed;

  async function confirm(event) {
    event.preventDefault();
    if (busy || !ready) return;
    setBusy(true);
    setError('');
    try {
      await onConfirm();
    } catch (err) {
      setError((err && err.message) || 'That did not work.');
      setBusy(false);
    }
  }

  return html`
    <form onSubmit=${confirm} noValidate>
      ${children}
      ${typed && html`<${TextField} label=${`Type ${typed} to confirm`} value=${word} onChange=${setWord}
                                    autocomplete="off" spellcheck="false" disabled=${busy} />`}
      ${busy && working && html`<${Progress} label=${working} />`}
      <p class="form-error error" role="alert">${error}</p>
      <div class="form-actions">
        <button type="submit" class=${`btn ${danger ? 'btn-danger' : 'btn-primary'}`} disabled=${busy || !ready}>${confirmLabel}</button>
        <button type="button" class="btn" onClick=${onClose} disabled=${busy}>Cancel</button>
      </div>
    </form>`;
}
