// The budget grid in a real browser: figures typed for two months and for the
// year with the keyboard alone, the totals following the typing, saved,
// reloaded on the budget page, then compared with the books over seven months.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, openScreen, printedText, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const YEAR = new Date().getFullYear();

describe('a budget typed into the grid', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const cell = (name, column) => main().getByLabel(`${name}, ${column}`, { exact: true });
  const row = (code) => main().locator(`.budget-grid tr[data-account="${code}"]`);

  test('a new budget for the whole company', async () => {
    await createCompany(page, server, 'Budget Rentals');
    await openScreen(page, '#/budgets', 'Budgets');
    await main().getByRole('button', { name: 'New budget' }).click();
    await main().getByLabel('Name').fill('Plan');
    await main().getByLabel('Fiscal year').fill(String(YEAR));
    await main().getByRole('button', { name: 'Create' }).click();
    await cell('Sales Revenue', 'Jan').waitFor();
  });

  test('two months and the year typed from the keyboard, with totals as one types', async () => {
    await cell('Sales Revenue', 'Jan').focus();
    await page.keyboard.type('1000');
    await page.keyboard.press('ArrowRight');  // the caret is at the end: on to February
    await page.keyboard.type('500');
    for (let i = 0; i < 11; i++) await page.keyboard.press('Tab');  // March to December, then the year
    await page.keyboard.type('12,000');
    await page.keyboard.press('Enter');  // down to the next account's annual cell
    await page.keyboard.type('-');
    assert.equal(await cell('Service Revenue', 'Annual').getAttribute('aria-invalid'), 'true');
    await main().getByText('Some cells hold text that is not an amount').waitFor();
    await page.keyboard.press('Backspace');

    await row('4000').locator('[data-total="row"]', { hasText: '13,500.00' }).waitFor();
    assert.equal(await cell('Sales Revenue', 'Jan').inputValue(), '1,000.00');
    const incomeTotals = await main().locator('tr[data-total="income"] td').allInnerTexts();
    assert.deepEqual([incomeTotals[0], incomeTotals[1], incomeTotals[12], incomeTotals[13]], ['1,000.00', '500.00', '12,000.00', '13,500.00']);

    await cell('Insurance', 'Mar').focus();
    await page.keyboard.type('250');
    await main().getByRole('button', { name: 'Fill the year from this month' }).click();
    assert.equal(await cell('Insurance', 'Dec').inputValue(), '250.00');
    await row('6020').locator('[data-total="row"]', { hasText: '3,000.00' }).waitFor();

    await main().getByRole('button', { name: 'Save' }).click();
    await main().getByText('Saved 15 figures.').waitFor();
  });

  test('the budget page shows the saved figures again', async () => {
    await page.goto(`${server.url}/budgets`);
    await page.getByRole('heading', { level: 1, name: 'Budgets' }).waitFor();
    await cell('Sales Revenue', 'Annual').waitFor();
    assert.equal(await cell('Sales Revenue', 'Jan').inputValue(), '1,000.00');
    assert.equal(await cell('Sales Revenue', 'Feb').inputValue(), '500.00');
    assert.equal(await cell('Sales Revenue', 'Mar').inputValue(), '');
    assert.equal(await cell('Sales Revenue', 'Annual').inputValue(), '12,000.00');
    await screenshot(page, 'budget-grid');
  });

  test('budget against actual over seven months prorates the annual figure', async () => {
    await openScreen(page, `#/reports?view=budget-actual&start=${YEAR}-01-01&end=${YEAR}-07-31`, 'Reports');
    const sales = main().locator('.budget-actual tr[data-code="4000"]');
    // seven twelfths of 12,000.00, and both months
    await sales.locator('[data-value="budget"]', { hasText: '8,500.00' }).waitFor();
    assert.equal(await sales.locator('[data-value="variance"]').innerText(), '-8,500.00');
    assert.match(await sales.locator('[data-value="variance"]').getAttribute('class'), /unfavourable/);
    await screenshot(page, 'budget-actual');

    const insurance = main().locator('.budget-actual tr[data-code="6020"]');
    assert.equal(await insurance.locator('[data-value="budget"]').innerText(), '1,750.00');

    await page.goto(`${server.url}/reports/budget-actual?start=${YEAR}-01-01&end=${YEAR}-07-31`);
    assert.equal(await page.locator('tr[data-code="4000"] td').nth(1).innerText(), '8,500.00');
  });

  test('the cash flow and the property P&L of the same books', async () => {
    const ok = (method, path, body) => page.evaluate(async ([m, p, b]) => {
      const answer = await fetch(p, { method: m, headers: { 'Content-Type': 'application/json' }, body: b && JSON.stringify(b) });
      return answer.json();
    }, [method, path, body]);
    await ok('POST', '/api/properties', { name: 'Maple' });
    const accounts = Object.fromEntries((await ok('GET', '/api/accounts')).map((a) => [a.code, a.id]));
    await ok('POST', '/api/transactions', {
      date: `${YEAR}-01-05`, description: 'Rent', property_tag: 'Maple',
      lines: [{ account_id: accounts['1000'], debit: 1000 }, { account_id: accounts['4000'], credit: 1000 }],
    });
    await page.goto(`${server.url}/#/reports?view=cash-flow&start=${YEAR}-01-01&end=${YEAR}-01-31`);
    await main().locator('tr[data-line="residual"]', { hasText: '0.00' }).waitFor();
    await main().getByText('The activities explain the whole change in cash.').waitFor();
    await screenshot(page, 'cash-flow');
    const printed = await printedText(page, main().getByRole('link', { name: 'Printable page' }), 'cash-flow-print', { format: 'Letter' });
    assert.match(printed, /Residual\s+0\.00/);
    assert.doesNotMatch(printed, /Show/);

    await openScreen(page, `#/reports?view=property-pl&start=${YEAR}-01-01&end=${YEAR}-01-31`, 'Reports');
    const rent = main().locator('tr[data-code="4000"]');
    await rent.getByRole('link', { name: '1,000.00' }).first().click();
    await main().getByRole('cell', { name: 'Rent', exact: true }).waitFor();
    assert.equal(await main().getByLabel('Segment').inputValue(), 'Maple');
  });

  test("last year's actuals fill the months, and Ctrl+S saves them", async () => {
    const ok = (method, path, body) => page.evaluate(async ([m, p, b]) => {
      const answer = await fetch(p, { method: m, headers: { 'Content-Type': 'application/json' }, body: b && JSON.stringify(b) });
      return answer.json();
    }, [method, path, body]);
    const accounts = Object.fromEntries((await ok('GET', '/api/accounts')).map((a) => [a.code, a.id]));
    await ok('POST', '/api/transactions', {
      date: `${YEAR - 1}-03-10`, description: 'Fees',
      lines: [{ account_id: accounts['6300'], debit: 40 }, { account_id: accounts['1000'], credit: 40 }],
    });
    await openScreen(page, '#/budgets', 'Budgets');
    await cell('Bank Fees', 'Mar').waitFor();
    await main().getByRole('button', { name: "Copy last year's actuals" }).click();
    await main().getByText(`Copied the actual figures of ${YEAR - 1}`).waitFor();
    assert.equal(await cell('Bank Fees', 'Mar').inputValue(), '40.00');
    assert.equal(await cell('Sales Revenue', 'Annual').inputValue(), '');
    await cell('Bank Fees', 'Mar').focus();
    await page.keyboard.press('Control+s');
    await main().getByText('Saved 1 figure.').waitFor();

    await main().getByRole('button', { name: 'Delete budget' }).click();
    await page.getByRole('dialog', { name: 'Delete this budget?' }).getByRole('button', { name: 'Delete' }).click();
    await main().getByText('No budget yet.').waitFor();
  });
});
