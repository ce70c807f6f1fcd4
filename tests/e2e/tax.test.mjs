// The tax forms in a real browser: rent invoiced on 28 December and paid on
// 3 January counts in the later year on the cash basis and in the earlier
// one on the accrual basis; a figure opens the accounts behind it and an
// account its entries; the printable page hides its controls on paper.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const YEAR = new Date().getFullYear() - 1;  // the year the screen opens on

describe('the tax forms of a year', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const call = (method, path, body) => page.evaluate(async ([m, p, b]) => {
    const answer = await fetch(p, { method: m, headers: { 'Content-Type': 'application/json' }, body: b && JSON.stringify(b) });
    return { status: answer.status, body: await answer.json() };
  }, [method, path, body]);
  const ok = async (method, path, body) => {
    const answer = await call(method, path, body);
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body;
  };
  const line = (key) => main().locator(`tr[data-line="${key}"]`);

  test('books with rent paid across the year end and a repair', async () => {
    await createCompany(page, server, 'Tax Rentals');

    await ok('POST', '/api/properties', { name: 'Maple' });
    await ok('POST', '/api/accounts', { code: '6400', name: 'Plumbing repairs', type: 'expense' });
    const accounts = Object.fromEntries((await ok('GET', '/api/accounts')).map((a) => [a.code, a.id]));
    const customer = await ok('POST', '/api/payees', { name: 'Tenant', role: 'customer' });
    const invoice = await ok('POST', '/api/invoices', {
      customer_id: customer.id, invoice_date: `${YEAR - 1}-12-28`, terms: 'Net 30', property_tag: 'Maple',
      lines: [{ description: 'Rent', qty: 1, rate: 1200, income_account_id: accounts['4000'] }],
    });
    await ok('POST', `/api/invoices/${invoice.id}/finalize`);
    await ok('POST', `/api/invoices/${invoice.id}/payments`, { paid_date: `${YEAR}-01-03`, amount: 1200, bank_account_id: accounts['1000'] });
    await ok('POST', '/api/transactions', {
      date: `${YEAR}-05-01`, description: 'Leak', property_tag: 'Maple',
      lines: [{ account_id: accounts['6400'], debit: 150 }, { account_id: accounts['1000'], credit: 150 }],
    });
  });

  test('the cash basis counts the rent when paid, the accrual basis when invoiced', async () => {
    await page.getByRole('link', { name: 'Tax forms' }).click();
    await heading('Tax forms').waitFor();
    const rents = line('rents_received');
    await rents.getByRole('button', { name: 'Income received, Maple: 1,200.00' }).waitFor();
    assert.deepEqual(await line('repairs').locator('td').allInnerTexts(), ['150.00', '150.00']);
    assert.deepEqual(await line('net').locator('td').allInnerTexts(), ['1,050.00', '1,050.00']);
    await screenshot(page, 'tax-schedule-e');

    await main().getByRole('radio', { name: 'Accrual' }).check();
    await main().getByRole('heading', { name: `Schedule E ${YEAR} · accrual basis` }).waitFor();
    assert.deepEqual(await line('rents_received').locator('td').allInnerTexts(), ['0.00', '0.00']);

    await main().getByLabel('Tax year').fill(String(YEAR - 1));
    await main().getByText(`No rental income or expenses in ${YEAR - 1}.`).or(line('rents_received')).first().waitFor();
    await line('rents_received').getByRole('button', { name: 'Income received, Maple: 1,200.00' }).waitFor();
    await main().getByRole('radio', { name: 'Cash' }).check();
    await main().getByText(`No rental income or expenses in ${YEAR - 1}.`).waitFor();
  });

  test('Form 8825 puts the repair on line 11, and a figure leads to the entries behind it', async () => {
    await main().getByLabel('Tax year').fill(String(YEAR));
    await main().getByLabel('Form', { exact: true }).selectOption('form-8825');
    await main().getByRole('heading', { name: `Form 8825 ${YEAR} · cash basis` }).waitFor();
    await line('11').getByRole('button', { name: '11 Repairs, Maple: 150.00' }).click();
    const dialog = page.getByRole('dialog', { name: '11 Repairs · Maple' });
    await dialog.getByRole('link', { name: '6400 Plumbing repairs' }).click();
    await heading('Reports').waitFor();
    const lines = main().getByRole('table', { name: 'Lines of 6400 · Plumbing repairs' });
    await lines.locator('tbody tr', { hasText: 'Leak' }).waitFor();
  });

  test('the printable Schedule E hides its controls on paper', async () => {
    await page.goto(`${server.url}/reports/schedule-e?start=${YEAR}-01-01&end=${YEAR}-12-31`);
    const print = page.getByRole('button', { name: 'Print' });
    await print.waitFor();
    assert.deepEqual(await page.locator('tr[data-line="rents_received"] td').allInnerTexts(), ['1,200.00', '1,200.00']);
    assert.deepEqual(await page.locator('th').evaluateAll((cells) => cells.filter((c) => !c.textContent.trim()).length), 0, 'no header cell is empty');
    await page.emulateMedia({ media: 'print' });
    await print.waitFor({ state: 'hidden' });
    await page.emulateMedia({ media: 'screen' });
  });

  test('the printable pages show and read their dates in the company format', async () => {
    await ok('PUT', '/api/company/profile', { date_format: 'DD/MM/YYYY' });
    await page.goto(`${server.url}/reports/schedule-e?start=${YEAR}-01-01&end=${YEAR}-12-31`);
    const from = page.getByLabel('From');
    await page.getByText(`01/01/${YEAR} to 31/12/${YEAR}`).waitFor();
    assert.equal(await from.inputValue(), `01/01/${YEAR}`);
    assert.equal(await page.getByLabel('To').inputValue(), `31/12/${YEAR}`);
    await from.fill(`1/2/${YEAR}`); // the first of February, day first
    await Promise.all([page.waitForURL((url) => url.searchParams.get('start') === `${YEAR}-02-01`), from.press('Enter')]);
    await page.getByText(`01/02/${YEAR} to 31/12/${YEAR}`).waitFor();
    assert.equal(await page.getByLabel('From').inputValue(), `01/02/${YEAR}`);
    await screenshot(page, 'schedule-e-day-first');

    // every page with a period: its fields in the format, and its address in ISO
    for (const [path, field] of [['/reports/cash-flow', 'From'], ['/reports/equity', 'To'], ['/reports/trial-balance', 'As of'],
      ['/reports/daily-balance', 'From'], ['/reports/security-deposits', 'As of'], ['/reports/form-8825', 'To'], ['/reports/property-pl', 'From']]) {
      await page.goto(`${server.url}${path}`);
      assert.match(await page.getByLabel(field, { exact: true }).inputValue(), /^\d{2}\/\d{2}\/\d{4}$/, path);
    }
    await ok('PUT', '/api/company/profile', { date_format: 'YYYY-MM-DD' });
  });
});
