// Purchase orders and recurring bills in a real browser against the real
// server: an order is typed with the keyboard, priced as quantity × rate,
// and "Convert to bill" opens the draft bill made from it; a monthly
// template two months behind gives its three due drafts from the bills
// screen, which says how many it made.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { callApi, createCompany, openScreen, withQuilbyAndBrowser } from './harness.mjs';

describe('purchase orders and recurring bills', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const heading = (name) => page.getByRole('heading', { level: 1, name });

  test('a typed order is converted into a draft bill', async () => {
    await createCompany(page, server, 'Alder Court');
    await callApi(page, 'POST', '/api/payees', { name: 'Acme Plumbing', role: 'vendor' });
    await openScreen(page, '#/purchase-orders', 'Purchase orders');
    const vendorsRead = page.waitForResponse((res) => res.url().endsWith('/api/vendors') && res.ok());
    await page.getByRole('button', { name: 'New purchase order' }).click();
    await heading('New purchase order').waitFor();
    await vendorsRead;
    await page.getByLabel('PO number').and(page.locator('[placeholder="PO-1001"]')).waitFor();

    const vendor = page.getByRole('combobox', { name: 'Vendor' });
    await vendor.fill('Acme');
    await page.getByRole('option', { name: 'Acme Plumbing' }).waitFor();
    await vendor.press('Enter');
    await page.getByLabel('PO date').fill('2026-05-04');
    await page.getByLabel('Description, line 1').fill('Valves');
    await page.keyboard.press('Tab');
    await page.keyboard.type('2.5');
    await page.keyboard.press('Tab');
    await page.keyboard.type('10.01');
    await page.keyboard.press('Tab');
    await page.keyboard.type('6080');
    await page.keyboard.press('Enter');
    await page.getByTestId('line-amount-1').filter({ hasText: '25.03' }).waitFor();
    await page.getByLabel('Description, line 1').press('Enter');
    await page.getByLabel('Description, line 2').and(page.locator(':focus')).waitFor();
    await page.keyboard.type('Pipe');
    await page.getByLabel('Rate, line 2').fill('40');
    await page.getByTestId('purchase-order-total').filter({ hasText: '65.03' }).waitFor();

    await page.getByRole('button', { name: 'Save purchase order' }).click();
    await heading('Purchase order PO-1001 — Acme Plumbing').waitFor();
    await page.locator('.badge', { hasText: 'Open' }).waitFor();

    await page.getByRole('button', { name: 'Convert to bill' }).click();
    await page.getByRole('dialog', { name: 'Convert this order to a bill?' }).getByRole('button', { name: 'Convert to bill' }).click();
    await heading(/^Bill BILL#\d+ — Acme Plumbing$/).waitFor();
    await page.locator('.badge', { hasText: 'Draft' }).waitFor();
    assert.equal(await page.getByLabel('Memo').inputValue(), 'From PO-1001');
    assert.equal(await page.getByLabel('Terms').inputValue(), 'Net 30');
    assert.equal(await page.getByLabel('Amount, line 1').inputValue(), '25.03');
    await page.getByTestId('bill-total').filter({ hasText: '65.03' }).waitFor();

    await openScreen(page, '#/purchase-orders', 'Purchase orders');
    await page.locator('tbody tr', { hasText: 'PO-1001' }).filter({ hasText: 'Converted' }).waitFor();
  });

  test('the due drafts of a monthly template are generated from the bills screen', async () => {
    const now = new Date();
    const back = new Date(now.getFullYear(), now.getMonth() - 2, 1);
    const first = `${back.getFullYear()}-${String(back.getMonth() + 1).padStart(2, '0')}-01`;
    const accounts = await callApi(page, 'GET', '/api/accounts');
    const vendors = await callApi(page, 'GET', '/api/vendors');
    await callApi(page, 'POST', '/api/recurring-bills', {
      vendor_id: vendors[0].id, name: 'Office rent', frequency: 'monthly', next_date: first, terms: 'Net 15', memo: 'Rent',
      lines: [{ description: 'Rent', amount: 1200, expense_account_id: accounts.find((a) => a.code === '6080').id }],
    });
    await openScreen(page, '#/recurring-bills', 'Recurring bills');
    await page.locator('tbody tr', { hasText: 'Office rent' }).filter({ hasText: 'Monthly' }).waitFor();

    await openScreen(page, '#/bills', 'Bills');
    const generate = page.getByRole('button', { name: 'Generate due bills (1)' });
    await generate.click();
    await page.getByText('Generated 3 draft bills from recurring schedules.').waitFor();
    await page.getByRole('button', { name: 'Generate due bills (0)' }).waitFor();
    await page.locator('.progress').first().waitFor({ state: 'detached' });
    assert.equal(await page.locator('tbody tr', { hasText: '1,200.00' }).count(), 3);

    await openScreen(page, '#/recurring-bills', 'Recurring bills');
    const next = new Date(now.getFullYear(), now.getMonth() + 1, 1);
    const nextIso = `${next.getFullYear()}-${String(next.getMonth() + 1).padStart(2, '0')}-01`;
    const template = (await callApi(page, 'GET', '/api/recurring-bills'))[0];
    assert.equal(template.next_date, nextIso);
  });
});
