// Importing bank files in a real browser against the real server: a CSV of
// an unknown layout through the column-mapping step, then an OFX statement,
// each seen afterwards in the journal and the bank account's register; a
// statement imported twice, its account proposed and its rows marked.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import { callApi, createCompany, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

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

    // The same statement again: nothing new, both rows recognised before the import and left out.
    await openScreen(page, '#/import', 'Import');
    await chooseFile('statement.ofx');
    await main().getByText('2 rows were imported before. They are left out unless you tick them.').waitFor();
    await main().getByRole('button', { name: 'Import 0 rows' }).click();
    await main().getByText('0 imported, 2 left out, 0 duplicates, 0 errors.').waitFor();
    await screenshot(page, 'import-ofx-again');
    assertClean();
  });

  test('a statement imported twice proposes the account chosen the first time and marks its rows', async () => {
    await callApi(page, 'POST', '/api/accounts', { code: '1065', name: 'Main Street Bank', type: 'asset', is_bank: true });
    const chosen = (await call('GET', '/api/accounts')).find((a) => a.code === '1065');
    await openScreen(page, '#/', 'Dashboard');
    await openScreen(page, '#/import', 'Import');
    await chooseFile('remembered.ofx');
    const own = main().getByRole('table', { name: "The file's own accounts" });
    await own.getByRole('cell', { name: 'USD' }).waitFor();
    const into = own.getByLabel('Book Checking ...7788 to');
    assert.equal(await into.inputValue(), 'create', 'nothing to remember yet');
    await into.selectOption(String(chosen.id));
    await main().getByRole('button', { name: 'Import 3 rows' }).click();
    await main().getByText('3 imported, 0 duplicates, 0 errors.').waitFor();

    await main().getByRole('button', { name: 'Import another file' }).click();
    await chooseFile('remembered.ofx');
    await main().getByText('3 rows were imported before. They are left out unless you tick them.').waitFor();
    assert.equal(await into.inputValue(), String(chosen.id), 'the account of the first import is proposed');
    await own.getByText('as last time').waitFor();
    const rows = main().getByRole('table', { name: 'Rows to import' });
    assert.equal(await rows.getByText('duplicate', { exact: true }).count(), 3);
    assert.equal(await main().getByLabel('Import row 1').isChecked(), false, 'a duplicate is left out');
    await screenshot(page, 'import-duplicates-marked');

    // Another account: nothing is booked to it, so no row is marked; back again, the marks return.
    await into.selectOption('create');
    await main().getByRole('button', { name: 'Import 3 rows' }).waitFor();
    assert.equal(await rows.getByText('duplicate', { exact: true }).count(), 0);
    await into.focus();
    await into.selectOption(String(chosen.id));
    await main().getByRole('button', { name: 'Import 0 rows' }).waitFor();
    assert.equal(await rows.getByText('duplicate', { exact: true }).count(), 3);

    // A marked row ticked from the keyboard is imported all the same.
    const first = main().getByLabel('Import row 3');
    await first.focus();
    await first.press('Space');
    await main().getByRole('button', { name: 'Import 1 row' }).click();
    await main().getByText('1 imported, 2 left out, 0 duplicates, 0 errors.').waitFor();
    const accounts = await call('GET', '/api/accounts');
    assert.equal(accounts.filter((a) => a.name.startsWith('Checking ...7788')).length, 0, 'no second bank account');
    assertClean();
  });
});
