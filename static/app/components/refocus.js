// Puts the keyboard back into a form as soon as the render that follows a
// save lands. A deferred focus (a timer, an animation frame: both held back
// in a window out of view) could arrive after the typing went on and pull
// the next keystrokes into another field.
import { useLayoutEffect, useState } from 'preact/hooks';

// `ref` holds the form, `selector` the field to focus; call the answer after a save.
export function useRefocus(ref, selector) {
  const [asked, setAsked] = useState(0);
  useLayoutEffect(() => {
    const box = ref.current;
    if (!asked || !box) return;
    const active = document.activeElement;
    if (active && active !== document.body && !box.contains(active)) return; // the user went elsewhere
    const field = box.querySelector(selector);
    if (field) field.focus();
  }, [asked]);
  return () => setAsked((n) => n + 1);
}
