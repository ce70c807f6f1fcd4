// A modal dialog on the native <dialog> element: the page behind is inert,
// focus moves to its first field (or into the dialog) and returns when it
// closes, Esc closes it.
// The caller owns `open`; the content is rendered only while open, so a
// form inside starts fresh each time.
import { useId, useLayoutEffect, useRef } from 'preact/hooks';
import { html } from '../html.js';

const FIRST_FIELD = '.modal-body :is(input, select, textarea):not([disabled]):not([type="hidden"])';

export function Modal({ open, title, onClose, wide = false, children }) {
  const ref = useRef(null);
  const titleId = useId();

  useLayoutEffect(() => {
    const dialog = ref.current;
    if (open && !dialog.open) {
      dialog.showModal();
      // the first field, not the close button, takes the keyboard
      const first = dialog.querySelector(FIRST_FIELD);
      if (first) first.focus();
    }
    if (!open && dialog.open) dialog.close();
  }, [open]);

  function cancel(event) {
    event.preventDefault();
    if (onClose) onClose();
  }

  // The browser may close the dialog itself (repeated Esc); keep the state in step.
  function closed() {
    if (open && onClose) onClose();
  }

  return html`
    <dialog ref=${ref} class=${`modal ${wide ? 'modal-wide' : ''}`} aria-labelledby=${titleId}
            onCancel=${cancel} onClose=${closed}>
      ${open && html`
        <div class="modal-head">
          <h2 id=${titleId}>${title}</h2>
          <button type="button" class="btn btn-quiet modal-close" aria-label="Close" onClick=${onClose}>×</button>
        </div>
        <div class="modal-body">${children}</div>`}
    </dialog>`;
}
