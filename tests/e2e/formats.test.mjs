// Money, dates and addresses as the browser application reads and shows them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { beyondCents, formatMoney, parseMoney, sumMoney } from '../../static/app/money.js';
import { dateProblem, formatDate, parseDateInput } from '../../static/app/dates.js';
import { matchPath, parseHash } from '../../static/app/router.js';

function table(fn, cases) {
  const got = cases.map(([input]) => [input, fn(...[].concat(input))]);
  assert.deepEqual(got, cases);
}

test('typed amounts become exact decimal text, or null when they are no amount', () => {
  table(parseMoney, [
    ['1,234.5', '1234.50'], ['1234', '1234.00'], ['  7 ', '7.00'], ['.5', '0.50'], ['12.', '12.00'],
    ['-3', '-3.00'], ['(3.00)', '-3.00'], ['$1,000,000.01', '1000000.01'], ['-$5', '-5.00'],
    ['12.345', '12.35'], ['12.344', '12.34'], ['-0.005', '-0.01'], ['0.004', '0.00'], ['-0.004', '0.00'],
    ['90071992547409.93', '90071992547409.93'], ['', ''], ['   ', ''],
    ['12,34', null], ['1,2345', null], ['1.2.3', null], ['abc', null], ['-', null], ['--5', null], ['(-5)', null], ['1e2', null], ['5$', null],
  ]);
});

test('amounts from the server show with separators and two decimals', () => {
  table(formatMoney, [
    [1234.5, '1,234.50'], [0, '0.00'], [-0.1, '-0.10'], [1000000, '1,000,000.00'], [0.1 + 0.2, '0.30'],
    [300.3, '300.30'], ['1234.5', '1,234.50'], [null, ''], ['', ''], ['n/a', 'n/a'],
  ]);
  assert.equal(sumMoney(['100.10', 200.2, '', '1,000']), '1300.30');
});

test('ISO dates show in each display format; other text is left alone', () => {
  const cases = [
    ['2026-08-05', 'Mon DD, YYYY', 'Aug 05, 2026'], ['2026-08-05', 'DD/MM/YYYY', '05/08/2026'],
    ['2026-08-05', 'MM/DD/YYYY', '08/05/2026'], ['2026-8-5', 'YYYY-MM-DD', '2026-08-05'],
    ['2026-02-31', 'MM/DD/YYYY', '02/31/2026'], ['2026-13-01', 'MM/DD/YYYY', '2026-13-01'],
    ['2026-08-05 14:30:00', 'DD/MM/YYYY', '05/08/2026'], ['soon', 'MM/DD/YYYY', 'soon'], [null, 'YYYY-MM-DD', ''],
  ];
  assert.deepEqual(cases.map(([v, f]) => [v, f, formatDate(v, f)]), cases);
});

test('dates typed in the company format are read as ISO; anything else is sent as typed', () => {
  const cases = [
    ['3/5/2026', 'MM/DD/YYYY', '2026-03-05'], ['3/5/2026', 'DD/MM/YYYY', '2026-05-03'],
    ['03.05.2026', 'DD/MM/YYYY', '2026-05-03'], ['Aug 5, 2026', 'Mon DD, YYYY', '2026-08-05'],
    ['august 05 2026', 'YYYY-MM-DD', '2026-08-05'], ['2/30/2026', 'MM/DD/YYYY', '2/30/2026'],
    ['3/5/2026', 'YYYY-MM-DD', '2026-03-05'], [' 2026-01-15 ', 'MM/DD/YYYY', '2026-01-15'],
    ['20260115', 'MM/DD/YYYY', '2026-01-15'], ['2026-W03-4', 'DD/MM/YYYY', '2026-01-15'], ['2026W534', 'YYYY-MM-DD', '2026-12-31'],
    ['2020-W53-5', 'YYYY-MM-DD', '2021-01-01'], ['2021-W53-1', 'YYYY-MM-DD', '2021-W53-1'], ['20260230', 'YYYY-MM-DD', '20260230'],
  ];
  assert.deepEqual(cases.map(([v, f]) => [v, f, parseDateInput(v, f)]), cases);

  // Short forms in the company's order: a two-digit year, or none for this year.
  const now = new Date(2026, 6, 1);
  const short = [
    ['1/5/26', 'MM/DD/YYYY', '2026-01-05'], ['1/5/26', 'DD/MM/YYYY', '2026-05-01'], ['1/5', 'MM/DD/YYYY', '2026-01-05'],
    ['1/5', 'DD/MM/YYYY', '2026-05-01'], ['1/5', 'YYYY-MM-DD', '2026-01-05'], ['12-31-25', 'Mon DD, YYYY', '2025-12-31'],
    ['1.5.99', 'DD/MM/YYYY', '1999-05-01'], ['1/5/46', 'MM/DD/YYYY', '2046-01-05'], ['2/30', 'MM/DD/YYYY', '2/30'],
    ['1/5-26', 'MM/DD/YYYY', '1/5-26'], ['13/5', 'MM/DD/YYYY', '13/5'],
  ];
  assert.deepEqual(short.map(([v, f]) => [v, f, parseDateInput(v, f, now)]), short);
});

test('a date that cannot be sent names the company format; amounts beyond the cents are caught', () => {
  const dates = [['2026-01-15', ''], ['', ''], ['2026-13-45', 'MM/DD/YYYY'], ['soon', 'MM/DD/YYYY']];
  assert.deepEqual(dates.map(([v]) => [v, dateProblem(v, 'MM/DD/YYYY') ? 'MM/DD/YYYY' : '']), dates);
  assert.match(dateProblem('soon', 'DD/MM/YYYY'), /^Enter the date as DD\/MM\/YYYY \(this company's date format\), for example \d{2}\/\d{2}\/\d{4}\.$/);
  table(beyondCents, [['1.005', true], ['1.50', false], ['1.500', false], ['12', false], ['(1.001)', true], ['1,234.567', true], ['', false]]);
});

test('hash addresses name a screen and its parameters', () => {
  assert.deepEqual(parseHash('#/accounts/12?tab=history'), { path: '/accounts/12', query: { tab: 'history' } });
  assert.deepEqual(parseHash(''), { path: '/', query: {} });
  assert.deepEqual(parseHash('#journal//'), { path: '/journal', query: {} });
  assert.deepEqual(matchPath('/accounts/:id', '/accounts/12'), { id: '12' });
  assert.equal(matchPath('/accounts/:id', '/accounts'), null);
  assert.equal(matchPath('/accounts', '/payees'), null);
});
