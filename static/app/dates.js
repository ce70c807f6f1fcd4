// Dates as the company shows them. Stored dates are ISO text (YYYY-MM-DD);
// the display format is one of the four the company profile offers. What the
// user types in the company's own format is read back into ISO; anything
// else is sent as typed, and the server decides.
import { createStore } from './store.js';

export const DATE_FORMATS = ['YYYY-MM-DD', 'MM/DD/YYYY', 'DD/MM/YYYY', 'Mon DD, YYYY'];
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

export const dateFormat = createStore('YYYY-MM-DD');

export function setDateFormat(format) {
  dateFormat.set(DATE_FORMATS.includes(format) ? format : 'YYYY-MM-DD');
}

const pad = (n, width = 2) => String(n).padStart(width, '0');

// ISO text → display text; anything that is not a date comes back unchanged.
export function formatDate(value, format = dateFormat.get()) {
  const text = String(value ?? '');
  const parts = text.slice(0, 10).split('-');
  if (parts.length !== 3 || !parts.every((p) => /^\d+$/.test(p))) return text;
  const [y, m, d] = parts.map(Number);
  if (m < 1 || m > 12 || d < 1 || d > 31) return text;
  switch (format) {
    case 'MM/DD/YYYY': return `${pad(m)}/${pad(d)}/${pad(y, 4)}`;
    case 'DD/MM/YYYY': return `${pad(d)}/${pad(m)}/${pad(y, 4)}`;
    case 'Mon DD, YYYY': return `${MONTHS[m - 1]} ${pad(d)}, ${pad(y, 4)}`;
    default: return `${pad(y, 4)}-${pad(m)}-${pad(d)}`;
  }
}

function validDate(y, m, d) {
  const date = new Date(Date.UTC(y, m - 1, d));
  return date.getUTCFullYear() === y && date.getUTCMonth() === m - 1 && date.getUTCDate() === d;
}

function iso(y, m, d) {
  return validDate(y, m, d) ? `${pad(y, 4)}-${pad(m)}-${pad(d)}` : null;
}

// Typed text → ISO text when it is a date in the company's format (slashes,
// dashes or dots between the numbers, a four-digit year), else the trimmed
// text unchanged: ISO and the other forms the server knows pass through.
export function parseDateInput(input, format = dateFormat.get()) {
  const text = String(input ?? '').trim();
  const numeric = text.match(/^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/);
  if (numeric && (format === 'MM/DD/YYYY' || format === 'DD/MM/YYYY')) {
    const [a, b, y] = numeric.slice(1).map(Number);
    const found = format === 'MM/DD/YYYY' ? iso(y, a, b) : iso(y, b, a);
    if (found) return found;
  }
  const named = text.match(/^([A-Za-z]{3})[a-z]*\.?\s+(\d{1,2}),?\s+(\d{4})$/);
  if (named) {
    const month = MONTHS.findIndex((m) => m.toLowerCase() === named[1].toLowerCase()) + 1;
    const found = month ? iso(Number(named[3]), month, Number(named[2])) : null;
    if (found) return found;
  }
  return text;
}

export function todayIso(now = new Date()) {
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
