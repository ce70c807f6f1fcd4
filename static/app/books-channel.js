// Other windows of this application learn when the books change, are locked
// or another company is opened, so their lists follow and their forms know
// that a save would fail.
import { createStore } from './store.js';

const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('quilby-books') : null;

// Bumped whenever another window changed the books; lists reload on it.
export const booksVersion = createStore(0);
// Set when another window locked the books or opened another company.
export const lockedElsewhere = createStore(false);
// Set when a request of this window found its session stale.
export const staleSession = createStore(false);

let ownCompany = null;

// kind: 'changed', 'locked', or 'opened' with the company's id.
export function announce(kind, company = null) {
  if (kind === 'opened') ownCompany = company;
  if (channel) channel.postMessage({ kind, company });
}

if (channel) {
  channel.onmessage = (event) => {
    const { kind, company } = event.data || {};
    if (kind === 'changed') booksVersion.set((v) => v + 1);
    else if (kind === 'locked') lockedElsewhere.set(true);
    else if (kind === 'opened' && ownCompany) {
      // the windows share one session: the same books opened again serve this one too
      const same = company === ownCompany;
      lockedElsewhere.set(!same);
      if (same) staleSession.set(false);
    }
  };
}
