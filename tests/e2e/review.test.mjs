// The year-end review in a real browser: a year with two findings, each
// leading to the screen that fixes it, until the year has none; and the
// year-over-year comparison marking a big change.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const YEAR = new Date().getFullYear() - 1;  // the year both screens open on

describe('the year-end review', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const finding = (kind) => main().getByRole('article', { name: kind });
  const ok = async (method, path, body) => {
    const answer = await page.evaluate(async ([m, p, b]) => {
      const reply = await fetch(p, { method: m, headers: { 'Content-Type': 'application/json' }, body: b && JSON.stringify(b) });
      return { status: reply.status, body: await reply.json() };
    }, [method, path, body]);
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body;
  };

  test('books with a repair at a property that has no days and no line', async () => {
    await createCompany(page, server, 'Review Rentals');
    await ok('POST', '/api/properties', { name: 'Maple' });
    await ok('POST', '/api/accounts', { code: '6400', name: 'Plumbing repairs', type: 'expense' });
    const accounts = Object.fromEntries((await ok('GET', '/api/accounts')).map((a) => [a.code, a.id]));
    for (const [year, amount] of [[YEAR - 1, 400], [YEAR, 900]]) {
      await ok('POST', '/api/transactions', {
        date: `${year}-05-01`, description: 'Leak', property_tag: 'Maple',
        lines: [{ account_id: accounts['6400'], debit: amount }, { account_id: accounts['1000'], credit: amount }],
      });
    }
  });

  test('the review lists two findings and the days link opens the property', async () => {
    await page.getByRole('link', { name: 'Reports' }).click();
    await heading('Reports').waitFor();
    await main().getByRole('link', { name: 'Year-end review' }).click();
    await main().getByRole('status').getByText(`2 findings for ${YEAR}.`).waitFor();
    await finding('Schedule E line not set').getByText('1 expense account has no Schedule E line: 6400 Plumbing repairs').waitFor();
    await finding('Days not recorded').getByText('No fair-rental / personal-use days for: Maple').waitFor();
    await screenshot(page, 'year-end-review');

    await finding('Days not recorded').getByRole('link', { name: 'Enter the days of Maple' }).click();
    await heading('Properties').waitFor();
    const fair = page.getByLabel('Fair rental days, Maple');
    await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Fair rental days, Maple');
    assert.equal(await main().getByLabel('Year').inputValue(), String(YEAR));
    await fair.fill('365');
    await page.getByLabel('Personal use days, Maple').fill('0');
    await page.getByRole('button', { name: 'Save days for Maple' }).click();
    await page.getByText(`Days for Maple in ${YEAR} saved.`).waitFor();

    await page.goBack();
    await main().getByRole('status').getByText(`1 finding for ${YEAR}.`).waitFor();
    assert.equal(await finding('Days not recorded').count(), 0);
  });

  test('the accounts link shows only the account to fix, and then the year is clear', async () => {
    await finding('Schedule E line not set').getByRole('link', { name: 'Open these accounts' }).click();
    await heading('Accounts').waitFor();
    await main().getByText(/Showing 1 of \d+ accounts/).waitFor();
    await main().getByRole('row', { name: /Plumbing repairs/ }).click();
    await page.getByRole('dialog').getByLabel('Schedule E line').selectOption('repairs');
    await page.getByRole('dialog').getByRole('button', { name: 'Save account' }).click();
    await page.getByText('Account 6400 saved.').waitFor();

    await page.goBack();
    await main().getByText(`No findings for ${YEAR}: every check passed.`).waitFor();
  });

  test('the comparison marks the repair that more than doubled', async () => {
    await main().getByRole('link', { name: 'Year over year' }).click();
    const block = main().getByRole('article', { name: 'Maple' });
    const repairs = block.locator('tr[data-line="repairs"]');
    await repairs.getByText('Big change').waitFor();
    assert.deepEqual(await repairs.locator('td.num').allInnerTexts(), ['400.00', '900.00', '500.00', '125%']);
    await block.getByText('Repairs rose by 500.00 (125%).').waitFor();
  });
});
