// The shared components, driven by keyboard alone in a real browser with
// the files the server serves.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { screenshot, withQuilbyAndBrowser } from './harness.mjs';

const PLAYGROUND = readFileSync(new URL('./playground.html', import.meta.url), 'utf8');

describe('shared components', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  async function fresh() {
    await page.goto(`${server.url}/api/version`); // any page of the server's origin
    await page.setContent(PLAYGROUND);
    await page.waitForFunction(() => window.ready === true);
  }
  const events = () => page.evaluate(() => window.events);
  const focusedLabel = () => page.evaluate(() => document.activeElement.labels?.[0]?.textContent || document.activeElement.textContent);

  test('a form is filled and sent by keyboard, and keeps its fields when refused', async () => {
    await fresh();
    await page.getByLabel('Memo').focus();
    await page.keyboard.type('refuse');
    await page.keyboard.press('Tab');
    await page.keyboard.type('1,234.5');
    await page.keyboard.press('Tab');
    assert.equal(await page.getByLabel('Amount').inputValue(), '1,234.50');
    assert.equal(await page.getByLabel('Date').inputValue(), '01/15/2026', 'a stored date shows in the company format');
    await page.keyboard.press('ControlOrMeta+a');
    await page.keyboard.type('3/5/2026');
    await page.keyboard.press('Tab');
    await page.keyboard.type('inc');
    await page.keyboard.press('Enter'); // takes the match, does not submit
    assert.equal(await page.getByLabel('Account', { exact: true }).inputValue(), '4000 · Rental Income');
    assert.deepEqual(await events(), []);

    await page.keyboard.press('Enter');
    await page.getByRole('alert').filter({ hasText: 'The books are closed through 2025-12-31.' }).waitFor();
    await screenshot(page, 'form-refused');
    const kept = {};
    for (const label of ['Memo', 'Amount', 'Date']) kept[label] = await page.getByLabel(label, { exact: true }).inputValue();
    assert.deepEqual(kept, { Memo: 'refuse', Amount: '1,234.50', Date: '03/05/2026' });

    await page.getByLabel('Memo').fill('rent');
    await page.getByLabel('Memo').press('Enter');
    await page.waitForFunction(() => window.events.length === 1);
    assert.deepEqual(await events(), [{ saved: { memo: 'rent', amount: '1234.50', date: '2026-03-05', account: 3 } }]);
    assert.equal(await page.locator('.form-error').textContent(), '');
  });

  test('an amount that is no amount is refused beside the form', async () => {
    await fresh();
    await page.getByLabel('Amount').fill('12,34');
    await page.getByLabel('Amount').press('Enter');
    await page.getByRole('alert').filter({ hasText: 'Enter an amount such as 1,234.50.' }).waitFor();
    assert.equal(await page.getByLabel('Amount').inputValue(), '12,34');
    assert.deepEqual(await events(), []);
  });

  test('the account picker moves with the arrows and Esc closes only its list', async () => {
    await fresh();
    await page.getByRole('button', { name: 'Open dialog' }).press('Enter');
    const dialog = page.getByRole('dialog', { name: 'A dialog' });
    await dialog.waitFor();
    const picker = dialog.getByRole('combobox');
    await picker.focus();
    await page.keyboard.type('1');
    await page.keyboard.press('ArrowDown');
    assert.equal(await dialog.getByRole('option', { selected: true }).textContent(), '1100 Accounts Receivable');
    await page.keyboard.press('Escape');
    assert.equal(await picker.getAttribute('aria-expanded'), 'false');
    assert.ok(await dialog.isVisible(), 'the first Esc closes the list only');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden' });
    assert.equal(await focusedLabel(), 'Open dialog', 'focus returns to the button that opened the dialog');
  });

  test('the data table moves between rows by keyboard and opens one with Enter', async () => {
    await fresh();
    const rows = page.locator('.data-table tbody tr');
    await rows.first().focus();
    const moves = [['ArrowDown', '1100'], ['ArrowDown', '4000'], ['End', '4010'], ['ArrowDown', '4010'], ['Home', '1000'], ['PageDown', '4010'], ['ArrowUp', '4000']];
    const seen = [];
    for (const [key] of moves) {
      await page.keyboard.press(key);
      seen.push([key, await page.evaluate(() => document.activeElement.cells[0].textContent)]);
    }
    assert.deepEqual(seen, moves);
    assert.equal(await page.locator('.data-table tbody tr[tabindex="0"]').count(), 1, 'one row is in the tab order');
    await page.keyboard.press('Enter');
    assert.deepEqual(await events(), [{ opened: 3 }]);

    await page.getByRole('button', { name: 'Name' }).press('Enter'); // sort by name
    assert.deepEqual(await rows.evaluateAll((trs) => trs.map((tr) => tr.cells[0].textContent)), ['1100', '1000', '4010', '4000']);
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
