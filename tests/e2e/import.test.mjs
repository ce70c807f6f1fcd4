// Importing bank files in a real browser against the real server: a CSV of
// an unknown layout through the column-mapping step, then an OFX statement,
// each seen afterwards in the journal and the bank account's register.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import { createCompany, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'io', 'import');
const fixture = (name) => ({ name, mimeType: 'application/octet-stream', buffer: readFileSync(join(FIXTURES, name)) });

describe('importing bank files', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const call = (method, path) => page.evaluate(async ([m, p]) => {
    const { request } = await import('/static/app/api.js');
    return request(m, p, { silent: true });
  }, [method, path]);
  const chooseFile = (name) => main().getByLabel('Choose a file…').setInputFiles(fixture(name));

  function assertClean() {
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  }

  test('a company to import into', async () => {
    await createCompany(page, server, 'Import Lane');
  });

  test('a CSV of an unknown layout goes through the column mapping and is imported', async () => {
    await openScreen(page, '#/import', 'Import');
    await chooseFile('bank.csv');
    await main().getByRole('heading', { name: 'Which column holds what in bank.csv?' }).waitFor();
    const sample = main().getByRole('table', { name: 'The first rows of the file' });
    assert.deepEqual(await sample.getByRole('columnheader').allInnerTexts(), ['Posted', 'Details', 'Debit/Credit', 'Kind']);
    assert.equal(await sample.getByRole('row').count(), 4, 'the header and the three rows');

    await main().getByLabel('Date', { exact: true }).selectOption('Posted');
    await main().getByLabel('Description or payee', { exact: true }).selectOption('Details');
    await main().getByLabel('Amount (one signed column)', { exact: true }).selectOption('Debit/Credit');
    await main().getByLabel('Money in', { exact: true }).selectOption('');
    await main().getByLabel('Money out', { exact: true }).selectOption('');
    await main().getByLabel('Category', { exact: true }).selectOption('Kind');
    await main().getByLabel("Name of this file's account", { exact: true }).fill('Card Checking');
    await main().getByLabel('Save this layout as', { exact: true }).fill('Card bank');
    assert.equal(await main().getByLabel('Date form', { exact: true }).inputValue(), 'mdy', 'proposed from the dates');
    assert.equal(await main().getByLabel('Decimal mark', { exact: true }).inputValue(), '.');
    await main().getByRole('button', { name: 'Read the file with these columns' }).click();

    await main().getByRole('heading', { name: 'Rows' }).waitFor();
    await main().getByText('3 rows: 1 money out, 2 money in. Read with the layout “Card bank”.').waitFor();
    const rows = main().getByRole('table', { name: 'Rows to import' });
    assert.equal(await rows.getByRole('row').count(), 4);
    // Every choice of a row is a plain select, reachable and changed from the keyboard.
    const category = main().getByLabel('Category of row 1');
    await category.focus();
    await category.press('ArrowDown');
    assert.notEqual(await category.inputValue(), '', 'the arrow key chose an account');
    await category.selectOption('');
    await screenshot(page, 'import-csv-preview');

    await main().getByRole('button', { name: 'Import 3 rows' }).click();
    await main().getByText('3 imported, 0 duplicates, 0 errors.').waitFor();
    const layouts = await call('GET', '/api/import/csv-mappings');
    assert.deepEqual(layouts.map((l) => l.name), ['Card bank']);

    await main().getByRole('link', { name: 'See the entries in the journal' }).click();
    await heading('Journal').waitFor();
    await main().getByRole('cell', { name: 'TENANT JONES' }).first().waitFor();
    assert.equal(await main().getByRole('cell', { name: 'TENANT JONES' }).count(), 2, 'both identical rows are imported');
    await main().getByRole('cell', { name: 'COFFEE BEANS LTD' }).waitFor();
    assertClean();
  });

  test('an OFX statement is imported and shows in its account register', async () => {
    await openScreen(page, '#/import', 'Import');
    await chooseFile('statement.ofx');
    await main().getByText('2 rows: 1 money out, 1 money in.').waitFor();
    const names = main().getByRole('region', { name: 'Accounts named in the file' });
    assert.equal(await names.getByLabel('Book Checking ...1234 to').inputValue(), 'create');
    assert.equal(await names.getByLabel('Type of the new account Checking ...1234').inputValue(), 'asset');
    await main().getByRole('button', { name: 'Import 2 rows' }).click();
    await main().getByText('2 imported, 0 duplicates, 0 errors.').waitFor();

    const account = (await call('GET', '/api/accounts')).find((a) => a.name === 'Checking ...1234');
    assert.ok(account && account.is_bank, 'the statement account is a new bank account');
    await openScreen(page, `#/journal?account=${account.id}`, `Register: ${account.code} · ${account.name}`);
    await main().getByText('CORNER HARDWARE #12').first().waitFor();
    await main().getByText('TENANT RENT MARCH').first().waitFor();

    // The same statement again: nothing new, both rows recognised.
    await openScreen(page, '#/import', 'Import');
    await chooseFile('statement.ofx');
    await main().getByRole('button', { name: 'Import 2 rows' }).click();
    await main().getByText('0 imported, 2 duplicates, 0 errors.').waitFor();
    await screenshot(page, 'import-ofx-again');
    assertClean();
  });
});
