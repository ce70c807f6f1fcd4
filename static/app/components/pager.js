// Earlier and later windows of a long list, shown only when it does not fit in one.
//
// offset: the first row shown; count: rows in all; size: rows per window;
// what: the word before the numbers; onMove(offset) asks for another window.
import { html } from '../html.js';

const number = (n) => n.toLocaleString('en-US');

export function Pager({ label, offset, count, size, what, onMove }) {
  if (!(count > size)) return null;
  return html`
    <div class="toolbar no-print" role="group" aria-label=${label}>
      <span>${what} ${number(offset + 1)}–${number(Math.min(offset + size, count))} of ${number(count)}</span>
      <button type="button" class="btn btn-small" disabled=${offset === 0} onClick=${() => onMove(Math.max(0, offset - size))}>Earlier</button>
      <button type="button" class="btn btn-small" disabled=${offset + size >= count} onClick=${() => onMove(offset + size)}>Later</button>
    </div>`;
}
