// Typed work not yet saved: forms report it here, and leaving the page or
// the screen asks first. A reload or a closed window gets the browser's own
// question; moving to another screen gets ours.
import { useLayoutEffect } from 'preact/hooks';

export const LEAVE_QUESTION = 'You have typed something that is not saved yet. Leave and lose it?';

const open = new Set();

export const hasUnsavedWork = () => open.size > 0;

// Call with true while the component holds typed, unsaved work.
// Registered as the render lands, not after the next paint: a click that
// follows the typing at once must already see the work.
export function useUnsaved(dirty) {
  useLayoutEffect(() => {
    if (!dirty) return undefined;
    const token = {};
    open.add(token);
    return () => open.delete(token);
  }, [dirty]);
}

// Whether moving away may go ahead (asks when work would be lost).
export function mayLeave() {
  return !hasUnsavedWork() || window.confirm(LEAVE_QUESTION);
}

if (typeof window !== 'undefined') {
  window.addEventListener('beforeunload', (event) => {
    if (!hasUnsavedWork()) return;
    event.preventDefault();
    event.returnValue = ''; // older browsers show their question only with this
  });
}
