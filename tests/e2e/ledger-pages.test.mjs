// The daily balance and the audit log in a real browser: the bank account's
// balance over a year as a chart with a row per day that moved (a day whose
// deposit and transfer cancel out has none), its printable page with the
// same chart, and one change opened in the audit-log viewer with its before
// and after side by side; the depreciation schedule posts its year.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const YEAR = new Date().getFullYear() - 1;

describe('the daily balance and the audit log', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const ok = async (method, path, body) => {
    const answer = await page.evaluate(async ([m, p, b]) => {
      const res = await fetch(p, { method: m, headers: { 'Content-Type': 'application/json' }, body: b && JSON.stringify(b) });
      return { status: res.status, body: await res.json() };
    }, [method, path, body]);
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body;
  };
  let accounts;
  let rentEntry;
  const entry = (date, description, debit, credit, amount) => ok('POST', '/api/transactions', {
    date, description, lines: [{ account_id: accounts[debit], debit: amount }, { account_id: accounts[credit], credit: amount }],
  });

  test('books with rent, a day that cancels out and an overdraft', async () => {
    await createCompany(page, server, 'Daily Balances');
    accounts = Object.fromEntries((await ok('GET', '/api/accounts')).map((a) => [a.code, a.id]));
    rentEntry = await entry(`${YEAR}-02-01`, 'Rent', '1000', '4000', 1200);
    await entry(`${YEAR}-03-03`, 'Deposit', '1000', '4000', 100);
    await entry(`${YEAR}-03-03`, 'To savings', '1010', '1000', 100);
    await entry(`${YEAR}-04-15`, 'Roof', '6010', '1000', 2000);
  });

  test('the bank account shows a chart and a row per day that moved', async () => {
    await openScreen(page, '#/reports', 'Reports');
    await main().getByRole('link', { name: 'Daily balance' }).click();
    // the profit and loss it replaces has From and To fields of its own
    await main().getByRole('combobox', { name: 'Account' }).waitFor();
    await main().getByLabel('From', { exact: true }).fill(`${YEAR}-01-01`);
    await main().getByLabel('From', { exact: true }).press('Tab');
    await main().getByLabel('To', { exact: true }).fill(`${YEAR}-12-31`);
    await main().getByLabel('To', { exact: true }).press('Tab');
    await main().getByRole('heading', { name: 'Daily balance of 1000 Checking Account' }).waitFor();
    const table = main().getByRole('table', { name: 'Days on which the balance moved' });
    await table.locator('tbody tr').nth(1).waitFor();
    const rows = await table.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent.trim())));
    assert.equal(rows.length, 2, JSON.stringify(rows));
    assert.deepEqual(rows.map((r) => r[4]), ['1,200.00', '-800.00']);
    assert.equal(await table.locator('tbody tr.negative').count(), 1);
    await main().getByRole('img', { name: /Balance after each day that moved/ }).locator('canvas').waitFor();
    await main().locator('[data-value="stats"]').getByText('1 of 2 days that moved ended below zero').waitFor();
    await screenshot(page, 'daily-balance');
  });

  test('the printable page carries the same rows and chart', async () => {
    const [sheet] = await Promise.all([page.context().waitForEvent('page'), main().getByRole('button', { name: 'Printable page' }).click()]);
    await sheet.getByRole('heading', { name: 'Daily balance of 1000 Checking Account' }).waitFor();
    assert.equal(await sheet.locator('tr[data-date]').count(), 2);
    await sheet.locator('#chart canvas').waitFor();
    assert.equal(await sheet.locator('td.balance.negative').innerText(), '-800.00');
    await sheet.close();
  });

  test('the depreciation schedule posts its year from the printed page', async () => {
    await ok('POST', '/api/properties', { name: 'Maple' });
    await ok('POST', '/api/depreciation', { property_tag: 'Maple', description: 'Stove', kind: 'appliance', cost: '1000', land: '0', placed_on: `${YEAR}-03-01` });
    const sheet = await page.context().newPage();
    await sheet.goto(`${server.url}/reports/depreciation?year=${YEAR}`);
    const maple = sheet.getByRole('region', { name: 'Maple' });
    await maple.getByText(`Not yet posted for ${YEAR}.`).waitFor();
    await sheet.getByRole('button', { name: `Post ${YEAR} to the books` }).click();
    await maple.getByText(`Posted to the books for ${YEAR}.`).waitFor();
    await sheet.close();
  });

  test('the audit-log viewer opens one change with its before and after', async () => {
    await ok('PUT', `/api/transactions/${rentEntry.id}`, {
      date: `${YEAR}-02-01`, description: 'February rent',
      lines: [{ account_id: accounts['1000'], debit: 1200 }, { account_id: accounts['4000'], credit: 1200 }],
    });
    await openScreen(page, '#/reports?view=audit-log', 'Reports');
    await main().getByLabel('What changed').selectOption('transaction');
    const table = main().getByRole('table', { name: 'Changes, newest first' });
    const newest = table.locator('tbody tr').first();
    await newest.getByText('February rent').waitFor();
    await newest.focus();
    await newest.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'February rent' });
    const sides = dialog.getByRole('table', { name: 'Before and after' });
    const changed = sides.locator('tr[data-changed="true"]');
    await changed.first().waitFor();
    const description = await changed.filter({ hasText: 'transaction.description' }).locator('td').allInnerTexts();
    assert.deepEqual(description.map((t) => t.replace(/\s*\(changed\)$/, '')), ['Rent', 'February rent']);
    await screenshot(page, 'audit-log-change', { fullPage: false });
    await dialog.getByRole('button', { name: 'Close' }).click();

    // The audit-log page hosts the same viewer.
    const [sheet] = await Promise.all([page.context().waitForEvent('page'), main().getByRole('link', { name: 'Open the audit log in its own page' }).click()]);
    await sheet.getByRole('table', { name: 'Changes, newest first' }).getByText('February rent').waitFor();
    await sheet.close();
  });
});
