// A table of rows for the ledger screens. One row at a time is in the tab
// order; the arrow keys, Home, End, Page Up and Page Down move between rows,
// Enter opens the focused row. Headers sort by their column.
//
// columns: [{ key, label, kind: 'money' | 'date' | 'text', render(row), sortValue(row), fill }]
// A `fill` column shares the width the others leave, its long texts cut at two lines.
// The caption names the table for screen readers; showCaption also shows it.
// sortable=false keeps the rows in the given order (a tree); rowClass(row)
// adds a class to a row; rowDetail(row) may give further <tr>s shown under
// it (the lines of an entry).
import { useMemo, useRef, useState } from 'preact/hooks';
import { html } from '../html.js';
import { formatDate } from '../dates.js';
import { formatMoney } from '../money.js';

const PAGE = 10;

function cellText(column, row) {
  if (column.render) return column.render(row);
  const value = row[column.key];
  if (column.kind === 'money') return formatMoney(value);
  if (column.kind === 'date') return formatDate(value);
  return value ?? '';
}

function sortKey(column, row) {
  if (column.sortValue) return column.sortValue(row);
  const value = row[column.key];
  return column.kind === 'money' ? Number(value) || 0 : value ?? '';
}

function compare(a, b) {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return String(a).localeCompare(String(b), undefined, { numeric: true });
}

export function DataTable({ columns, rows, rowKey = (row) => row.id, onActivate = null, caption = '', showCaption = false, empty = 'Nothing to show yet.', footer = null, sortable = true, rowClass = null, rowDetail = null }) {
  const [sort, setSort] = useState(null); // { key, dir: 1 | -1 }
  const [current, setCurrent] = useState(0);
  const body = useRef(null);

  const shown = useMemo(() => {
    if (!sort) return rows;
    const column = columns.find((c) => c.key === sort.key);
    return [...rows].sort((a, b) => sort.dir * compare(sortKey(column, a), sortKey(column, b)));
  }, [rows, columns, sort]);
  const focusIndex = Math.min(current, Math.max(shown.length - 1, 0));

  function focusRow(index) {
    const next = Math.max(0, Math.min(shown.length - 1, index));
    setCurrent(next);
    const row = body.current && body.current.rows[next];
    if (row) row.focus();
  }

  function keyDown(event, index) {
    const moves = { ArrowDown: index + 1, ArrowUp: index - 1, Home: 0, End: shown.length - 1, PageDown: index + PAGE, PageUp: index - PAGE };
    if (event.key in moves) {
      event.preventDefault();
      focusRow(moves[event.key]);
    } else if ((event.key === 'Enter' || event.key === ' ') && onActivate) {
      event.preventDefault();
      onActivate(shown[index]);
    }
  }

  function toggleSort(key) {
    setSort((s) => (s && s.key === key ? (s.dir === 1 ? { key, dir: -1 } : null) : { key, dir: 1 }));
  }

  const ariaSort = (key) => (sort && sort.key === key ? (sort.dir === 1 ? 'ascending' : 'descending') : undefined);
  return html`
    <div class="table-wrap">
      <table class=${`data-table ${onActivate ? 'data-table-active' : ''}`}>
        ${caption && html`<caption class=${showCaption ? '' : 'sr-only'}>${caption}</caption>`}
        <thead>
          <tr>
            ${columns.map((c) => html`
              <th key=${c.key} scope="col" class=${c.kind === 'money' ? 'num' : ''} aria-sort=${ariaSort(c.key)}>
                ${sortable ? html`<button type="button" class="th-sort" onClick=${() => toggleSort(c.key)}>
                  ${c.label}<span class="sort-mark" aria-hidden="true">${ariaSort(c.key) === 'ascending' ? ' ▲' : ariaSort(c.key) === 'descending' ? ' ▼' : ''}</span>
                </button>` : c.label}
              </th>`)}
          </tr>
        </thead>
        <tbody ref=${body}>
          ${shown.map((row, i) => html`
            <tr key=${rowKey(row)} tabindex=${i === focusIndex ? 0 : -1} class=${rowClass ? rowClass(row) || undefined : undefined}
                onKeyDown=${(e) => keyDown(e, i)} onFocus=${() => setCurrent(i)}
                onClick=${onActivate ? () => onActivate(row) : undefined}>
              ${columns.map((c) => html`<td key=${c.key} class=${c.fill ? 'cell-fill' : c.kind === 'money' ? 'num' : c.kind === 'date' ? 'date' : ''}>${cellText(c, row)}</td>`)}
            </tr>
            ${rowDetail && rowDetail(row)}`)}
          ${shown.length === 0 && html`<tr class="empty-row"><td colspan=${columns.length} class="muted">${empty}</td></tr>`}
        </tbody>
        ${footer && html`<tfoot>${footer}</tfoot>`}
      </table>
    </div>`;
}
