// Amounts as the user types and reads them: two decimals and thousands
// separators on screen, plain decimal text ("1234.50") towards the server,
// which reads that text exactly. Worked in integer cents to avoid binary
// fractions.

const GROUPED = /^\d{1,3}(,\d{3})+$/;
const PLAIN = /^\d+$/;

// Text typed by the user → "1234.50" (or "-12.00"), '' for an empty field,
// null when it is not an amount. Accepts "1,234.5", "$12", "-3", "(3.00)";
// more than two decimals round half away from zero, as the server does.
export function parseMoney(input) {
  let text = String(input ?? '').trim().replace(/\s+/g, '');
  if (text === '') return '';
  let negative = false;
  if (text.startsWith('(') && text.endsWith(')')) {
    negative = true;
    text = text.slice(1, -1);
  }
  if (text.startsWith('-')) {
    if (negative) return null;
    negative = true;
    text = text.slice(1);
  }
  if (text.startsWith('$')) text = text.slice(1);
  const [whole, fraction = '', extra] = text.split('.');
  if (extra !== undefined) return null;
  if (whole === '' && fraction === '') return null;
  if (whole !== '' && !PLAIN.test(whole) && !GROUPED.test(whole)) return null;
  if (fraction !== '' && !PLAIN.test(fraction)) return null;
  const digits = (whole.replace(/,/g, '') || '0') + (fraction + '00').slice(0, 2);
  let cents = BigInt(digits);
  if (fraction.length > 2 && fraction[2] >= '5') cents += 1n;
  return centsToText(negative ? -cents : cents);
}

// Typed text with non-zero digits beyond the cents, which parseMoney rounds.
export function beyondCents(input) {
  const fraction = String(input ?? '').match(/\.(\d+)/);
  return !!fraction && /[1-9]/.test(fraction[1].slice(2));
}

function centsToText(cents) {
  const negative = cents < 0n;
  const abs = negative ? -cents : cents;
  const whole = (abs / 100n).toString();
  const fraction = (abs % 100n).toString().padStart(2, '0');
  return `${negative && abs !== 0n ? '-' : ''}${whole}.${fraction}`;
}

// An amount from the server (a number of currency units, or decimal text) →
// "1,234.50"; '' for null, undefined or ''.
export function formatMoney(value) {
  if (value === null || value === undefined || value === '') return '';
  const text = typeof value === 'number' ? toCentsText(value) : parseMoney(value);
  if (text === null) return String(value);
  const negative = text.startsWith('-');
  const [whole, fraction] = (negative ? text.slice(1) : text).split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return `${negative ? '-' : ''}${grouped}.${fraction}`;
}

function toCentsText(units) {
  if (!Number.isFinite(units)) return null;
  return centsToText(BigInt(Math.round(units * 100)));
}

// Sum of amounts in cents, for totals shown while typing (debits = credits).
export function sumMoney(values) {
  let cents = 0n;
  for (const value of values) {
    const text = typeof value === 'number' ? toCentsText(value) : parseMoney(value);
    if (text) cents += BigInt(text.replace('.', ''));
  }
  return centsToText(cents);
}
