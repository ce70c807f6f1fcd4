// A new user's first use of the ledger screens, in a real browser
// against the real server: create a company, set up accounts, a property
// and a payee, post a quick entry and a batch, find them in the register
// and the statements, edit one, close the books and meet the refusal,
// change the password, lock and unlock, and finally reset the books.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PASSWORD, arrived as arrivedAt, evaluate, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const COMPANY = 'Elm Street Rentals';
const NEW_PASSWORD = 'staple battery horse';
const PROPERTY = '12 Elm Street';

describe('the ledger screens, walked as a new user', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const dialog = (name) => page.getByRole('dialog', { name });
  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const idle = () => page.locator('.progress').first().waitFor({ state: 'detached' });
  const goto = (hash, title) => openScreen(page, hash, title);
  const rowOf = (table, text) => table.locator('tbody tr', { hasText: text }).first();
  const cells = async (row) => {
    await row.waitFor();
    return row.locator('td').allInnerTexts();
  };
  const info = (text) => page.locator('.notice-info', { hasText: text }).first().waitFor();
  // A whole screen as the user sees it once the confirmations have faded.
  async function shot(name) {
    await evaluate(page, async () => (await import('/static/app/notices.js')).clearNotices());
    await evaluate(page, () => window.scrollTo(0, 0));
    await screenshot(page, name);
  }
  // Picks an account in a combobox by typing its code, as a keyboard user does.
  async function pick(combobox, code) {
    await combobox.fill(code);
    await combobox.press('Enter');
  }

  const arrived = (url) => arrivedAt(page, url);

  // Script errors and failed files are faults wherever they happen.
  function assertClean() {
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  }

  test('a new company is created on the server-rendered page and opens on the dashboard', async () => {
    const res = await page.goto(`${server.url}/create`).catch(() => null);
    assert.ok(res && res.status() === 200 && new URL(page.url()).pathname === '/create',
      `the create page answers (status ${res && res.status()}, at ${page.url()})`);
    await page.getByLabel('Company name').fill(COMPANY);
    await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page.getByLabel('Repeat the password').fill(PASSWORD);
    await Promise.all([arrived(`${server.url}/`), page.getByLabel('Repeat the password').press('Enter')]);
    await heading('Dashboard').waitFor();
    await idle();
    assert.equal(await page.locator('.company-name').textContent(), COMPANY);
    assertClean();
  });

  test('accounts: a bank account is marked, a sub-account is made and classified, refusals are shown', async () => {
    await goto('#/accounts', 'Accounts');
    const table = main().getByRole('table', { name: 'Chart of accounts' });
    await rowOf(table, 'Checking Account').click();
    let form = dialog('Change the account');
    await form.getByLabel('Bank or cash account').check();
    await form.getByRole('button', { name: 'Save account' }).click();
    await form.waitFor({ state: 'hidden' });
    assert.match((await cells(rowOf(table, 'Checking Account'))).join(' '), /bank or cash/);

    await page.getByRole('button', { name: 'New account' }).click();
    form = dialog('New account');
    await form.getByLabel('Code').fill('6011');
    await form.getByLabel('Name').fill('Water and Sewer');
    await form.getByLabel('Parent account').selectOption({ label: '6010 · Utilities' });
    // The line that the name points to is offered first.
    const lineField = await form.getByLabel('Schedule E line').elementHandle();
    await page.waitForFunction((select) => select.value === 'utilities', lineField);
    const line = await lineField.evaluate((select) => select.options[select.selectedIndex].text);
    await form.getByRole('button', { name: 'Create account' }).click();
    await form.waitFor({ state: 'hidden' });
    const child = rowOf(table, 'Water and Sewer');
    assert.equal(await child.locator('.tree-depth-1').count(), 1, 'the new account sits under its parent');
    assert.match((await cells(child)).join(' '), new RegExp(`Schedule E: ${line.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`));

    // A duplicate code is refused beside the fields, which keep what was typed.
    await page.getByRole('button', { name: 'New account' }).click();
    form = dialog('New account');
    await form.getByLabel('Code').fill('1000');
    await form.getByLabel('Name').fill('Second checking');
    await form.getByRole('button', { name: 'Create account' }).click();
    await form.getByRole('alert').filter({ hasText: 'Account code 1000 already exists' }).waitFor();
    assert.equal(await form.getByLabel('Name').inputValue(), 'Second checking');
    await form.getByRole('button', { name: 'Cancel' }).click();
    await shot('accounts-tree');
    assertClean();
  });

  test('properties with address, type and day counts; a payee', async () => {
    await goto('#/properties', 'Properties');
    await page.getByRole('button', { name: 'New property' }).click();
    const form = dialog('New property');
    await form.getByLabel('Name').fill(PROPERTY);
    await form.getByLabel('Address').fill('12 Elm Street, Springfield, IL 62701');
    await form.getByLabel('Type').selectOption('2');
    await form.getByRole('button', { name: 'Add property' }).click();
    await form.waitFor({ state: 'hidden' });
    const row = rowOf(main().getByRole('table', { name: 'Properties' }), PROPERTY);
    assert.deepEqual(await cells(row), [PROPERTY, 'Multi-family residence', '12 Elm Street, Springfield, IL 62701']);

    await page.getByLabel(`Fair rental days, ${PROPERTY}`).fill('400');
    await page.getByRole('button', { name: `Save days for ${PROPERTY}` }).click();
    await page.getByRole('alert').filter({ hasText: 'Days must be between 0 and 366.' }).waitFor();
    await page.getByLabel(`Fair rental days, ${PROPERTY}`).fill('351');
    await page.getByLabel(`Personal use days, ${PROPERTY}`).fill('14');
    await page.getByRole('button', { name: `Save days for ${PROPERTY}` }).click();
    await info(`Days for ${PROPERTY}`);
    await goto('#/dashboard', 'Dashboard');
    await goto('#/properties', 'Properties');
    assert.equal(await page.getByLabel(`Personal use days, ${PROPERTY}`).inputValue(), '14', 'the counts were stored');
    await shot('properties');

    await goto('#/payees', 'Payees');
    await page.getByRole('button', { name: 'New payee' }).click();
    const payee = dialog('New payee');
    await payee.getByLabel('Name').fill('Acme Plumbing');
    await payee.getByLabel('Role').selectOption('vendor');
    await pick(payee.getByLabel('Default account'), '6010');
    await payee.getByLabel('City').fill('Springfield');
    await payee.getByLabel('Receives a 1099').check();
    await payee.getByRole('button', { name: 'Create payee' }).click();
    await payee.waitFor({ state: 'hidden' });
    assert.deepEqual(await cells(rowOf(main().getByRole('table', { name: 'Payees' }), 'Acme Plumbing')),
      ['Acme Plumbing', 'Vendor', '6010 · Utilities', 'Springfield', '', 'Yes']);
    await shot('payees');
    assertClean();
  });

  test('quick entries and a batch land in the register with running balances', async () => {
    await goto('#/journal', 'Journal');
    const quick = page.locator('section', { has: page.getByRole('heading', { name: 'Quick entry' }) });
    const save = quick.getByRole('button', { name: 'Save entry' });

    await quick.getByLabel('Paid to, or description').fill('Acme Plumbing');
    await quick.getByLabel('Amount').fill('1234.5');
    await quick.getByLabel('Amount').press('Tab');
    assert.equal(await quick.getByLabel('Amount').inputValue(), '1,234.50');
    assert.equal(await quick.getByLabel('Paid from').inputValue(), '1000 · Checking Account', 'the only bank account is taken');
    assert.ok(await save.isDisabled(), 'nothing to save without an account');
    await pick(quick.getByLabel('Expense or other account'), '6011');
    await quick.getByLabel('Segment').selectOption(PROPERTY);
    await save.click();
    await info('Saved: Acme Plumbing, 1,234.50.');

    await quick.getByText('Money in').click();
    await quick.getByLabel('Received from, or description').fill('May rent');
    await quick.getByLabel('Amount').fill('2000');
    await pick(quick.getByLabel('Income or other account'), '4000');
    await quick.getByLabel('Amount').press('Enter');
    await info('Saved: May rent, 2,000.00.');

    // The account of the earlier entry is suggested for the same payee.
    await quick.getByText('Money out').click();
    await quick.getByLabel('Paid to, or description').fill('Acme Plumbing');
    await quick.getByText('Suggested from 1 earlier entry').waitFor();
    assert.equal(await quick.getByLabel('Expense or other account').inputValue(), '6011 · Water and Sewer');
    assert.equal(await quick.getByLabel('Segment').inputValue(), PROPERTY);
    await quick.getByLabel('Paid to, or description').fill('');

    await page.getByRole('button', { name: 'Batch entry' }).click();
    const batch = dialog('Batch entry');
    const saveBatch = batch.getByRole('button', { name: 'Save batch' });
    await batch.getByLabel('Paid by or to').fill('Tenants');
    await batch.getByLabel('Total on the bank statement').fill('1,500');
    await batch.getByLabel('Memo, line 1').fill('Unit 1 June');
    await pick(batch.getByLabel('Account, line 1'), '4000');
    await batch.getByLabel('Amount, line 1').fill('700');
    await batch.getByLabel('Memo, line 2').fill('Unit 2 June');
    await pick(batch.getByLabel('Account, line 2'), '4000');
    await batch.getByLabel('Amount, line 2').fill('750');
    await batch.locator('.balance-line', { hasText: 'Difference 50.00' }).waitFor();
    assert.ok(await saveBatch.isDisabled(), 'an unbalanced batch cannot be saved');
    await batch.getByLabel('Amount, line 2').fill('800');
    await batch.locator('.balance-line', { hasText: 'Balanced' }).waitFor();
    await screenshot(page, 'batch-entry', { fullPage: false });
    await saveBatch.click();
    await batch.waitFor({ state: 'hidden' });
    await info('Batch of 2 entries saved.');

    const entries = main().getByRole('table', { name: 'Journal entries, newest first' });
    await rowOf(entries, 'Tenants — Unit 2 June').waitFor();
    assert.equal(await entries.locator('tbody tr').count(), 4);
    await shot('journal');

    await pick(page.getByRole('search').getByLabel('Account'), '1000');
    await heading('Register: 1000 · Checking Account').waitFor();
    const register = main().getByRole('table', { name: /^Register/ });
    await rowOf(register, 'Acme Plumbing').waitFor();
    const balances = await register.locator('tbody tr').evaluateAll((rows) => rows.map((r) => [r.cells[2].childNodes[0].textContent, r.cells[7].innerText]));
    assert.deepEqual(balances, [
      ['Tenants — Unit 2 June', '2,265.50'], ['Tenants — Unit 1 June', '1,465.50'], ['May rent', '765.50'], ['Acme Plumbing', '-1,234.50'],
    ]);
    await shot('register');
    assertClean();
  });

  test('an entry is edited in its dialog and the statements follow', async () => {
    const register = main().getByRole('table', { name: /^Register/ });
    await rowOf(register, 'Acme Plumbing').focus();
    await page.keyboard.press('Enter');
    const form = dialog('Change the entry');
    const saveEntry = form.getByRole('button', { name: 'Save entry' });
    await form.getByLabel('Debit, line 1').fill('1,200');
    await form.locator('.balance-line', { hasText: 'Difference 34.50' }).waitFor();
    assert.ok(await saveEntry.isDisabled(), 'an entry that does not balance cannot be saved');
    await form.getByLabel('Credit, line 2').fill('1200');
    await form.locator('.balance-line', { hasText: 'Balanced' }).waitFor();
    await screenshot(page, 'entry-edit', { fullPage: false });
    await saveEntry.click();
    await form.waitFor({ state: 'hidden' });
    await page.waitForFunction(() => document.querySelector('#main table tbody tr:last-child td:last-child')?.innerText === '-1,200.00');

    await goto('#/reports', 'Reports');
    const pl = page.getByRole('article', { name: 'Profit and loss' });
    await pl.waitFor();
    const totals = await pl.locator('tr.total-row, tr.grand-row').evaluateAll((rows) => rows.map((r) => r.innerText.replace(/\s+/g, ' ').trim()));
    assert.deepEqual(totals, ['Total income 3,500.00', 'Total expenses 1,200.00', 'Net income 2,300.00']);
    assert.equal(await pl.locator('.statement-head p').first().textContent(), COMPANY);
    await shot('profit-and-loss');
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.getByRole('navigation', { name: 'Subsystems' }).isVisible(), false, 'the printout is the statement alone');
    await shot('profit-and-loss-print');
    await page.emulateMedia({ media: 'screen' });

    await pl.getByRole('link', { name: /Water and Sewer/ }).click();
    const detail = page.getByRole('article', { name: 'Account detail' });
    await detail.waitFor();
    assert.deepEqual((await cells(detail.locator('tbody tr').first())).slice(2), ['Acme Plumbing', PROPERTY, '', '1,200.00', '', '1,200.00']);
    await shot('account-detail');

    await page.getByRole('link', { name: 'Balance sheet' }).click();
    const sheet = page.getByRole('article', { name: 'Balance sheet' });
    await sheet.waitFor();
    await sheet.getByText('Assets equal liabilities and equity.').waitFor();
    assert.match(await sheet.locator('tr', { hasText: 'Total assets' }).innerText(), /2,300\.00/);
    await shot('balance-sheet');

    await goto('#/dashboard', 'Dashboard');
    assert.match(await page.locator('.figure', { hasText: 'Net this year' }).innerText(), /2,300\.00/);
    await page.locator('.chart .u-over').nth(1).waitFor();
    await shot('dashboard');
    assertClean();
  });

  test('closed books refuse edits with the closing date; a used account cannot be retired', async () => {
    await goto('#/settings?tab=books', 'Settings');
    const close = page.locator('section', { has: page.getByRole('heading', { name: 'Closing date' }) });
    const today = await page.evaluate(async () => (await import('/static/app/dates.js')).todayIso());
    await close.getByLabel('Closed through').fill(today);
    await close.getByLabel('Note').fill('Year filed');
    await close.getByRole('button', { name: 'Close the books' }).click();
    await close.getByText('The books are closed through').waitFor();
    await page.locator('table', { hasText: 'Books closed through' }).first().waitFor();
    await shot('settings-books');

    await goto('#/journal', 'Journal');
    await rowOf(main().getByRole('table', { name: 'Journal entries, newest first' }), 'May rent').click();
    const form = dialog('Change the entry');
    await form.getByLabel('Description').fill('May rent, corrected');
    await form.getByRole('button', { name: 'Save entry' }).click();
    await form.getByRole('alert').filter({ hasText: `The books are closed through ${today}` }).waitFor();
    assert.equal(await form.getByLabel('Description').inputValue(), 'May rent, corrected', 'what was typed stays');
    await screenshot(page, 'closed-books-refusal', { fullPage: false });
    await form.getByRole('button', { name: 'Delete entry' }).click();
    await form.getByRole('button', { name: 'Delete', exact: true }).click();
    await form.getByRole('alert').filter({ hasText: 'The books are closed through' }).last().waitFor();
    await form.getByRole('button', { name: 'Cancel' }).click();

    await goto('#/accounts', 'Accounts');
    await rowOf(main().getByRole('table', { name: 'Chart of accounts' }), 'Checking Account').click();
    const account = dialog('Change the account');
    await account.getByRole('button', { name: 'Retire account' }).click();
    await account.getByRole('button', { name: 'Retire it' }).click();
    await account.getByRole('alert').filter({ hasText: 'This account has transactions and cannot be deleted. You can deactivate it instead.' }).waitFor();
    await account.getByRole('button', { name: 'Cancel' }).click();
    assertClean();
  });

  test('company settings: date format, logo and profile', async () => {
    await goto('#/settings', 'Settings');
    const display = page.locator('section', { has: page.getByRole('heading', { name: 'Dates and Segments' }) });
    await display.getByLabel('Show dates as').selectOption('MM/DD/YYYY');
    await display.getByRole('button', { name: 'Save' }).click();
    await info('Display settings saved.');

    const logo = page.locator('section', { has: page.getByRole('heading', { name: 'Logo' }) });
    await logo.getByLabel('Choose an image').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
    await logo.getByRole('alert').filter({ hasText: 'Choose a PNG, JPEG, GIF or WebP image.' }).waitFor();
    const png = Buffer.from(await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 160;
      canvas.height = 64;
      const g = canvas.getContext('2d');
      g.fillStyle = '#14532d';
      g.fillRect(0, 0, 160, 64);
      g.fillStyle = '#ecfdf5';
      g.font = 'bold 26px sans-serif';
      g.fillText('ELM ST', 24, 42);
      return canvas.toDataURL('image/png').split(',')[1];
    }), 'base64');
    await logo.getByLabel('Choose an image').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: png });
    await logo.getByRole('button', { name: 'Save logo' }).click();
    await info('Logo saved.');
    assert.match(await logo.getByRole('img', { name: 'Company logo' }).getAttribute('src'), /^data:image\/png;base64,/);

    const profile = page.locator('section', { has: page.getByRole('heading', { name: 'Company profile' }) });
    await profile.getByLabel('City').fill('Springfield');
    await profile.getByLabel('Phone').fill('555-0100');
    await profile.getByRole('button', { name: 'Save profile' }).click();
    await info('Company profile saved.');
    await shot('settings-company');

    await goto('#/journal', 'Journal');
    const first = await main().getByRole('table', { name: 'Journal entries, newest first' }).locator('tbody tr td').first().innerText();
    assert.match(first, /^\d{2}\/\d{2}\/\d{4}$/, 'dates show in the chosen format');
    assertClean();
  });

  test('the password changes, an older backup is refused, and the books lock and unlock', async () => {
    await goto('#/settings?tab=security', 'Settings');
    const card = page.locator('section', { has: page.getByRole('heading', { name: 'Password' }) });
    await card.getByLabel('Current password').fill(PASSWORD);
    await card.getByLabel(/^New password/).fill(NEW_PASSWORD);
    await card.getByLabel('Repeat the new password').fill(`${NEW_PASSWORD}x`);
    await card.getByText('The new passwords do not match.').waitFor();
    await card.getByLabel('Repeat the new password').fill(NEW_PASSWORD);
    await card.getByRole('button', { name: 'Change password' }).click();
    await info('Password changed.');

    const backups = page.getByRole('table', { name: 'Backups, newest first' });
    const before = rowOf(backups, 'Before a password change');
    await before.waitFor();
    await shot('settings-security');
    await before.getByRole('button', { name: /^Restore the backup/ }).click();
    const ask = dialog('Restore this backup?');
    await ask.getByRole('button', { name: 'Restore' }).click();
    await ask.getByRole('alert').filter({ hasText: 'This backup cannot be opened with the current password (it may predate a password change). Nothing was changed.' }).waitFor();
    await ask.getByRole('button', { name: 'Cancel' }).click();

    await page.getByRole('button', { name: 'Lock and switch company' }).click();
    await page.waitForURL(`${server.url}/select`);
    await page.getByRole('link', { name: new RegExp(COMPANY) }).click();
    await page.waitForURL(/\/unlock\//);
    // The old password is tried without leaving the page: while a slow key
    // derivation runs behind a navigation, no page is there to keep Quilby alive.
    const refused = await page.evaluate(async (password) => {
      const res = await fetch(window.location.pathname, { method: 'POST', body: new URLSearchParams({ password }) });
      return res.text();
    }, PASSWORD);
    assert.match(refused, /Incorrect password\./);
    await page.getByLabel('Password').fill(NEW_PASSWORD);
    await Promise.all([arrived(`${server.url}/`), page.getByLabel('Password').press('Enter')]);
    await heading('Dashboard').waitFor();
    await goto('#/journal?account=1', 'Register: 1000 · Checking Account');
    assertClean();
  });

  test('a reset asks for the typed word, then leaves empty books', async () => {
    await goto('#/settings?tab=security', 'Settings');
    await page.getByRole('button', { name: 'Reset the books…' }).click();
    const ask = dialog('Reset the books?');
    const go = ask.getByRole('button', { name: 'Reset the books' });
    assert.ok(await go.isDisabled(), 'nothing happens before the word is typed');
    await ask.getByLabel('Type RESET to confirm').fill('RESET');
    await go.click();
    await heading('Dashboard').waitFor();
    await idle();
    assert.match(await page.locator('.figure', { hasText: 'Net this year' }).innerText(), /0\.00/);
    await goto('#/journal', 'Journal');
    await main().getByText('No entries match.').waitFor();
    assertClean();
  });
});
