// The depreciation screen in a real browser against the real server: a
// building is added to a property, its figures for the tax year show, and
// the year is posted once; posting it again leaves it alone. A building
// whose cost is on no asset account is recorded on the books from its card.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const PROPERTY = '12 Elm Street';
const YEAR = new Date().getFullYear() - 1;

describe('depreciation of a rental building', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const idle = () => page.locator('.progress').first().waitFor({ state: 'detached' });

  test('a company with one property opens on the depreciation screen', async () => {
    await createCompany(page, server, 'Depreciation Rentals');
    const added = await page.evaluate(async (name) => (await fetch('/api/properties', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name }),
    })).status, PROPERTY);
    assert.equal(added, 200);
    await page.getByRole('link', { name: 'Depreciation' }).click();
    await heading('Depreciation').waitFor();
    await idle();
    await main().getByText('No depreciable items yet.').waitFor();
  });

  test('a building placed in service the year before shows its figures for the tax year', async () => {
    await page.getByRole('button', { name: 'Add item' }).click();
    const form = page.getByRole('dialog', { name: 'New depreciable item' });
    await form.getByLabel('Property').selectOption(PROPERTY);
    await form.getByLabel('Description').fill('Main house');
    await form.getByLabel('Kind').selectOption('residential_building');
    await form.getByLabel('Cost').fill('12,000');
    await form.getByLabel('Land value').fill('2000');
    await form.getByLabel('Placed in service').fill(`${YEAR - 1}-01-10`);
    await form.getByRole('button', { name: 'Add item' }).click();
    await form.waitFor({ state: 'detached' });

    const table = main().getByRole('table', { name: `Depreciable items of ${PROPERTY}` });
    const row = table.locator('tbody tr', { hasText: 'Main house' });
    await row.waitFor();
    const cells = await row.locator('td').allInnerTexts();
    // Basis 10,000.00 over 27.5 years: 11.5 months in the first year, then a whole year.
    assert.deepEqual(cells.slice(3, 9), ['12,000.00', '2,000.00', '10,000.00', '363.64', '712.12', '9,287.88']);
    await main().getByRole('img', { name: /Depreciation per tax year/ }).waitFor();
    await screenshot(page, 'depreciation-screen');
    // every column, the State last, inside its card without scrolling
    const state = table.getByRole('columnheader', { name: 'State' });
    const [header, card] = await Promise.all([state.boundingBox(), table.locator('xpath=ancestor::section[1]').boundingBox()]);
    assert.ok(header.x + header.width <= card.x + card.width, `the State column is cut: ${JSON.stringify({ header, card })}`);
  });

  test('posting the year writes one entry, and a second posting leaves it alone', async () => {
    for (const expected of [`${PROPERTY}: 363.64`, `Already posted before, left alone: ${PROPERTY}.`]) {
      await page.getByRole('button', { name: `Post ${YEAR}` }).click();
      const dialog = page.getByRole('dialog', { name: `Post depreciation for ${YEAR}?` });
      await dialog.getByRole('button', { name: `Post ${YEAR}` }).click();
      await dialog.waitFor({ state: 'detached' });
      await page.getByRole('status').filter({ hasText: `Depreciation for ${YEAR}` }).getByText(expected).waitFor();
    }
    await main().getByText(/posted \(entry \d+\)/).waitFor();

    const entries = await page.evaluate(async () => (await fetch('/api/transactions?search=Depreciation')).json());
    assert.equal(entries.length, 1);
    assert.equal(entries[0].date, `${YEAR}-12-31`);
    assert.deepEqual(entries[0].lines.map((l) => [l.account_name, l.debit, l.credit]),
      [['Depreciation', 363.64, 0], ['Accumulated Depreciation', 0, 363.64]]);
  });

  test('a building whose cost is on no asset account is recorded on the books', async () => {
    const notice = main().getByRole('note').filter({ hasText: 'The cost of Main house is on no asset account' });
    await notice.waitFor();
    await notice.getByRole('button', { name: 'Record Main house on the books' }).click();
    const dialog = page.getByRole('dialog', { name: 'Record on the books' });
    await dialog.getByText('Debit the building 10,000.00').waitFor();
    await dialog.getByText('Debit the land 2,000.00').waitFor();
    await dialog.getByLabel('Credit account').selectOption({ label: "3000 · Owner's Equity" });
    await dialog.getByText("Credit Owner's Equity 12,000.00").waitFor();
    await screenshot(page, 'depreciation-record-on-books');
    await dialog.getByRole('button', { name: 'Post entry' }).click();
    await dialog.waitFor({ state: 'detached' });
    await notice.waitFor({ state: 'detached' });

    const entries = await page.evaluate(async () => (await fetch('/api/transactions?search=Cost%20of%20Main%20house')).json());
    assert.equal(entries.length, 1);
    assert.equal(entries[0].date, `${YEAR - 1}-01-10`);
    assert.deepEqual(entries[0].lines.map((l) => [l.account_name, l.debit, l.credit]),
      [['Buildings', 10000, 0], ['Land', 2000, 0], ["Owner's Equity", 0, 12000]]);
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
