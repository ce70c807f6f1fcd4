// Receivables on paper, in a real browser against the real server: the aging
// screen as of a date, a customer's statement opened from it, and the printed
// statement and invoice saved as PDF, whose text must hold the invoice
// number, the customer and the amounts.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, evaluate, openScreen, printedText, screenshot, withQuilbyAndBrowser } from './harness.mjs';

describe('receivables aging, statements and printed invoices', () => {
  let server;
  let browser;
  let page;
  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  test('the aging opens a statement, and the statement and the invoice print to PDF', async () => {
    await createCompany(page, server, 'Harbor Lets');
    const made = await evaluate(page, async () => {
      const send = async (method, path, body) => {
        const res = await fetch(path, { method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
        const answer = await res.json();
        if (!res.ok) throw new Error(`${path}: ${JSON.stringify(answer)}`);
        return answer;
      };
      await send('PUT', '/api/company/profile', { address1: '12 Quay Road', city: 'Portland', state: 'ME', zip: '04101' });
      const accounts = await (await fetch('/api/accounts')).json();
      const code = (c) => accounts.find((a) => a.code === c).id;
      const customer = await send('POST', '/api/payees', { name: 'Wren Tenant', role: 'customer', addr1: '3 Birch Lane', city: 'Bangor', state: 'ME' });
      const invoice = async (number, due, rate) => {
        const { id } = await send('POST', '/api/invoices', {
          customer_id: customer.id, invoice_number: number, invoice_date: due, due_date: due,
          lines: [{ description: 'March rent', qty: 1, rate, income_account_id: code('4000') }],
        });
        await send('POST', `/api/invoices/${id}/finalize`, {});
        return id;
      };
      const rent = await invoice('HL-204', '2026-01-15', 1234.56);
      await send('POST', `/api/invoices/${rent}/payments`, { paid_date: '2026-02-01', amount: 234.56, bank_account_id: code('1000') });
      await invoice('HL-205', '2026-03-31', 80);
      return { rent };
    });

    await openScreen(page, '#/ar-aging?as_of=2026-03-31', 'Receivables aging');
    const row = page.getByRole('row', { name: /Wren Tenant/ });
    assert.deepEqual(await row.getByRole('cell').allInnerTexts(), ['80.00', '0.00', '0.00', '1,000.00', '0.00', '1,080.00']);
    assert.equal(await page.locator('[data-total="grand"]').innerText(), '1,080.00');
    await page.locator('[data-bar="d61_90"]').waitFor();
    await screenshot(page, 'receivables-aging');

    await row.getByRole('link', { name: 'Wren Tenant' }).click();
    await page.getByRole('heading', { level: 1, name: 'Statement — Wren Tenant' }).waitFor();
    await page.locator('[data-figure="due"]', { hasText: '1,080.00' }).waitFor();
    const statement = await printedText(page, page.getByRole('button', { name: 'Print' }), 'receivables-statement');
    for (const shown of ['Harbor Lets', '12 Quay Road', 'Wren Tenant', '3 Birch Lane', 'Bangor, ME', 'HL-204', 'HL-205', '1,080.00', '2026-03-31']) {
      assert.ok(statement.includes(shown), `the statement PDF shows ${shown}:\n${statement}`);
    }

    // As it stood at the end of January: HL-204 before its payment, HL-205 not yet issued.
    await page.getByLabel('As of').fill('2026-01-31');
    await page.locator('[data-figure="due"]', { hasText: '1,080.00' }).waitFor();
    await page.getByLabel('Balances', { exact: true }).selectOption({ label: 'As it stood on the date' });
    await page.waitForFunction(() => window.location.hash.includes('view=as-it-stood'));
    await page.locator('[data-figure="due"]', { hasText: '1,234.56' }).waitFor();
    assert.deepEqual(await page.getByRole('table', { name: 'Open invoices' }).getByRole('link').allInnerTexts(), ['HL-204']);
    // The aging it leads to shows the same day the same way.
    await page.getByRole('main').getByRole('link', { name: 'Receivables aging' }).click();
    await page.getByRole('heading', { level: 1, name: 'Receivables aging' }).waitFor();
    await page.locator('[data-total="grand"]', { hasText: '1,234.56' }).waitFor();

    await openScreen(page, `#/invoices/${made.rent}`, 'Invoice HL-204 — Wren Tenant');
    const invoice = await printedText(page, page.getByRole('button', { name: 'Print' }), 'receivables-invoice');
    for (const shown of ['Invoice HL-204', 'Wren Tenant', 'March rent', '1,234.56', '234.56', '1,000.00', 'Harbor Lets']) {
      assert.ok(invoice.includes(shown), `the invoice PDF shows ${shown}:\n${invoice}`);
    }
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
