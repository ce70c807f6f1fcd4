// Loans in a real browser against the real server: a mortgage is added,
// three payments are recorded with the split the server proposes (one of
// them larger than scheduled), the interest reaches the profit and loss,
// and the printable loans report adds it up without its print button on paper.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const YEAR = new Date().getFullYear();

describe('a mortgage and its payments', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const idle = () => page.locator('.progress').first().waitFor({ state: 'detached' });
  const hasValue = async (locator, value) => {
    const field = await locator.elementHandle();
    await page.waitForFunction(([el, v]) => el.value === v, [field, value]);
  };
  const cells = async (row) => {
    await row.waitFor();
    return row.locator('td').allInnerTexts();
  };

  test('a loan is added with the balance from the lender’s statement', async () => {
    await createCompany(page, server, 'Loan Rentals');
    await page.getByRole('link', { name: 'Loans' }).click();
    await heading('Loans').waitFor();
    await idle();

    await page.getByRole('button', { name: 'New loan' }).click();
    const form = page.getByRole('dialog', { name: 'New loan' });
    await form.getByLabel('Lender').fill('First Bank');
    await form.getByLabel('Balance owed').fill('10,000');
    await form.getByLabel('Balance as of').fill(`${YEAR}-01-01`);
    await form.getByLabel('Interest rate (% a year)').fill('6');
    await form.getByLabel('Monthly payment').fill('500');
    await form.getByLabel('Escrow part').fill('50');
    await form.getByRole('button', { name: 'Add loan' }).click();
    await form.waitFor({ state: 'detached' });
    const row = main().getByRole('table', { name: 'Loans' }).locator('tbody tr', { hasText: 'First Bank' });
    assert.deepEqual((await cells(row)).slice(3, 8), ['500.00', '10,000.00', '0.00', '0.00', '24']);
  });

  test('three payments are recorded with the proposed split, one changed to a larger payment', async () => {
    const payments = [
      { date: `${YEAR}-01-05`, total: null, split: ['50.00', '400.00', '50.00'] },
      { date: `${YEAR}-02-05`, total: null, split: ['48.00', '402.00', '50.00'] },
      { date: `${YEAR}-03-05`, total: '600', split: ['45.99', '504.01', '50.00'] },
    ];
    for (const p of payments) {
      await page.getByRole('button', { name: 'Record payment' }).click();
      const form = page.getByRole('dialog', { name: 'Record a payment' });
      await form.getByLabel('Paid on').fill(p.date);
      if (p.total) {
        await form.getByLabel('Total paid').fill(p.total);
        await form.getByLabel('Total paid').press('Tab');
      }
      const parts = ['Interest', 'Principal', 'Escrow'].map((label) => form.getByLabel(label, { exact: true }));
      for (let i = 0; i < 3; i++) await hasValue(parts[i], p.split[i]);
      await form.getByRole('button', { name: 'Record payment' }).click();
      await form.waitFor({ state: 'detached' });
      await main().getByRole('table', { name: 'Payments on the First Bank loan' }).locator('tbody tr', { hasText: p.split[0] }).waitFor();
    }
    const row = main().getByRole('table', { name: 'Loans' }).locator('tbody tr', { hasText: 'First Bank' });
    await row.getByText('8,693.99').waitFor();
    assert.deepEqual((await cells(row)).slice(4, 7), ['8,693.99', '143.99', '150.00']);
    await main().getByRole('img', { name: 'Balance owed to First Bank after each payment' }).waitFor();
    await screenshot(page, 'loans-screen');
  });

  test('a payment beyond what is owed is named as such, not proposed as interest', async () => {
    await page.getByRole('button', { name: 'Record payment' }).click();
    const form = page.getByRole('dialog', { name: 'Record a payment' });
    await form.getByLabel('Total paid').fill('9,000');
    await form.getByLabel('Total paid').press('Tab');
    await form.getByRole('alert').getByText('This payment is $212.54 more than the $8,693.99 still owed.').waitFor();
    await hasValue(form.getByLabel('Interest', { exact: true }), '43.47');
    await form.getByRole('button', { name: 'Cancel' }).click();
    await form.waitFor({ state: 'detached' });
  });

  test('the interest shows in the profit and loss', async () => {
    await page.evaluate((y) => { window.location.hash = `#/reports?view=profit-loss&start=${y}-01-01&end=${y}-12-31`; }, YEAR);
    const statement = page.getByRole('article', { name: 'Profit and loss' });
    await statement.getByRole('row', { name: /Mortgage Interest/ }).getByText('143.99').waitFor();
  });

  test('the loans report adds up the year and keeps its print button off paper', async () => {
    await page.goto(`${server.url}/reports/loans?year=${YEAR}`);
    await page.getByRole('heading', { name: `Loans — tax year ${YEAR}` }).waitFor();
    assert.equal(await page.locator('[data-value="total_interest"]').innerText(), '143.99');
    assert.equal(await page.locator('[data-value="total_principal"]').innerText(), '1,306.01');
    assert.equal(await page.locator('[data-value="total_balance"]').innerText(), '8,693.99');
    const print = page.getByRole('button', { name: 'Print' });
    assert.ok(await print.isVisible());
    await page.emulateMedia({ media: 'print' });
    assert.ok(await print.isHidden(), 'the print button is not printed');
    await page.emulateMedia({ media: 'screen' });
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
