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

// An ISO week date (the week holding 4 January is week 1, Monday its first day).
function weekDate(year, week, day) {
  const jan4 = new Date(Date.UTC(year, 0, 4));
  const monday = new Date(jan4);
  monday.setUTCDate(4 - ((jan4.getUTCDay() + 6) % 7) + (week - 1) * 7 + (day - 1));
  const weeks = new Date(Date.UTC(year, 11, 28)); // always in the year's last week
  const last = Math.round((weeks - new Date(Date.UTC(year, 0, 4 - ((jan4.getUTCDay() + 6) % 7)))) / (7 * 86400000)) + 1;
  if (week < 1 || week > last) return null;
  return monday.toISOString().slice(0, 10);
}

// A two-digit year in the century that puts it nearest to now (at most 20 years ahead).
function fullYear(digits, now) {
  if (digits.length === 4) return Number(digits);
  const year = Math.floor(now.getFullYear() / 100) * 100 + Number(digits);
  return year > now.getFullYear() + 20 ? year - 100 : year;
}

// Typed text → ISO text when it is a date in the company's order (day first
// for DD/MM/YYYY, month first otherwise; slashes, dashes or dots between the
// numbers; a year of four or two digits, or none for this year) or in the
// ISO basic or week form, else the trimmed text unchanged (ISO passes through).
export function parseDateInput(input, format = dateFormat.get(), now = new Date()) {
  const text = String(input ?? '').trim();
  const basic = text.match(/^(\d{4})(\d{2})(\d{2})$/);
  if (basic) return iso(Number(basic[1]), Number(basic[2]), Number(basic[3])) || text;
  const week = text.match(/^(\d{4})-?W(\d{2})-?([1-7])$/);
  if (week) return weekDate(Number(week[1]), Number(week[2]), Number(week[3])) || text;
  const numeric = text.match(/^(\d{1,2})([/.-])(\d{1,2})(?:\2(\d{4}|\d{2}))?$/);
  if (numeric) {
    const [a, b] = [Number(numeric[1]), Number(numeric[3])];
    const y = numeric[4] ? fullYear(numeric[4], now) : now.getFullYear();
    const found = format === 'DD/MM/YYYY' ? iso(y, b, a) : iso(y, a, b);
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

// The day `days` after (before, when negative) an ISO date.
export function addDays(isoDate, days) {
  const d = new Date(`${isoDate}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() + days);
  return d.toISOString().slice(0, 10);
}

// The last date typed in this window: new entries propose it rather than
// today, so catching up on an earlier period does not land each one on today.
const LAST_DATE = 'quilby.last-date';

export function rememberDate(value) {
  if (!isIsoDate(value)) return;
  try {
    sessionStorage.setItem(LAST_DATE, value);
  } catch {
    // no session storage (a private window, or no browser): today it is
  }
}

// The date a new entry starts with.
export function proposedDate() {
  try {
    const last = sessionStorage.getItem(LAST_DATE);
    if (isIsoDate(last)) return last;
  } catch {
    // as above
  }
  return todayIso();
}

export function todayIso(now = new Date()) {
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

// A real calendar date written YYYY-MM-DD.
export function isIsoDate(value) {
  const parts = String(value ?? '').match(/^(\d{4})-(\d{2})-(\d{2})$/);
  return !!parts && validDate(Number(parts[1]), Number(parts[2]), Number(parts[3]));
}

// Why a date field's value cannot be sent, '' when it can (an empty value
// is for the caller to refuse when the date is required).
export function dateProblem(value, format = dateFormat.get()) {
  const text = String(value ?? '').trim();
  if (text === '' || isIsoDate(text)) return '';
  return `Enter the date as ${format} (this company's date format), for example ${formatDate(todayIso(), format)}.`;
}

// The 6 weeks (Monday first) around a month, as ISO dates of its days,
// with null for the days of the months around it.
export function monthGrid(year, month) {
  const first = new Date(Date.UTC(year, month - 1, 1));
  const lead = (first.getUTCDay() + 6) % 7;
  const days = new Date(Date.UTC(year, month, 0)).getUTCDate();
  const cells = [];
  for (let i = 0; i < 42; i++) {
    const day = i - lead + 1;
    cells.push(day >= 1 && day <= days ? `${pad(year, 4)}-${pad(month)}-${pad(day)}` : null);
  }
  return cells;
}

export const MONTH_NAMES = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
