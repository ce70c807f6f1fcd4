// Messages for the user (server errors, confirmations), shown in one
// aria-live area of the layout so that screen readers announce them.
import { html } from './html.js';
import { createStore, useStore } from './store.js';

const MAX_SHOWN = 3;
const INFO_SECONDS = 6;

export const notices = createStore([]);
let nextId = 1;

export function dismiss(id) {
  notices.set((list) => list.filter((n) => n.id !== id));
}

// kind: 'error' stays until dismissed; 'info' fades after a few seconds.
export function notify(text, kind = 'error') {
  const id = nextId++;
  notices.set((list) => [...list.filter((n) => n.text !== text), { id, kind, text }].slice(-MAX_SHOWN));
  if (kind !== 'error') setTimeout(() => dismiss(id), INFO_SECONDS * 1000);
  return id;
}

export function clearNotices() {
  notices.set([]);
}

export function Notices() {
  const list = useStore(notices);
  return html`
    <div class="notices" aria-live="assertive" aria-relevant="additions text">
      ${list.map((n) => html`
        <div key=${n.id} class=${`notice notice-${n.kind}`}>
          <span class="notice-text">${n.text}</span>
          <button type="button" class="btn btn-quiet notice-close"
                  aria-label="Dismiss message" onClick=${() => dismiss(n.id)}>×</button>
        </div>`)}
    </div>`;
}
