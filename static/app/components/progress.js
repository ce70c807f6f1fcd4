// Shows that long work is going on: a bar when the share done is known
// (value of max), an indeterminate bar otherwise, and the label as text.
import { html } from '../html.js';

export function Progress({ label = 'Working…', value = null, max = 100 }) {
  const known = typeof value === 'number';
  return html`
    <div class="progress" role="status">
      <progress max=${max} value=${known ? value : undefined} aria-label=${label}></progress>
      <span class="progress-label">${label}${known ? ` (${Math.round((100 * value) / max)}%)` : ''}</span>
    </div>`;
}
