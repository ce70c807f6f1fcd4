// Keeping the books by hand in a real browser against the real server: the
// account picker's choices, the register typed in place, payees, and typed
// work that survives a stale session, a failed save or a reload.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PASSWORD, arrived, evaluate, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const COMPANY = 'Birch Lane Rentals';

describe('keeping the books by hand', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const quick = () => page.locator('section', { has: page.getByRole('heading', { name: 'Quick entry' }) });
  const register = () => main().getByRole('table', { name: /^Register of/ });
  const newRow = () => page.getByRole('group', { name: 'New entry' });
  const rowOf = (text) => register().getByRole('row').filter({ hasText: text }).first();
  const info = (text) => page.locator('.notice-info', { hasText: text }).first().waitFor();
  const call = (method, path, body) => evaluate(page, async ([m, p, b]) => {
    const { request } = await import('/static/app/api.js');
    return request(m, p, { body: b, silent: true });
  }, [method, path, body]);
  const accountId = async (code) => (await call('GET', '/api/accounts')).find((a) => a.code === code).id;
  const balances = () => register().locator('[role="row"][data-index]').evaluateAll((rows) => rows.map((r) => {
    const cells = [...r.querySelectorAll('[role="cell"]')];
    return [cells[2].innerText, cells[8].innerText];
  }));

  function assertClean() {
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  }

  test('a company with a bank account, a card, a repairs account and a payee', async () => {
    await page.goto(`${server.url}/create`);
    await page.getByLabel('Company name').fill(COMPANY);
    await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page.getByLabel('Repeat the password').fill(PASSWORD);
    await Promise.all([arrived(page, `${server.url}/`), page.getByLabel('Repeat the password').press('Enter')]);
    await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();

    const checking = (await call('GET', '/api/accounts')).find((a) => a.code === '1000');
    await call('PUT', `/api/accounts/${checking.id}`, { ...checking, is_bank: true });
    await call('POST', '/api/accounts', { code: '6400', name: 'Repairs and Maintenance', type: 'expense' });
    await call('POST', '/api/payees', { name: 'Acme Plumbing', default_account_id: await accountId('6400') });
    await evaluate(page, async () => (await import('/static/app/accounts.js')).reloadAccounts());

    // The sidebar lists the registers of the bank account and the card.
    const registers = page.getByRole('navigation', { name: 'Subsystems' }).getByRole('list', { name: 'Registers' });
    await registers.getByRole('link', { name: 'Checking Account' }).waitFor();
    const listed = await registers.getByRole('link').allInnerTexts();
    assert.deepEqual(['Checking Account', 'Credit Cards'].filter((name) => !listed.includes(name)), [], 'bank and card accounts');
    assert.ok(!listed.includes('Accounts Payable'), 'other liabilities have no sidebar register');
    assertClean();
  });

  test('the account picker ranks word matches first and Tab takes only a certain one', async () => {
    await openScreen(page, '#/journal', 'Journal');
    const picker = quick().getByLabel(/or other account/);
    const offer = (typed) => quick().getByRole('option', { name: `New account “${typed}”…`, selected: true });
    // typed text → the account Tab leaves chosen ('' for none), and whether Tab offered a new account instead
    const cases = [
      ['repai', '6400 · Repairs and Maintenance', false],
      ['6010', '6010 · Utilities', false],
      ['util', '6010 · Utilities', false],
      ['insur', '6020 · Insurance', false],
      ['epaid', '', true], // the only match is inside a word (Prepaid): never taken by Tab
      ['pay', '', false], // payable, payroll: several word matches to choose from
      ['revenue', '', false], // several accounts of revenue, none certain
      ['penses', '', true], // inside two names, at no word start
      ['zzz', '', true],
    ];
    const got = [];
    for (const [typed] of cases) {
      await picker.fill('');
      await picker.press('Tab'); // leaves nothing chosen
      await picker.fill(typed);
      await picker.press('Tab');
      const offered = (await offer(typed).count()) === 1;
      if (offered) await picker.press('Tab'); // a second Tab moves on, the text kept and marked
      const unchosen = (await picker.getAttribute('aria-invalid')) === 'true';
      got.push([typed, unchosen ? '' : await picker.inputValue(), offered]);
      await picker.focus();
      await picker.press('Escape');
    }
    assert.deepEqual(got, cases);

    // Tab, then Enter, makes the account the chart lacks.
    await picker.fill('epaid');
    await picker.press('Tab');
    await offer('epaid').waitFor();
    assert.equal(await evaluate(page, () => document.activeElement.getAttribute('role')), 'combobox', 'the offer keeps the keyboard');
    await picker.press('Enter');
    const made = page.getByRole('dialog', { name: 'New account' });
    assert.equal(await made.getByLabel('Name').inputValue(), 'epaid');
    await made.getByRole('button', { name: 'Cancel' }).click();
    await made.waitFor({ state: 'hidden' });
    await picker.focus();
    await picker.press('Escape');

    // The list puts the word match first, and the types of the screen before others.
    const firstOption = async (typed) => {
      await picker.fill(typed);
      const option = await quick().getByRole('option').first().innerText();
      await picker.press('Escape');
      return option.replace(/\s+/g, ' ').trim();
    };
    assert.equal(await firstOption('repai'), '6400 Repairs and Maintenance');
    assert.equal(await firstOption('other'), '6900 Other Expenses');
    await quick().getByText('Money in').click();
    assert.equal(await firstOption('other'), '4900 Other Income');
    await quick().getByText('Money out').click();

    // An account the chart lacks is made from the picker.
    await picker.fill('Snow Removal');
    await quick().getByRole('option', { name: 'New account “Snow Removal”…' }).waitFor();
    await picker.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'New account' });
    assert.equal(await dialog.getByLabel('Name').inputValue(), 'Snow Removal');
    assert.equal(await evaluate(page, () => document.activeElement.closest('.field').querySelector('label').textContent), 'Name *',
      'the dialog starts at its first field');
    await dialog.getByRole('button', { name: 'Create account' }).click();
    await dialog.waitFor({ state: 'hidden' });
    assert.match(await picker.inputValue(), /^6\d{3} · Snow Removal$/);
    await picker.fill('');
    await picker.press('Tab');
    assertClean();
  });

  test('the register: a row typed at the bottom, saved with Enter, changed in place, a split opened inline', async () => {
    const nav = page.getByRole('navigation', { name: 'Subsystems' });
    await nav.getByRole('link', { name: 'Checking Account' }).click();
    await page.getByRole('heading', { level: 1, name: 'Register: 1000 · Checking Account' }).waitFor();
    await register().getByText('No entries on this account yet').waitFor();

    // A payee picked while typing fills in its account.
    const row = newRow();
    await row.getByLabel('Reference').fill('101');
    await row.getByLabel('Payee or description').fill('acme');
    await row.getByRole('option', { name: /Acme Plumbing/ }).waitFor();
    await row.getByLabel('Payee or description').press('Enter');
    assert.equal(await row.getByLabel('Account').inputValue(), '6400 · Repairs and Maintenance');
    await row.getByLabel('Memo').fill('Kitchen tap');
    await row.getByLabel('Payment').fill('120.50');
    const top = () => row.evaluate((el) => el.getBoundingClientRect().top + window.scrollY);
    const before = await top();
    await row.getByLabel('Payment').press('Enter');
    await rowOf('Acme Plumbing').waitFor();
    await info('Saved: Acme Plumbing.');
    assert.equal(await top(), before, 'the message floats: the row being typed stays where it was');
    assert.equal(await row.getByLabel('Payee or description').inputValue(), '', 'Enter starts a new row');
    assert.equal(await evaluate(page, () => document.activeElement.getAttribute('aria-label')), 'Date');

    // A new name becomes a payee; the next row goes in with the keyboard alone.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.type('Tenant Jones');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await info('Added Tenant Jones as a payee.');
    await page.keyboard.press('Tab');
    await page.keyboard.type('4000');
    await page.keyboard.press('Tab');
    await page.keyboard.type('June rent');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.type('2000');
    await page.keyboard.press('Enter');
    await rowOf('Tenant Jones').waitFor();
    assert.deepEqual(await balances(), [['Acme Plumbing', '-120.50'], ['Tenant Jones', '1,879.50']]);
    assert.ok((await call('GET', '/api/payees')).some((p) => p.name === 'Tenant Jones'));

    // A row is changed where it stands.
    await rowOf('Acme Plumbing').click();
    const edit = page.getByRole('group', { name: /^Change the entry of/ });
    await edit.getByLabel('Payment').fill('125');
    await edit.getByLabel('Payment').press('Enter');
    await edit.waitFor({ state: 'detached' });
    await page.waitForFunction(() => document.querySelector('[data-index="1"] [role="cell"]:last-child')?.innerText === '1,875.00');
    assert.deepEqual(await balances(), [['Acme Plumbing', '-125.00'], ['Tenant Jones', '1,875.00']]);

    // A split entry: typed in place over two accounts, then opened inline.
    await row.getByLabel('Payee or description').fill('Hardware store');
    await row.getByLabel('Payment').fill('90');
    await row.getByRole('button', { name: 'Split' }).click();
    await row.getByLabel('Account, line 2').fill('6400');
    await row.getByLabel('Account, line 2').press('Enter');
    await row.getByLabel('Debit, line 2').fill('60');
    await row.getByLabel('Account, line 3').fill('6030');
    await row.getByLabel('Account, line 3').press('Enter');
    await row.getByLabel('Debit, line 3').fill('30');
    await row.locator('.balance-line', { hasText: 'Balanced' }).waitFor();
    await row.getByRole('button', { name: 'Save entry' }).click();
    const split = rowOf('Hardware store');
    await split.getByRole('button', { name: 'Split (2 lines)' }).click();
    const lines = register().getByRole('row', { name: /^Lines of the entry/ });
    assert.deepEqual(await lines.locator('tbody tr').allInnerTexts().then((t) => t.map((s) => s.replace(/\s+/g, ' ').trim())), [
      '1000 · Checking Account 90.00', '6400 · Repairs and Maintenance 60.00', '6030 · Office Supplies 30.00',
    ]);
    await page.evaluate(() => window.scrollTo(0, 0));
    await screenshot(page, 'register');

    // The chart of accounts leads to the same register.
    await openScreen(page, '#/accounts', 'Accounts');
    await main().getByRole('link', { name: 'Register of 1000 Checking Account' }).click();
    await page.getByRole('heading', { level: 1, name: 'Register: 1000 · Checking Account' }).waitFor();
    assertClean();
  });

  test('typed work is kept: another window learns of changes, a stale session keeps the row, leaving asks first', async () => {
    const other = await browser.context.newPage();
    await other.goto(`${server.url}/#/journal`);
    await other.getByRole('heading', { level: 1, name: 'Journal' }).waitFor();
    const otherList = other.getByRole('table', { name: 'Journal entries, newest first' });
    await otherList.getByText('Hardware store').waitFor();

    // A change here reaches the other window's list without a reload.
    const row = newRow();
    await row.getByLabel('Payee or description').fill('Water bill');
    await row.getByLabel('Account').fill('6010');
    await row.getByLabel('Account').press('Tab');
    await row.getByLabel('Payment').fill('45');
    await row.getByLabel('Payment').press('Enter');
    await rowOf('Water bill').waitFor();
    await otherList.getByText('Water bill').waitFor();

    // The other window locks the books; this one says so and keeps the typing.
    await row.getByLabel('Payee or description').fill('Electric bill');
    await row.getByLabel('Account').fill('6010');
    await row.getByLabel('Account').press('Tab');
    await row.getByLabel('Payment').fill('61.20');
    // a window just tall enough for the page, not scrolled: nothing but a fix keeps the row in view
    // (tall enough that the register's own height stays at its most)
    await page.setViewportSize({ width: 1280, height: 1000 });
    const bottom = await row.evaluate((el) => el.closest('[role="group"]').getBoundingClientRect().bottom + window.scrollY);
    await page.setViewportSize({ width: 1280, height: Math.max(Math.ceil(bottom) + 8, 910) });
    await evaluate(page, () => window.scrollTo(0, 0));
    await Promise.all([other.waitForURL(`${server.url}/select`), other.getByRole('button', { name: 'Lock and switch company' }).click()]);
    await page.getByRole('complementary', { name: 'Books locked elsewhere' }).waitFor();
    // the banner above pushed the screen down; the row being typed is kept in view
    await page.waitForFunction(() => {
      const box = document.querySelector('[role="group"][aria-label="New entry"]').getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;
    });
    await page.setViewportSize({ width: 1280, height: 860 });
    await row.getByLabel('Payment').press('Enter');
    await row.getByRole('alert').filter({ hasText: 'Nothing was saved: these books were locked, or another company was opened, in another window. What you typed is still here. Unlock the books again in this tab, then save again.' }).waitFor();
    assert.equal(await row.getByLabel('Payee or description').inputValue(), 'Electric bill');
    assert.equal(await row.getByLabel('Payment').inputValue(), '61.20');
    await screenshot(page, 'register-stale-session', { fullPage: false });

    // Unlocked again in this window, the same row saves.
    await page.getByRole('button', { name: 'Unlock again…' }).click();
    const unlock = page.getByRole('dialog', { name: /^Unlock/ });
    await unlock.getByLabel('Password').fill('not the password');
    await unlock.getByRole('button', { name: 'Unlock' }).click();
    await unlock.getByRole('alert').filter({ hasText: 'Incorrect password.' }).waitFor();
    await unlock.getByLabel('Password').fill(PASSWORD);
    await unlock.getByRole('button', { name: 'Unlock' }).click();
    await unlock.waitFor({ state: 'hidden' });
    await page.getByRole('complementary', { name: 'Books locked elsewhere' }).waitFor({ state: 'detached' });
    await row.getByRole('button', { name: 'Save entry' }).click();
    await rowOf('Electric bill').waitFor();
    await other.close();
    await evaluate(page, () => fetch('/api/ping', { cache: 'no-store' })); // after the closed page's closing notice

    // Leaving the screen or the page with typed work asks first.
    await row.getByLabel('Payee or description').fill('Half typed');
    const asked = page.waitForEvent('dialog');
    // the click ends only once the question is answered
    const clicked = page.getByRole('navigation', { name: 'Subsystems' }).getByRole('link', { name: 'Dashboard' }).click();
    const question = await asked;
    assert.deepEqual([question.type(), question.message()], ['confirm', 'You have typed something that is not saved yet. Leave and lose it?']);
    await question.dismiss();
    await clicked;
    // the page's own address, not the driver's last report of it
    assert.match(await evaluate(page, () => window.location.hash), /^#\/register\//, 'the screen stays');
    await page.getByRole('heading', { level: 1, name: /^Register: / }).waitFor();
    assert.equal(await row.getByLabel('Payee or description').inputValue(), 'Half typed');
    const unloading = page.waitForEvent('dialog');
    await page.close({ runBeforeUnload: true });
    const leaving = await unloading;
    assert.equal(leaving.type(), 'beforeunload');
    await leaving.dismiss();
    assert.equal(page.isClosed(), false, 'the page stays when the user says so');
    assert.equal(await row.getByLabel('Payee or description').inputValue(), 'Half typed');
    await row.getByLabel('Payee or description').fill('');
    assertClean();
  });

  test('dates and amounts as typed: the format on the field, a calendar, no silent rounding, reasons for a disabled Save', async () => {
    await openScreen(page, '#/journal', 'Journal');
    const box = quick();
    const date = box.getByRole('textbox', { name: 'Date', exact: true });
    const blocker = box.locator('.save-blocker');
    await date.fill('2026-13-45');
    await date.press('Tab');
    const format = 'YYYY-MM-DD';
    await box.locator('.field-error', { hasText: `Enter the date as ${format} (this company's date format)` }).waitFor();
    assert.match(await blocker.innerText(), /^Enter the date as YYYY-MM-DD/);

    await date.focus();
    await date.press('Alt+ArrowDown');
    const calendar = box.getByRole('dialog', { name: 'Choose a date' });
    await calendar.getByRole('button', { name: /15/ }).first().click();
    assert.match(await date.inputValue(), /^\d{4}-\d{2}-15$/);

    await box.getByLabel('Paid to, or description').fill('Bank charge');
    const amount = box.getByLabel('Amount');
    const reasons = [];
    for (const typed of ['0', '-5', '1.005']) {
      await amount.fill(typed);
      await amount.press('Tab');
      reasons.push([typed, await amount.inputValue(), await blocker.innerText()]);
    }
    assert.deepEqual(reasons, [
      ['0', '0.00', 'An amount of zero moves no money: enter the amount above zero.'],
      ['-5', '-5.00', 'Enter the amount without a minus: choose Money in above for money going the other way.'],
      ['1.005', '1.005', 'Amounts go to the cent: enter at most two decimals.'],
    ]);
    assert.ok(await box.getByRole('button', { name: 'Save entry' }).isDisabled());
    await box.getByLabel('Paid to, or description').fill('');
    await amount.fill('');

    await page.getByRole('button', { name: 'New journal entry' }).click();
    const dialog = page.getByRole('dialog', { name: 'New journal entry' });
    await dialog.waitFor();
    assert.equal(await evaluate(page, () => document.activeElement.getAttribute('placeholder')), format, 'the dialog starts at its date');
    await page.keyboard.press('Escape');
    assertClean();
  });

  test('the journal shows split lines inline, debit and credit, what the filter holds; search reaches memos and amounts', async () => {
    const long = 'Annual gutter cleaning and downspout repair for all units, including the garage and the shed behind it';
    await call('POST', '/api/transactions', {
      date: '2026-02-03', description: long, lines: [
        { account_id: await accountId('6400'), debit: '310.00', memo: 'Gutters' },
        { account_id: await accountId('1000'), credit: '310.00', memo: 'Check 102' },
      ],
    });
    await openScreen(page, '#/dashboard', 'Dashboard');
    await openScreen(page, '#/journal', 'Journal');
    const list = main().getByRole('table', { name: 'Journal entries, newest first' });
    const headers = await list.locator('thead th').allInnerTexts();
    assert.deepEqual(headers.map((h) => h.trim()), ['Date', 'Ref.', 'Description', 'Segment', 'Accounts', 'Debit', 'Credit', 'Receipts']);
    const summary = main().getByRole('status').filter({ hasText: 'entries shown' });
    await summary.filter({ hasText: '6 entries shown' }).waitFor();
    assert.equal(await summary.innerText(), '6 entries shown · debits and credits each 2,631.20');

    const clipped = list.locator('.cell-clip', { hasText: 'Annual gutter' });
    assert.equal(await clipped.getAttribute('title'), long);
    assert.ok(await clipped.evaluate((el) => el.scrollHeight > el.clientHeight && getComputedStyle(el).webkitLineClamp === '2'), 'cut at its second line');
    // the texts of an entry row take two lines at most, the accounts too
    const tallest = await list.locator('tbody td .cell-clip').evaluateAll((cells) => Math.max(...cells.map((c) => c.getBoundingClientRect().height / parseFloat(getComputedStyle(c).lineHeight))));
    assert.ok(tallest <= 2.05, `a text of the list takes ${tallest} lines`);

    await main().getByLabel('Show the lines of each entry').check();
    const split = list.locator('tr', { hasText: 'Hardware store' });
    const lineRows = split.locator('xpath=following-sibling::tr[contains(@class, "entry-line-row")]');
    assert.equal(await lineRows.count() >= 3, true);
    await page.evaluate(() => window.scrollTo(0, 0));
    await screenshot(page, 'journal');

    const search = page.getByRole('search').getByLabel('Search');
    for (const [typed, found] of [['kitchen tap', 'Acme Plumbing'], ['2,000', 'Tenant Jones'], ['61.20', 'Electric bill']]) {
      await search.fill(typed);
      await page.waitForFunction(() => new URLSearchParams(window.location.hash.split('?')[1]).get('search') !== null);
      await main().locator('.progress').first().waitFor({ state: 'detached' });
      await list.locator('tbody tr').first().filter({ hasText: found }).waitFor();
      const shown = await list.locator('tbody > tr:not(.entry-line-row)').allInnerTexts();
      assert.equal(shown.length, 1, `${typed}: ${shown.join(' | ')}`);
    }
    await search.fill('');
    assertClean();
  });

  test('the frame: the update check answers without a fault, the sidebar reaches the bottom, report rows are links, backups in the company date format', async () => {
    assert.deepEqual(browser.problems.responses.filter((r) => r.url.startsWith('/api/update-check')), []);
    const requested = [];
    page.on('request', (r) => requested.push(new URL(r.url()).pathname));
    await page.reload();
    await page.getByRole('heading', { level: 1 }).first().waitFor();
    await page.locator('.progress').first().waitFor({ state: 'detached' });
    assert.equal(requested.filter((p) => p === '/api/update-check').length, 1, 'the banner asks the update check once');

    await page.setViewportSize({ width: 1280, height: 420 });
    const sidebar = await page.locator('.sidebar').evaluate((el) => ({ bottom: el.getBoundingClientRect().bottom, overflow: getComputedStyle(el).overflowY, height: window.innerHeight }));
    assert.deepEqual(sidebar, { bottom: 420, overflow: 'auto', height: 420 });
    await page.setViewportSize({ width: 1280, height: 860 });

    await openScreen(page, '#/reports', 'Reports');
    const link = page.getByRole('article', { name: 'Profit and loss' }).getByRole('link', { name: /Repairs and Maintenance/ });
    assert.match(await link.evaluate((el) => getComputedStyle(el).textDecorationLine), /underline/);

    await call('PUT', '/api/company/profile', { date_format: 'MM/DD/YYYY' });
    await evaluate(page, async () => (await import('/static/app/dates.js')).setDateFormat('MM/DD/YYYY'));
    await openScreen(page, '#/settings?tab=security', 'Settings');
    const made = page.getByRole('table', { name: 'Backups, newest first' }).locator('tbody tr td').first();
    assert.match(await made.innerText(), /^\d{2}\/\d{2}\/\d{4} \d{2}:\d{2}$/);
    assertClean();
  });

  test('a new account made from a deposit row is income, its code follows its type, and the row gets the keyboard back', async () => {
    await openScreen(page, `#/register/${await accountId('1000')}`, 'Register: 1000 · Checking Account');
    const row = newRow();
    await row.getByLabel('Deposit').fill('75');
    const picker = row.getByLabel('Account');
    await picker.fill('Parking Fees');
    await row.getByRole('option', { name: 'New account “Parking Fees”…' }).waitFor();
    await picker.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'New account' });
    const code = dialog.getByLabel('Code');
    assert.equal(await dialog.getByLabel('Type').inputValue(), 'income', 'money in proposes income');
    const income = await code.inputValue();
    assert.match(income, /^4\d{3}$/);
    await dialog.getByLabel('Type').selectOption('expense');
    assert.match(await code.inputValue(), /^6\d{3}$/, 'the code follows the type');
    await dialog.getByLabel('Type').selectOption('income');
    assert.equal(await code.inputValue(), income);
    await dialog.getByRole('button', { name: 'Create account' }).click();
    await dialog.waitFor({ state: 'hidden' });
    assert.equal(await picker.inputValue(), `${income} · Parking Fees`);
    assert.equal(await evaluate(page, () => document.activeElement.getAttribute('aria-label')), 'Account', 'the row has the keyboard again');
    await row.getByLabel('Deposit').fill('');
    assertClean();
  });

  test('a short date is read in the company order and + or - moves it a day', async () => {
    // the company shows MM/DD/YYYY since the frame test
    await openScreen(page, `#/register/${await accountId('1000')}`, 'Register: 1000 · Checking Account');
    const date = newRow().getByLabel('Date');
    const year = new Date().getFullYear();
    await date.fill('1/5');
    await date.press('Tab');
    assert.equal(await date.inputValue(), `01/05/${year}`, 'no year is this year');
    await date.fill('12/30/25');
    await date.press('Tab');
    assert.equal(await date.inputValue(), '12/30/2025');
    const moved = [];
    for (const key of ['+', '+', '+', '-']) {
      await date.press(key);
      moved.push(await date.inputValue());
    }
    assert.deepEqual(moved, ['12/31/2025', '01/01/2026', '01/02/2026', '01/01/2026']);
    await date.fill('1-5');
    await date.press('-');
    assert.equal(await date.inputValue(), '1-5-', 'a dash inside a date being typed stays a dash');
    await date.fill('');
    await date.press('Tab');
    assertClean();
  });

  test('catching up last year: the date typed last is proposed again, and the dashboard and reports show last year in one choice', async () => {
    const last = new Date().getFullYear() - 1;
    await openScreen(page, `#/register/${await accountId('1000')}`, 'Register: 1000 · Checking Account');
    const date = newRow().getByLabel('Date');
    await date.fill(`12/30/${String(last).slice(2)}`);
    await date.press('Tab');
    await openScreen(page, '#/journal', 'Journal');
    assert.equal(await quick().getByRole('textbox', { name: 'Date', exact: true }).inputValue(), `12/30/${last}`, 'a new entry starts on the date typed last');

    // Last year's figures: the gutter repair of February is its one expense.
    await openScreen(page, '#/reports', 'Reports');
    await main().getByRole('group', { name: 'Period' }).getByRole('button', { name: 'Last year' }).click();
    const statement = page.getByRole('article', { name: 'Profit and loss' });
    await statement.getByText(`01/01/${last} to 12/31/${last}`).waitFor();
    assert.equal(await main().getByLabel('From').inputValue(), `01/01/${last}`);
    assert.match(await statement.getByRole('row', { name: /^Total expenses/ }).innerText(), /310\.00/);
    await main().getByRole('navigation', { name: 'Statements' }).getByRole('link', { name: 'Balance sheet' }).click();
    await main().getByRole('group', { name: 'Period' }).getByRole('button', { name: 'Last year' }).click();
    await page.getByRole('article', { name: 'Balance sheet' }).getByText(`As of 12/31/${last}`).waitFor();

    await openScreen(page, '#/dashboard', 'Dashboard');
    await main().getByLabel('Year', { exact: true }).selectOption({ label: `Last year (${last})` });
    const figures = main().getByRole('region', { name: `The year ${last}` });
    await figures.waitFor();
    assert.match(await figures.innerText(), new RegExp(`Expenses in ${last}\\s+310\\.00`));
    assertClean();
  });

  test('a dialog with typed content asks before Esc or × throws it away', async () => {
    await openScreen(page, '#/payees', 'Payees');
    await main().getByRole('button', { name: 'New payee' }).click();
    const dialog = page.getByRole('dialog', { name: 'New payee' });
    const name = dialog.getByRole('textbox', { name: /^Name/ });
    await name.fill('Gutter Pros');
    const asked = page.waitForEvent('dialog');
    const pressed = page.keyboard.press('Escape'); // ends once the question is answered
    const question = await asked;
    assert.deepEqual([question.type(), question.message()], ['confirm', 'You have typed something that is not saved yet. Leave and lose it?']);
    await question.dismiss();
    await pressed;
    assert.equal(await name.inputValue(), 'Gutter Pros', 'the typing stays when the user says so');
    const again = page.waitForEvent('dialog');
    const closing = dialog.getByRole('button', { name: 'Close' }).click();
    await (await again).accept();
    await closing;
    await dialog.waitFor({ state: 'hidden' });
    assertClean();
  });

  test('a payee picked in a new row brings the account and amount of its last entry', async () => {
    await openScreen(page, `#/register/${await accountId('1000')}`, 'Register: 1000 · Checking Account');
    const row = newRow();
    await row.getByLabel('Payee or description').fill('acme');
    await row.getByRole('option', { name: /Acme Plumbing/ }).waitFor();
    await row.getByLabel('Payee or description').press('Enter');
    // the repair of 125.00 (changed from 120.50 in place) is the last one
    await page.waitForFunction(() => document.querySelector('[role="group"][aria-label="New entry"] input[aria-label="Payment"]').value === '125.00');
    assert.equal(await row.getByLabel('Account').inputValue(), '6400 · Repairs and Maintenance');
    assert.equal(await row.getByLabel('Deposit').inputValue(), '');
    await row.getByLabel('Payee or description').fill('');
    await row.getByLabel('Payment').fill('');
    assertClean();
  });

  test('polish: the balance reads apart, a field message floats under its field, the export takes the dates shown', async () => {
    await openScreen(page, `#/register/${await accountId('1000')}`, 'Register: 1000 · Checking Account');
    assert.match(await main().locator('.register-summary').innerText(), /· balance -?[\d,]+\.\d{2}\./);
    const row = newRow();
    const fields = row.locator('.register-fields');
    const before = await fields.evaluate((el) => el.getBoundingClientRect().height);
    await row.getByLabel('Account').fill('pay');
    await row.getByLabel('Account').press('Tab');
    await row.locator('.field-error', { hasText: 'fits' }).waitFor();
    assert.equal(await fields.evaluate((el) => el.getBoundingClientRect().height), before, 'the row keeps its height');
    await row.getByLabel('Account').fill('');
    await row.getByLabel('Account').press('Tab');

    await openScreen(page, '#/journal?start=2026-01-01&end=2026-06-30', 'Journal');
    const exported = new URL(await main().getByRole('link', { name: 'Export CSV' }).getAttribute('href'), server.url);
    assert.deepEqual([exported.pathname, exported.searchParams.get('start'), exported.searchParams.get('end')],
      ['/api/export/transactions', '2026-01-01', '2026-06-30']);
    assertClean();
  });
  test('an entry with a receipt shows a paper clip on its register row, which opens the receipt', async () => {
    const entry = await call('POST', '/api/transactions', {
      date: '2026-06-20', description: 'Corner hardware', lines: [
        { account_id: await accountId('1000'), credit: 14 }, { account_id: await accountId('6400'), debit: 14 }],
    });
    await evaluate(page, async (id) => {
      const form = new FormData();
      form.append('entity_type', 'transaction');
      form.append('entity_id', String(id));
      form.append('file', new Blob(['Kitchen tap, 125.00'], { type: 'text/plain' }), 'tap-receipt.txt');
      const answer = await fetch('/api/attachments', { method: 'POST', body: form });
      if (!answer.ok) throw new Error(await answer.text());
    }, entry.id);
    await openScreen(page, `#/register/${await accountId('1000')}`, 'Register: 1000 · Checking Account');
    const clip = rowOf('Corner hardware').getByRole('button', { name: /^Receipts for the entry of .*: 1$/ });
    await clip.waitFor();
    assert.equal(await rowOf('Tenant Jones').getByRole('button', { name: /^Receipts for/ }).count(), 0, 'no clip on an entry without receipts');
    await clip.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: /^Receipts for the entry of/ });
    await dialog.getByText('tap-receipt.txt').waitFor();
    assert.equal(await dialog.getByRole('link', { name: 'Open' }).getAttribute('href'), `/api/attachments/${(await call('GET', `/api/attachments?entity_type=transaction&entity_id=${entry.id}`)).attachments[0].id}/file`);
    assert.equal(await page.getByRole('group', { name: /^Change the entry of/ }).count(), 0, 'the clip opens the receipts, not the row');
    await screenshot(page, 'register-receipt', { fullPage: false });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden' });
    assertClean();
  });
});
