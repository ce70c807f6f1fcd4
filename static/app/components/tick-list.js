// A list of rows to tick, such as the lines of a bank statement. One row at a
// time is in the tab order: the arrow keys, Home and End move, Space ticks
// or unticks the focused row, a click ticks the row clicked.
//
// rows: any objects; rowKey(row) names each; ticked: a Set or Map of keys;
// onToggle(key); renderRow(row) gives the cells (spans) of a row.
import { useRef, useState } from 'preact/hooks';
import { html } from '../html.js';

export function TickList({ label, rows, rowKey, ticked, onToggle, renderRow, header = null, empty = 'Nothing to tick.' }) {
  const [current, setCurrent] = useState(0);
  const list = useRef(null);
  const focusRow = (index) => {
    const next = Math.max(0, Math.min(rows.length - 1, index));
    setCurrent(next);
    list.current?.querySelectorAll('[role="option"]')[next]?.focus();
  };

  function keyDown(event, index, key) {
    const moves = { ArrowDown: index + 1, ArrowUp: index - 1, Home: 0, End: rows.length - 1 };
    if (event.key in moves) {
      event.preventDefault();
      focusRow(moves[event.key]);
    } else if (event.key === ' ' || event.key === 'Spacebar') {
      event.preventDefault();
      onToggle(key);
    }
  }

  if (rows.length === 0) return html`<p class="muted">${empty}</p>`;
  const shown = Math.min(current, rows.length - 1);
  return html`
    <div class="tick-list">
      ${header && html`<div class="tick-row tick-head" aria-hidden="true"><span></span>${header}</div>`}
      <ul ref=${list} role="listbox" aria-multiselectable="true" aria-label=${label}>
        ${rows.map((row, index) => {
          const key = rowKey(row);
          const on = ticked.has(key);
          return html`
            <li key=${key} role="option" aria-selected=${on ? 'true' : 'false'} tabindex=${index === shown ? 0 : -1}
                class=${`tick-row ${on ? 'ticked' : ''}`}
                onKeyDown=${(e) => keyDown(e, index, key)} onFocus=${() => setCurrent(index)}
                onClick=${() => { setCurrent(index); onToggle(key); }}>
              <span class="tick-box" aria-hidden="true">${on ? '✓' : ''}</span>
              ${renderRow(row)}
            </li>`;
        })}
      </ul>
    </div>`;
}
