// The company's Segments (its property names), loaded once and shared by
// every screen that tags entries; `reloadSegments` after a change.
import { useEffect } from 'preact/hooks';
import { html } from '../html.js';
import { api } from '../api.js';
import { createStore, useStore } from '../store.js';
import { SelectField } from './field.js';

export const segments = createStore({ list: [], loaded: false });
let pending = null;

export function reloadSegments() {
  pending = api.get('/api/properties', { silent: true })
    .then((list) => segments.set({ list: Array.isArray(list) ? list : [], loaded: true }))
    .catch(() => segments.set({ ...segments.get(), loaded: true }));
  return pending;
}

export function useSegments() {
  const state = useStore(segments);
  useEffect(() => {
    if (!pending) reloadSegments();
  }, []);
  return state.list;
}

// A tag that is no longer a property (deleted since) still shows as itself.
export function segmentOptions(list, value, noneLabel = 'None') {
  const options = [{ value: '', label: noneLabel }, ...list.map((name) => ({ value: name, label: name }))];
  if (value && !list.includes(value)) options.push({ value, label: `${value} (not a property now)` });
  return options;
}

export function SegmentField({ label = 'Segment', value, onChange, noneLabel, ...rest }) {
  const list = useSegments();
  return html`<${SelectField} label=${label} value=${value || ''} onChange=${onChange}
                              options=${segmentOptions(list, value, noneLabel)} ...${rest} />`;
}
