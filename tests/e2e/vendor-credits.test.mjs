// Vendor credits in a real browser against the real server: two bills of a
// vendor are approved, a credit is typed with the keyboard and posted, and
// on "Apply to bills" it is spread over both bills, the screen refusing an
// amount above a bill's balance or the credit's remainder as it is typed.
// The bills then show the credit with a link back, and the editor asks
// before typed work is lost.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, evaluate, openScreen, withQuilbyAndBrowser } from './harness.mjs';

describe('vendor credits, from a typed credit to two settled bills', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const figure = (label) => page.locator('.figure', { hasText: label }).locator('.figure-value');

  test('a company with two approved bills of one vendor', async () => {
    await createCompany(page, server, 'Birch Lane');
    const made = await evaluate(page, async () => {
      const send = async (method, path, body) => {
        const res = await fetch(path, { method, headers: { 'Content-Type': 'application/json', Accept: 'application/json' }, body: JSON.stringify(body) });
        return res.json();
      };
      const accounts = await (await fetch('/api/accounts', { headers: { Accept: 'application/json' } })).json();
      const repairs = accounts.find((a) => a.code === '6080').id;
      const vendor = await send('POST', '/api/payees', { name: 'Acme Plumbing', role: 'vendor' });
      const ids = [];
      for (const [number, amount] of [['B-1', 80], ['B-2', 50]]) {
        const bill = await send('POST', '/api/bills', { vendor_id: vendor.id, bill_number: number, bill_date: '2026-03-01', lines: [{ description: 'Repair', expense_account_id: repairs, amount }] });
        await send('POST', `/api/bills/${bill.id}/post`, {});
        ids.push(bill.id);
      }
      return ids;
    });
    assert.equal(made.length, 2);
  });

  test('a credit is typed with the keyboard and posted', async () => {
    await openScreen(page, '#/vendor-credits', 'Vendor credits');
    const vendorsRead = page.waitForResponse((res) => res.url().endsWith('/api/vendors') && res.ok());
    await page.getByRole('button', { name: 'New vendor credit' }).click();
    await heading('New vendor credit').waitFor();
    await vendorsRead;

    const vendor = page.getByRole('combobox', { name: 'Vendor' });
    await vendor.fill('Acme');
    await page.getByRole('option', { name: 'Acme Plumbing' }).waitFor();
    await vendor.press('Enter');
    await page.getByLabel("Vendor's credit number").fill('CM-5');
    await page.getByLabel('Credit date').fill('2026-03-15');
    await page.getByLabel('Description, line 1').fill('Returned valve');
    const account = page.getByRole('combobox', { name: 'Expense account, line 1' });
    await account.fill('6080');
    await account.press('Enter');
    await page.getByLabel('Amount, line 1').fill('100');
    await page.getByLabel('Amount, line 1').press('Tab');
    await page.getByTestId('credit-total').filter({ hasText: '100.00' }).waitFor();

    await page.getByRole('button', { name: 'Post' }).click();
    await heading('Vendor credit CM-5 — Acme Plumbing').waitFor();
    await page.locator('.badge', { hasText: 'Open' }).waitFor();
    assert.equal(await figure('Remaining').innerText(), '100.00');
  });

  test('the credit is applied to both bills, within what each owes and what it holds', async () => {
    await page.getByRole('link', { name: 'Apply to bills' }).click();
    await heading('Apply credit CM-5 to bills').waitFor();
    const first = page.getByLabel('Amount to apply to bill B-1');
    const second = page.getByLabel('Amount to apply to bill B-2');
    const apply = page.getByRole('button', { name: 'Apply credit' });

    await first.fill('90');
    await page.getByText('More than the 80.00 still owed.').waitFor();
    assert.equal(await apply.isDisabled(), true);
    await first.fill('80');
    await second.fill('30');
    await page.getByText('That is more than the 100.00 left on this credit.').waitFor();
    assert.equal(await apply.isDisabled(), true);
    await second.fill('20');
    await page.getByTestId('apply-total').filter({ hasText: '100.00' }).waitFor();
    await apply.click();

    await heading('Vendor credit CM-5 — Acme Plumbing').waitFor();
    await page.locator('.badge', { hasText: 'Applied' }).waitFor();
    assert.equal(await figure('Remaining').innerText(), '0.00');
    const rows = page.locator('table', { hasText: 'Applications of the credit' }).locator('tbody tr');
    assert.equal(await rows.count(), 2);

    await page.getByRole('link', { name: 'B-2' }).click();
    await heading('Bill B-2 — Acme Plumbing').waitFor();
    assert.equal(await figure('Balance').innerText(), '30.00');
    assert.equal(await figure('Credits applied').innerText(), '20.00');
    await page.getByRole('link', { name: 'Credit CM-5' }).click();
    await heading('Vendor credit CM-5 — Acme Plumbing').waitFor();

    await openScreen(page, '#/bills', 'Bills');
    await page.locator('tbody tr', { hasText: 'B-1' }).filter({ hasText: 'Paid' }).waitFor();
  });

  test('a credit with nothing applied is voided on its screen', async () => {
    const id = await evaluate(page, async () => {
      const send = async (method, path, body) => (await fetch(path, { method, headers: { 'Content-Type': 'application/json', Accept: 'application/json' }, body: JSON.stringify(body) })).json();
      const accounts = await (await fetch('/api/accounts', { headers: { Accept: 'application/json' } })).json();
      const vendors = await (await fetch('/api/vendors', { headers: { Accept: 'application/json' } })).json();
      const credit = await send('POST', '/api/vendor-credits', { vendor_id: vendors[0].id, credit_date: '2026-03-20', lines: [{ expense_account_id: accounts.find((a) => a.code === '6080').id, amount: 12 }] });
      await send('POST', `/api/vendor-credits/${credit.id}/post`, {});
      return credit.id;
    });
    await openScreen(page, `#/vendor-credits/${id}`, `Vendor credit VC#${id} — Acme Plumbing`);
    await page.getByRole('button', { name: 'Void' }).click();
    const dialog = page.getByRole('dialog', { name: 'Void this credit?' });
    await dialog.getByLabel('Void date').fill('2026-03-21');
    await dialog.getByRole('button', { name: 'Void credit' }).click();
    await page.locator('.badge', { hasText: 'Void' }).waitFor();
    assert.equal(await figure('Remaining').innerText(), '0.00');
    assert.equal(await page.getByRole('link', { name: 'Apply to bills' }).count(), 0);
  });

  test('leaving a typed draft of a credit, a bill or an invoice asks first', async () => {
    for (const [hash, title] of [['#/vendor-credits/new', 'New vendor credit'], ['#/bills/new', 'New bill'], ['#/invoices/new', 'New invoice']]) {
      await openScreen(page, hash, title);
      await page.getByLabel('Memo').fill('half typed');
      const asked = new Promise((resolve) => page.once('dialog', async (dialog) => { resolve(dialog.message()); await dialog.dismiss(); }));
      await evaluate(page, () => { window.location.hash = '#/dashboard'; });
      assert.match(await asked, /not saved yet/, title);
      await heading(title).waitFor();
      assert.equal(await page.getByLabel('Memo').inputValue(), 'half typed', title);
      // told to go, it goes and the typed work is dropped
      page.once('dialog', (dialog) => dialog.accept());
      await openScreen(page, '#/dashboard', 'Dashboard');
    }
  });
});
