// The company's Segments (its property names), loaded once and shared by
// every screen that tags entries; `reloadSegments` after a change.
import { html } from '../html.js';
import { api } from '../api.js';
import { createListStore } from '../store.js';
import { SelectField } from './field.js';

const shared = createListStore(() => api.get('/api/properties', { silent: true }));

export const segments = shared.store;
export const reloadSegments = shared.reload;
export const useSegments = () => shared.useList().list;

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
