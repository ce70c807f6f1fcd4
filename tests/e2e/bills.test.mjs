// Bills in a real browser against the real server: a bill with two expense
// lines is entered with the keyboard (its vendor added on the spot),
// approved, seen in payables on the balance sheet, paid in two parts, its
// remittance advice printed to PDF and read back, and finally its payments
// removed and the bill voided.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, openScreen, printedText, screenshot, withQuilbyAndBrowser } from './harness.mjs';

describe('bills, from entry to the remittance advice', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const info = (text) => page.locator('.notice-info', { hasText: text }).first().waitFor();
  const figure = (label) => page.locator('.figure', { hasText: label }).locator('.figure-value');

  test('a company is created and opens on the dashboard', async () => {
    await createCompany(page, server, 'Maple Court');
  });

  test('a bill with two expense lines is entered with the keyboard and approved', async () => {
    await openScreen(page, '#/bills', 'Bills');
    await page.getByRole('button', { name: 'New bill' }).click();
    await heading('New bill').waitFor();

    const vendor = page.getByRole('combobox', { name: 'Vendor' });
    await vendor.fill('Acme Plumbing');
    await page.getByRole('option', { name: 'Add “Acme Plumbing” as a vendor' }).waitFor();
    await vendor.press('Enter');
    await info('Added Acme Plumbing as a vendor.');
    await page.getByLabel("Vendor's bill number").fill('INV-77');
    await page.getByLabel('Bill date').fill('2026-03-02');

    const lines = [['Pipe repair', '6080', '120'], ['Water', '6010', '80']];
    for (const [i, [text, code, amount]] of lines.entries()) {
      await page.getByLabel(`Description, line ${i + 1}`).fill(text);
      const account = page.getByRole('combobox', { name: `Expense account, line ${i + 1}` });
      await account.fill(code);
      await account.press('Enter');
      await page.getByLabel(`Amount, line ${i + 1}`).fill(amount);
    }
    await page.getByLabel('Amount, line 2').press('Tab');
    await page.getByTestId('bill-total').filter({ hasText: '200.00' }).waitFor();

    await page.getByRole('button', { name: 'Approve' }).click();
    await heading('Bill INV-77 — Acme Plumbing').waitFor();
    // dated in the past with no terms, so already due
    await page.locator('.badge', { hasText: 'Overdue' }).waitFor();
    const lineRows = page.locator('table', { hasText: 'Expense lines' }).locator('tbody tr');
    assert.deepEqual(await lineRows.allInnerTexts(), ['Pipe repair\t6080 · Professional Services\t120.00', 'Water\t6010 · Utilities\t80.00']);
    assert.equal(await figure('Balance').innerText(), '200.00');
  });

  test('the approved bill is in the payables balance of the balance sheet', async () => {
    await openScreen(page, '#/reports', 'Reports');
    await page.getByRole('link', { name: 'Balance sheet' }).click();
    const sheet = page.getByRole('article', { name: 'Balance sheet' });
    await sheet.waitFor();
    await sheet.locator('tr', { hasText: 'Accounts Payable' }).filter({ hasText: '200.00' }).waitFor();
    await sheet.getByText('Assets equal liabilities and equity.').waitFor();
  });

  test('the bill is paid in two parts and its remittance advice prints', async () => {
    await openScreen(page, '#/bills', 'Bills');
    await page.locator('tbody tr', { hasText: 'INV-77' }).click();
    await heading('Bill INV-77 — Acme Plumbing').waitFor();

    // each payment proposes the date typed last: catching up an old year stays in it
    const pay = async (offered, amount, date, reference, proposed) => {
      await page.getByRole('button', { name: 'Pay bill' }).click();
      const dialog = page.getByRole('dialog', { name: 'Pay bill' });
      await dialog.waitFor();
      assert.equal(await dialog.getByLabel('Amount').inputValue(), offered, 'the balance is offered');
      assert.equal(await dialog.getByLabel('Payment date').inputValue(), proposed, 'the last date typed is proposed');
      await dialog.getByLabel('Amount').fill(amount);
      await dialog.getByLabel('Payment date').fill(date);
      await dialog.getByLabel('Check number or reference').fill(reference);
      await dialog.getByRole('button', { name: 'Record payment' }).click();
      await dialog.waitFor({ state: 'detached' });
    };
    await pay('200.00', '75.00', '2026-03-10', 'Check 1041', '2026-03-02');
    await figure('Balance').filter({ hasText: '125.00' }).waitFor();
    await pay('125.00', '125.00', '2026-03-20', 'Check 1042', '2026-03-10');
    await figure('Balance').filter({ hasText: '0.00' }).waitFor();
    await page.locator('.badge', { hasText: 'Paid' }).waitFor();
    assert.ok(await page.getByRole('button', { name: 'Pay bill' }).isDisabled(), 'nothing is left to pay');
    await screenshot(page, 'bill-paid');

    const text = await printedText(page, page.getByRole('link', { name: 'Print remittance' }).first(), 'remittance-advice',
      { format: 'Letter' });
    for (const expected of ['Maple Court', 'Remittance advice', 'Acme Plumbing', 'INV-77', '2026-03-10', 'Check 1041']) {
      assert.ok(text.includes(expected), `the advice shows ${expected}:\n${text}`);
    }
    const amounts = (label) => text.split('\n').find((l) => l.includes(label))?.trim().split(/\s{2,}/).pop();
    assert.deepEqual(['Bill total', 'Other payments', 'This payment', 'Balance still owed'].map(amounts),
      ['200.00', '125.00', '75.00', '0.00']);
    assert.ok(!text.includes('Print'), 'the print button stays off paper');
    assert.ok(!/Attn|··/.test(text), `blank contact details leave no trace:\n${text}`);
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });

  test('removing the payments reopens the bill, which can then be voided', async () => {
    for (const [amount, balance] of [['125.00', '125.00'], ['75.00', '200.00']]) {
      await page.getByRole('button', { name: new RegExp(`^Remove the payment of ${amount}`) }).click();
      const confirm = page.getByRole('dialog', { name: 'Remove this payment?' });
      await confirm.getByRole('button', { name: 'Remove payment' }).click();
      await confirm.waitFor({ state: 'detached' });
      await figure('Balance').filter({ hasText: balance }).waitFor();
    }
    await page.getByRole('button', { name: 'Void' }).click();
    const confirm = page.getByRole('dialog', { name: 'Void this bill?' });
    assert.equal(await confirm.getByLabel('Void date').inputValue(), '2026-03-20', 'the void proposes the last date typed');
    await confirm.getByRole('button', { name: 'Void bill' }).click();
    await confirm.waitFor({ state: 'detached' });
    await page.locator('.badge', { hasText: 'Void' }).waitFor();
    await figure('Balance').filter({ hasText: '0.00' }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Pay bill' }).count(), 0, 'a void bill takes no payment');
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
