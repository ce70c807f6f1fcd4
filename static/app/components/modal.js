// A modal dialog on the native <dialog> element: the page behind is inert,
// focus moves to its first field (or into the dialog) and returns when it
// closes. Esc or × closes it, asking first when its fields no longer hold
// what they opened with; such typed work also holds back leaving the screen.
// The caller owns `open`; the content is rendered only while open, so a
// form inside starts fresh each time.
import { useId, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { LEAVE_QUESTION, useUnsaved } from '../unsaved.js';

const FIRST_FIELD = '.modal-body :is(input, select, textarea):not([disabled]):not([type="hidden"])';
const FIELDS = 'input:not([type="hidden"]), select, textarea';

const valueOf = (field) => (field.type === 'checkbox' || field.type === 'radio' ? String(field.checked) : field.value);

// What the fields hold, to tell typed work from a dialog only looked at.
const snapshot = (dialog) => new Map([...dialog.querySelectorAll(FIELDS)].map((f) => [f, valueOf(f)]));

function changedSince(dialog, start) {
  return [...dialog.querySelectorAll(FIELDS)].some((f) => (start.has(f)
    ? start.get(f) !== valueOf(f)
    : f.tagName !== 'SELECT' && valueOf(f) !== '' && valueOf(f) !== 'false')); // a field shown later: typed if not empty
}

export function Modal({ open, title, onClose, wide = false, children }) {
  const ref = useRef(null);
  const titleId = useId();
  const [typed, setTyped] = useState(false);
  const start = useRef(new Map());
  useUnsaved(open && typed);

  useLayoutEffect(() => {
    const dialog = ref.current;
    if (open && !dialog.open) {
      dialog.showModal();
      // the first field, not the close button, takes the keyboard
      const first = dialog.querySelector(FIRST_FIELD);
      if (first) first.focus();
      start.current = snapshot(dialog);
    }
    if (!open && dialog.open) dialog.close();
    if (!open) setTyped(false);
  }, [open]);

  const mayClose = () => !changedSince(ref.current, start.current) || window.confirm(LEAVE_QUESTION);

  function dismiss() {
    if (onClose && mayClose()) onClose();
  }

  function cancel(event) {
    event.preventDefault();
    dismiss();
  }

  // The browser may close the dialog itself (repeated Esc): keep the state in
  // step, or open it again when the typing is to stay.
  function closed() {
    if (!open) return;
    if (mayClose()) {
      if (onClose) onClose();
    } else {
      ref.current.showModal();
    }
  }

  return html`
    <dialog ref=${ref} class=${`modal ${wide ? 'modal-wide' : ''}`} aria-labelledby=${titleId}
            onCancel=${cancel} onClose=${closed} onInput=${() => setTyped(changedSince(ref.current, start.current))}>
      ${open && html`
        <div class="modal-head">
          <h2 id=${titleId}>${title}</h2>
          <button type="button" class="btn btn-quiet modal-close" aria-label="Close" onClick=${dismiss}>×</button>
        </div>
        <div class="modal-body">${children}</div>`}
    </dialog>`;
}
