// Reconciling a month of the checking account in a real browser: the lines
// are ticked with the keyboard until the difference is zero, the statement is
// finished, its report read, and the reconciliation undone again; a long
// statement is ticked across its windows and its report read a window at a time.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, openScreen, withQuilbyAndBrowser } from './harness.mjs';

describe('bank reconciliation', () => {
  let server;
  let browser;
  let page;
  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');

  test('a month is reconciled to a difference of zero and undone', async () => {
    await createCompany(page, server, 'Reconcile Rentals');

    // The month: two rents in, a repair out; one rent of the next month stays off the statement.
    const posted = await page.evaluate(async () => {
      const accounts = await (await fetch('/api/accounts')).json();
      const id = (code) => accounts.find((a) => a.code === code).id;
      const post = async (date, description, amount, other) => {
        const bank = amount > 0 ? { debit: amount } : { credit: -amount };
        const side = amount > 0 ? { credit: amount } : { debit: -amount };
        const res = await fetch('/api/transactions', {
          method: 'POST', headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ date, description, lines: [{ account_id: id('1000'), ...bank }, { account_id: id(other), ...side }] }),
        });
        return res.status;
      };
      return [
        await post('2026-03-01', 'Rent unit 1', 1200, '4000'),
        await post('2026-03-05', 'Rent unit 2', 950.5, '4000'),
        await post('2026-03-18', 'Plumber', -310.25, '6900'),
        await post('2026-04-01', 'Rent unit 1 April', 1200, '4000'),
      ];
    });
    assert.deepEqual(posted, [200, 200, 200, 200]);

    await openScreen(page, '#/reconcile', 'Reconcile');
    const account = main().getByRole('combobox', { name: 'Account' });
    await account.fill('1000');
    await account.press('Enter');
    await main().getByLabel('Statement date').fill('2026-03-31');
    await main().getByLabel('Ending balance').fill('1,840.25');
    // the fields line up by their labels, the hint under the balance moving none of them
    const tops = await Promise.all([account, main().getByLabel('Statement date'), main().getByLabel('Ending balance')]
      .map((field) => field.evaluate((el) => el.getBoundingClientRect().top)));
    assert.deepEqual(tops, [tops[0], tops[0], tops[0]], 'the inputs of the statement line up');
    await main().getByRole('button', { name: 'Show the lines' }).click();

    const list = main().getByRole('listbox', { name: 'Lines of the statement' });
    const options = list.getByRole('option');
    await options.first().waitFor();
    assert.equal(await options.count(), 3, 'April is not offered on the March statement');
    const finish = main().getByRole('button', { name: 'Finish' });
    const difference = main().getByTestId('difference');
    assert.equal(await difference.textContent(), '1,840.25');
    assert.equal(await finish.isDisabled(), true);

    // Space ticks, the arrows move.
    await options.nth(0).focus();
    await page.keyboard.press('Space');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.querySelector('[data-testid="difference"]').textContent === '950.50');
    assert.equal(await finish.isDisabled(), true, 'Finish waits for a difference of zero');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.querySelector('[data-testid="difference"]').textContent === '0.00');
    assert.equal(await main().getByTestId('cleared').textContent(), '1,840.25');
    assert.equal(await options.nth(1).getAttribute('aria-selected'), 'true');

    await Promise.all([page.waitForResponse((r) => r.url().endsWith('/api/reconcile/finish') && r.status() === 200), finish.click()]);
    const history = main().getByRole('table', { name: 'Finished reconciliations' });
    const row = history.locator('tbody tr').first();
    await row.waitFor();
    assert.match(await row.innerText(), /2026-03-31[\s\S]*1000 · Checking Account[\s\S]*1,840\.25/);

    await row.getByRole('link', { name: 'Report' }).click();
    await page.getByRole('heading', { level: 1, name: 'Reconciliation report' }).waitFor();
    const report = main().getByRole('article', { name: 'Reconciliation report' });
    await report.waitFor();
    assert.equal(await report.getByRole('table', { name: 'Cleared' }).locator('tbody tr').count(), 3);
    assert.match(await report.getByRole('table', { name: 'Outstanding on that day' }).innerText(), /Nothing was outstanding/);
    await main().getByRole('link', { name: 'Back to reconcile' }).click();
    await main().getByRole('button', { name: 'Undo' }).waitFor();

    // In the register a reconciled row shows its lock, and says why when opened, before any change is typed.
    const bank = await page.evaluate(async () => (await (await fetch('/api/accounts')).json()).find((a) => a.code === '1000').id);
    await openScreen(page, `#/register/${bank}`, 'Register: 1000 · Checking Account');
    const register = main().getByRole('table', { name: /^Register of/ });
    const rowOf = (text) => register.locator('[role="row"][data-index]').filter({ hasText: text });
    await rowOf('Plumber').getByLabel('Reconciled: locked').waitFor();
    assert.equal(await rowOf('Rent unit 1 April').getByLabel('Reconciled: locked').count(), 0, 'April is not reconciled');
    await rowOf('Plumber').click();
    const why = register.getByRole('row', { name: /^Why the entry of .+ is locked$/ });
    assert.match(await why.innerText(), /part of a completed reconciliation, so it cannot be changed or deleted/);
    assert.equal(await page.getByRole('group', { name: /^Change the entry of/ }).count(), 0, 'no form to type into');
    await rowOf('Rent unit 1 April').click();
    const edit = page.getByRole('group', { name: /^Change the entry of/ });
    await edit.getByRole('button', { name: 'Delete entry' }).waitFor();
    await edit.getByRole('button', { name: 'Cancel' }).click();
    await why.getByRole('link', { name: 'Reconcile' }).click();
    await page.getByRole('heading', { level: 1, name: 'Reconcile' }).waitFor();

    await main().getByRole('button', { name: 'Undo' }).click();
    const confirm = page.getByRole('dialog', { name: 'Undo this reconciliation?' });
    await Promise.all([page.waitForResponse((r) => r.url().endsWith('/undo') && r.status() === 200),
      confirm.getByRole('button', { name: 'Undo' }).click()]);
    await main().getByText('None yet.').waitFor();
    const open = await page.evaluate(async () => {
      const accounts = await (await fetch('/api/accounts')).json();
      const bank = accounts.find((a) => a.code === '1000').id;
      return (await (await fetch(`/api/reconcile/prepare?account_id=${bank}&statement_date=2026-03-31`)).json()).lines.length;
    });
    assert.equal(open, 3, 'the lines are open again');
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });

  test('a long statement is ticked across its windows and its report comes a window at a time', async () => {
    await createCompany(page, server, 'Long Statement Rentals');
    // 505 deposits of 1.00 to 505.00, one window of 500 rows and one of 5.
    const posted = await page.evaluate(async () => {
      const accounts = await (await fetch('/api/accounts')).json();
      const id = (code) => accounts.find((a) => a.code === code).id;
      let ok = 0;
      for (let i = 1; i <= 505; i += 1) {
        const res = await fetch('/api/transactions', {
          method: 'POST', headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ date: '2026-05-02', description: `Deposit ${i}`,
            lines: [{ account_id: id('1000'), debit: i }, { account_id: id('4000'), credit: i }] }),
        });
        if (res.status === 200) ok += 1;
      }
      return ok;
    });
    assert.equal(posted, 505);

    await openScreen(page, '#/reconcile', 'Reconcile');
    const account = main().getByRole('combobox', { name: 'Account' });
    await account.fill('1000');
    await account.press('Enter');
    await main().getByLabel('Statement date').fill('2026-05-31');
    await main().getByLabel('Ending balance').fill('502.00');
    await main().getByRole('button', { name: 'Show the lines' }).click();
    const pages = main().getByRole('group', { name: 'Pages of the statement' }).first();
    await pages.getByText('Rows 1–500 of 505').waitFor();
    const options = main().getByRole('listbox', { name: 'Lines of the statement' }).getByRole('option');
    await options.first().focus();
    await page.keyboard.press('Space');
    await pages.getByRole('button', { name: 'Later' }).click();
    await pages.getByText('Rows 501–505 of 505').waitFor();
    await options.first().click();
    await page.waitForFunction(() => document.querySelector('[data-testid="difference"]').textContent === '0.00');
    await pages.getByRole('button', { name: 'Earlier' }).click();
    await pages.getByText('Rows 1–500 of 505').waitFor();
    assert.equal(await options.first().getAttribute('aria-selected'), 'true', 'a row ticked in another window stays ticked');
    const finish = main().getByRole('button', { name: 'Finish' });
    await Promise.all([page.waitForResponse((r) => r.url().endsWith('/api/reconcile/finish') && r.status() === 200), finish.click()]);

    const history = main().getByRole('table', { name: 'Finished reconciliations' });
    await history.locator('tbody tr').first().getByRole('link', { name: 'Report' }).click();
    const report = main().getByRole('article', { name: 'Reconciliation report' });
    await report.waitFor();
    const cleared = report.getByRole('table', { name: 'Cleared' });
    assert.equal(await cleared.locator('tbody tr').count(), 2);
    const outstanding = report.getByRole('table', { name: 'Outstanding on that day' });
    const outstandingPages = report.getByRole('group', { name: 'Pages of Outstanding on that day' }).first();
    await outstandingPages.getByText('Lines 1–500 of 503').waitFor();
    // The net of all 503 outstanding lines: 1 + ... + 505 less the two cleared.
    assert.match(await outstanding.locator('tfoot').innerText(), /127,263\.00/);
    await outstandingPages.getByRole('button', { name: 'Later' }).click();
    await outstandingPages.getByText('Lines 501–503 of 503').waitFor();
    assert.equal(await outstanding.locator('tbody tr').count(), 3);
    assert.match(await cleared.locator('tfoot').innerText(), /502\.00/);
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
