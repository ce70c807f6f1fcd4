// A landlord's new company: the "Rental property" starting chart chosen on
// the create page, its accounts on their Schedule E lines, and the picker
// offering rent income for "rent".
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PASSWORD, evaluate, openScreen, withQuilbyAndBrowser } from './harness.mjs';

describe('the rental starting chart', () => {
  let server;
  let browser;
  let page;
  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  test('a company created with the rental chart has a landlord\'s accounts on their Schedule E lines', async () => {
    await page.goto(`${server.url}/create`);
    await page.getByLabel('Company name').fill('Maple Street Duplex');
    await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page.getByLabel('Repeat the password').fill(PASSWORD);
    await page.getByLabel('Starting chart of accounts').selectOption({ label: 'Rental property' });
    await Promise.all([page.waitForURL(`${server.url}/`), page.getByRole('button', { name: 'Create and open' }).click()]);
    await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();
    await evaluate(page, () => fetch('/api/ping', { cache: 'no-store' }));

    const accounts = await evaluate(page, async () => (await (await fetch('/api/accounts')).json())
      .map((a) => [a.code, a.name, a.type, a.schedule_e_line]));
    const byName = Object.fromEntries(accounts.map(([code, name, type, line]) => [name, [code, type, line]]));
    const wanted = {
      'Rents Received': 'income', Repairs: 'repairs', 'Cleaning and Maintenance': 'cleaning', Insurance: 'insurance',
      'Property Tax': 'taxes', 'Mortgage Interest': 'mortgage', 'Management Fees': 'management', Utilities: 'utilities',
      Depreciation: 'depreciation',
    };
    const found = Object.fromEntries(Object.keys(wanted).map((name) => [name, byName[name] && (byName[name][1] === 'income' ? 'income' : byName[name][2])]));
    assert.deepEqual(found, wanted, JSON.stringify(accounts));
    assert.ok(!byName['Rent Expense'] && !byName['Sales Revenue'], 'none of the small-business accounts');

    // "rent" in money in leads to the rents
    await openScreen(page, '#/journal', 'Journal');
    const quick = page.locator('section', { has: page.getByRole('heading', { name: 'Quick entry' }) });
    await quick.getByText('Money in').click();
    const picker = quick.getByLabel(/or other account/);
    await picker.fill('rent');
    assert.equal((await quick.getByRole('option').first().innerText()).replace(/\s+/g, ' ').trim(), '4000 Rents Received');
    await picker.press('Escape');
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
