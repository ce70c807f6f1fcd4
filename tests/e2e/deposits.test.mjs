// A security deposit in a real browser: received into the checking account,
// part of it kept for a repair and the rest refunded, which closes it; the
// printed report then ties the records to the liability account.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { callApi, createCompany, openScreen, withQuilbyAndBrowser } from './harness.mjs';

describe('security deposits', () => {
  let server;
  let browser;
  let page;
  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');

  // Picks an account in a combobox by typing its code, as a keyboard user does.
  async function pick(scope, label, code) {
    const box = scope.getByRole('combobox', { name: label });
    await box.fill(code);
    await box.press('Enter');
  }

  test('a deposit is received, part kept for a repair and the rest refunded', async () => {
    await createCompany(page, server, 'Deposit Rentals');
    const rosa = await callApi(page, 'POST', '/api/payees', { name: 'Rosa Diaz', role: 'customer' });

    await openScreen(page, '#/deposits', 'Security deposits');
    await main().getByRole('button', { name: 'Receive a deposit' }).click();
    let form = page.getByRole('dialog', { name: 'Receive a security deposit' });
    // the tenant is one of the customers, taken from the list with the keyboard
    const tenant = form.getByRole('combobox', { name: 'Tenant' });
    await tenant.fill('dia');
    await form.getByRole('option', { name: 'Rosa Diaz' }).waitFor();
    await tenant.press('Enter');
    assert.equal(await tenant.inputValue(), 'Rosa Diaz');
    await form.getByLabel('Unit').fill('3A');
    await form.getByLabel('Received on').fill('2026-02-01');
    await form.getByLabel('Amount').fill('1,500');
    await pick(form, 'Deposited into', '1000');
    await form.getByRole('button', { name: 'Receive deposit' }).click();
    await form.waitFor({ state: 'hidden' });

    const table = main().getByRole('table', { name: 'Deposits' });
    const row = table.locator('tbody tr', { hasText: 'Rosa Diaz' });
    await row.waitFor();
    assert.match(await row.innerText(), /1,500\.00[\s\S]*held/);
    await row.click();
    const detail = page.getByRole('dialog', { name: 'Deposit of Rosa Diaz (3A)' });
    await detail.waitFor();
    const [stored] = (await callApi(page, 'GET', '/api/deposits')).deposits;
    assert.equal(stored.tenant_id, rosa.id, 'the deposit names the customer it was taken from');

    await detail.getByRole('button', { name: 'Keep part' }).click();
    let movement = detail.getByRole('region', { name: 'Kept' });
    await movement.getByLabel('Date').fill('2026-08-31');
    await movement.getByLabel('Amount').fill('350');
    await pick(movement, 'Account', '4900');
    await movement.getByLabel('Notes').fill('Repair of the kitchen door');
    await Promise.all([page.waitForResponse((r) => r.url().endsWith('/events') && r.status() === 200),
      movement.getByRole('button', { name: 'Record: kept' }).click()]);
    await page.waitForFunction(() => document.querySelector('[data-testid="deposit-held"]')?.textContent === '1,150.00');

    await detail.getByRole('button', { name: 'Refund' }).click();
    movement = detail.getByRole('region', { name: 'Refunded' });
    await movement.getByLabel('Date').fill('2026-09-05');
    assert.equal(await movement.getByLabel('Amount').inputValue(), '1,150.00', 'a refund offers what is still held');
    assert.equal(await movement.getByRole('combobox', { name: 'Account' }).inputValue(), '1000 · Checking Account');
    await Promise.all([page.waitForResponse((r) => r.url().endsWith('/events') && r.status() === 200),
      movement.getByRole('button', { name: 'Record: refunded' }).click()]);
    await page.waitForFunction(() => document.querySelector('[data-testid="deposit-status"]')?.textContent === 'closed');
    assert.equal(await detail.getByTestId('deposit-held').textContent(), '0.00');
    const movements = await detail.getByRole('table', { name: 'Movements' }).locator('tbody tr').allInnerTexts();
    assert.equal(movements.length, 3);
    assert.match(movements[1], /Kept[\s\S]*Other Income[\s\S]*350\.00[\s\S]*kitchen door/);
    assert.match(movements[2], /Refunded[\s\S]*Checking Account[\s\S]*1,150\.00/);
    await detail.getByRole('button', { name: 'Close' }).first().click();

    const report = await page.context().newPage();
    await report.goto(`${server.url}/reports/security-deposits?as_of=2026-09-30&closed=1`);
    const text = await report.locator('main').innerText();
    assert.match(text, /Rosa Diaz[\s\S]*closed/);
    assert.match(text, /The records agree with the ledger\./);
    assert.equal(await report.locator('[data-value="difference"]').textContent(), '0.00');
    assert.equal(await report.getByRole('button', { name: 'Print' }).isVisible(), true);
    await report.emulateMedia({ media: 'print' });
    assert.equal(await report.getByRole('button', { name: 'Print' }).isVisible(), false, 'no print button on paper');
    await report.close();
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
