// The payables reports in a real browser: a payment to a contractor made
// outside bills is recorded from the 1099 screen with the keyboard and makes
// the contractor reportable; the recipient statement prints to PDF with the
// payer's TIN and the recipient's masked; the open bill shows on the
// payables aging and under its window of the cash requirements, whose Pay
// action opens the bill.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, evaluate, openScreen, printedText, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const YEAR = new Date().getFullYear() - 1;

describe('1099 contractors, payables aging and cash requirements', () => {
  let server;
  let browser;
  let page;
  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');

  test('a payment outside bills makes a contractor reportable, and the statement prints', async () => {
    await createCompany(page, server, 'Cedar Lets');
    const made = await evaluate(page, async (year) => {
      const send = async (method, path, body) => {
        const res = await fetch(path, { method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
        const answer = await res.json();
        if (!res.ok) throw new Error(`${path}: ${JSON.stringify(answer)}`);
        return answer;
      };
      await send('PUT', '/api/company/profile', { company_name: 'Cedar Lets LLC', tax_id: '12-3456789' });
      const accounts = await (await fetch('/api/accounts')).json();
      const code = (c) => accounts.find((a) => a.code === c).id;
      const painter = await send('POST', '/api/payees', { name: 'Pat Painter', role: 'vendor', is_1099: true, tax_id: '987-65-4321', addr1: '9 Elm St' });
      await send('POST', '/api/payees', { name: 'No-TIN Roofer', role: 'vendor', is_1099: true });
      const bill = await send('POST', '/api/bills', {
        vendor_id: painter.id, bill_number: 'PP-7', bill_date: `${year}-05-01`, due_date: `${year}-05-31`,
        lines: [{ description: 'Hallway', expense_account_id: code('6900'), amount: 450 }],
      });
      await send('POST', `/api/bills/${bill.id}/post`, {});
      await send('POST', `/api/bills/${bill.id}/payments`, { paid_date: `${year}-06-01`, amount: 400, bank_account_id: code('1000') });
      return { bill: bill.id };
    }, YEAR);

    await openScreen(page, `#/1099?year=${YEAR}`, '1099 contractors');
    const painter = main().getByRole('row', { name: /Pat Painter/ });
    assert.deepEqual((await painter.getByRole('cell').allInnerTexts()).slice(0, 4), ['987-65-4321', '400.00', '0.00', '400.00']);
    await main().getByRole('row', { name: /No-TIN Roofer/ }).getByRole('link', { name: 'Tax id missing' }).waitFor();

    const form = main().getByRole('region', { name: 'Payments outside bills' });
    await form.getByLabel('Contractor').selectOption({ label: 'Pat Painter' });
    await form.getByLabel('Paid on').fill(`${YEAR}-07-15`);
    await form.getByLabel('Amount').fill('200');
    await form.getByLabel('Memo').fill('Touch-up, paid cash');
    await form.getByLabel('Memo').press('Enter');
    await form.getByRole('row', { name: /Touch-up, paid cash/ }).waitFor();
    await painter.getByText('600.00').waitFor();
    await painter.getByText('reportable').waitFor();
    await screenshot(page, 'contractors-1099');

    const text = await printedText(page, painter.getByRole('link', { name: 'Print statement of Pat Painter' }), 'recipient-statement', { format: 'Letter' });
    for (const shown of ['Cedar Lets LLC', '12-3456789', 'Pat Painter', '9 Elm St', '***-**-4321', '$600.00', String(YEAR)]) {
      assert.ok(text.includes(shown), `the statement shows ${shown}:\n${text}`);
    }
    assert.ok(!text.includes('987-65-4321'), 'the recipient TIN is masked');

    await openScreen(page, `#/ap-aging?as_of=${YEAR}-07-01`, 'Payables aging');
    assert.deepEqual(await main().getByRole('row', { name: /Pat Painter/ }).getByRole('cell').allInnerTexts(), ['0.00', '0.00', '50.00', '0.00', '0.00', '50.00']);

    await main().getByLabel('Balances', { exact: true }).selectOption({ label: 'As it stood on the date' });
    await page.waitForFunction(() => window.location.hash.includes('view=as-it-stood'));
    await main().locator('[data-total="grand"]', { hasText: '50.00' }).waitFor();
    await main().getByLabel('As of').fill(`${YEAR}-05-15`);
    await main().getByRole('row', { name: /Pat Painter/ }).getByText('450.00').first().waitFor();

    await openScreen(page, `#/cash-requirements?as_of=${YEAR}-07-01`, 'Cash requirements');
    const overdue = main().getByRole('region', { name: 'Overdue' });
    await overdue.getByRole('row', { name: /PP-7/ }).getByText('50.00').waitFor();
    await overdue.getByRole('link', { name: 'Pay PP-7 of Pat Painter' }).click();
    await page.waitForFunction((id) => window.location.hash === `#/bills/${id}`, made.bill);
  });
});
