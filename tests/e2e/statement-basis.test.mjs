// Profit and loss and the balance sheet switch between the accrual and the
// cash basis in a real browser: an invoice partly paid and a bill unpaid
// count in full on the one, only as paid on the other, and the sheet balances on both.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { callApi, createCompany, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

describe('the statements on either basis', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const article = (name) => page.getByRole('article', { name });
  const totalOf = (statement, label) => statement.locator('tr', { hasText: label }).first().innerText();

  test('a company with an invoice partly paid, a bill unpaid and a plain entry', async () => {
    await createCompany(page, server, 'Basis Rentals');
    const id = Object.fromEntries((await callApi(page, 'GET', '/api/accounts')).map((a) => [a.code, a.id]));
    const entry = (date, debit, credit, amount) => callApi(page, 'POST', '/api/transactions', {
      date, description: 'Entry', lines: [{ account_id: id[debit], debit: amount, credit: 0 }, { account_id: id[credit], debit: 0, credit: amount }],
    });
    await entry('2026-01-02', '1000', '3000', 5000);
    const customer = await callApi(page, 'POST', '/api/payees', { name: 'Tenant', role: 'customer' });
    const invoice = await callApi(page, 'POST', '/api/invoices', {
      customer_id: customer.id, invoice_date: '2026-01-10', terms: 'Net 30',
      lines: [{ description: 'Rent', qty: 1, rate: 200, income_account_id: id['4000'] },
        { description: 'Parking', qty: 1, rate: 100, income_account_id: id['4100'] }],
    });
    await callApi(page, 'POST', `/api/invoices/${invoice.id}/finalize`);
    await callApi(page, 'POST', `/api/invoices/${invoice.id}/payments`, { paid_date: '2026-01-20', amount: 100, bank_account_id: id['1000'] });
    const vendor = await callApi(page, 'POST', '/api/payees', { name: 'Insurer', role: 'vendor' });
    const bill = await callApi(page, 'POST', '/api/bills', {
      vendor_id: vendor.id, bill_date: '2026-01-15',
      lines: [{ description: 'Cover', expense_account_id: id['6020'], amount: 300 }, { description: 'Ladder', expense_account_id: id['1500'], amount: 50 }],
    });
    await callApi(page, 'POST', `/api/bills/${bill.id}/post`);
    await entry('2026-01-25', '6000', '1000', 20.5);
  });

  test('profit and loss shows its basis and switches to cash with the keyboard', async () => {
    await openScreen(page, '#/reports?view=profit-loss&start=2026-01-01&end=2026-01-31', 'Reports');
    const pl = article('Profit and loss');
    await pl.locator('.statement-head', { hasText: 'Accrual basis' }).waitFor();
    assert.match(await totalOf(pl, 'Total income'), /300\.00/);
    assert.match(await totalOf(pl, 'Net income'), /-20\.50/);

    const basis = page.getByRole('radiogroup', { name: 'Basis' });
    await basis.getByLabel('Accrual').focus();
    await page.keyboard.press('ArrowRight');
    await pl.locator('.statement-head', { hasText: 'Cash basis' }).waitFor();
    assert.equal(await basis.getByLabel('Cash').isChecked(), true);
    assert.match(await totalOf(pl, 'Total income'), /100\.00/);
    assert.match(await totalOf(pl, 'Net income'), /79\.50/);
    assert.match(page.url(), /basis=cash/);
    await screenshot(page, 'profit-and-loss-cash');
  });

  test('the balance sheet on the cash basis leaves out what the documents owe and still balances', async () => {
    await openScreen(page, '#/reports?view=balance-sheet&date=2026-01-31', 'Reports');
    const sheet = article('Balance sheet');
    await sheet.locator('.statement-head', { hasText: 'Accrual basis' }).waitFor();
    assert.match(await totalOf(sheet, 'Total assets'), /5,329\.50/);

    const basis = page.getByRole('radiogroup', { name: 'Basis' });
    await basis.getByLabel('Cash').focus();
    await page.keyboard.press('Space');
    await sheet.locator('.statement-head', { hasText: 'Cash basis' }).waitFor();
    assert.match(await totalOf(sheet, 'Total assets'), /5,079\.50/);
    assert.match(await totalOf(sheet, 'Retained earnings'), /79\.50/);
    await sheet.getByText('Assets equal liabilities and equity.').waitFor();
    await screenshot(page, 'balance-sheet-cash');

    await basis.getByLabel('Accrual').focus();
    await page.keyboard.press('Space');
    await sheet.locator('.statement-head', { hasText: 'Accrual basis' }).waitFor();
    assert.match(await totalOf(sheet, 'Total assets'), /5,329\.50/);
    await sheet.getByText('Assets equal liabilities and equity.').waitFor();
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
