// Invoices in a real browser against the real server: a customer added on
// the spot and a draft of three lines typed with the keyboard alone, edited,
// seen in the list and its figures; then finalized, paid in two parts, the
// money found in the checking account's register, the entries reached from
// the invoice and back, and a payment removed again.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createCompany, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

describe('invoices, from a keyboard-typed draft to the money in the bank', () => {
  let server;
  let browser;
  let page;
  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const heading = (name) => page.getByRole('heading', { level: 1, name });
  const info = (text) => page.locator('.notice-info', { hasText: text }).first().waitFor();
  const figure = (label) => page.locator('.figure', { hasText: label }).locator('.figure-value');
  const amounts = () => page.locator('[data-testid^="line-amount-"]').allInnerTexts();
  const valueBecomes = async (field, value) =>
    page.waitForFunction(({ element, wanted }) => element.value === wanted, { element: await field.elementHandle(), wanted: value });
  // Waits until the keyboard is in the field of that label.
  const focusedOn = (label) => page.waitForFunction((l) => document.activeElement?.getAttribute('aria-label') === l, label);

  test('a customer and a draft of three lines are typed with the keyboard, saved, edited and listed', async () => {
    await createCompany(page, server, 'Invoice Rentals');
    await openScreen(page, '#/invoices', 'Invoices');
    await page.getByRole('button', { name: 'New invoice' }).click();
    await heading('New invoice').waitFor();

    const customer = page.getByRole('combobox', { name: 'Customer' });
    await customer.fill('Acme Tenants');
    await page.getByRole('option', { name: 'Add “Acme Tenants” as a customer' }).waitFor();
    await customer.press('Enter');
    await info('Added Acme Tenants as a customer.');
    await page.getByLabel('Invoice date').fill('2026-01-31');
    await page.getByLabel('Terms').fill('Net 30');
    await valueBecomes(page.getByLabel('Due date'), '2026-03-02'); // the terms give the due date

    // Description, Tab, quantity, Tab, rate, Enter for the next line.
    await page.getByLabel('Description, line 1').focus();
    const lines = [['Consulting', '3', '33.33'], ['Stamps', '1.5', '0.01'], ['Materials', '', '100']];
    for (const [i, [description, qty, rate]] of lines.entries()) {
      await focusedOn(`Description, line ${i + 1}`);
      await page.keyboard.type(description);
      await page.keyboard.press('Tab');
      await focusedOn(`Quantity, line ${i + 1}`);
      await page.keyboard.type(qty);
      await page.keyboard.press('Tab');
      await focusedOn(`Rate, line ${i + 1}`);
      await page.keyboard.type(rate);
      if (i < lines.length - 1) await page.keyboard.press('Enter');
    }
    await page.getByTestId('invoice-total').filter({ hasText: '200.01' }).waitFor();
    assert.deepEqual(await amounts(), ['99.99', '0.02', '100.00']);
    assert.equal(await page.getByRole('combobox', { name: 'Income account, line 3' }).inputValue(), '4000 · Sales Revenue');

    await page.getByRole('button', { name: 'Save draft' }).click();
    await heading('Invoice INV-1001 — Acme Tenants').waitFor();
    await page.locator('.badge', { hasText: 'Draft' }).waitFor();

    // Reopened from the list, changed and saved again.
    await openScreen(page, '#/invoices', 'Invoices');
    await page.locator('tbody tr', { hasText: 'INV-1001' }).click();
    await heading('Invoice INV-1001 — Acme Tenants').waitFor();
    await page.getByLabel('Rate, line 3').waitFor();
    assert.equal(await page.getByLabel('Due date').inputValue(), '2026-03-02');
    await page.getByLabel('Rate, line 3').fill('150');
    await page.getByTestId('invoice-total').filter({ hasText: '250.01' }).waitFor();
    await Promise.all([page.waitForResponse((r) => r.request().method() === 'PUT' && r.status() === 200),
      page.getByRole('button', { name: 'Save draft' }).click()]);
    await info('Draft invoice saved.');

    await openScreen(page, '#/invoices', 'Invoices');
    const row = page.locator('tbody tr', { hasText: 'INV-1001' });
    assert.match(await row.innerText(), /Acme Tenants[\s\S]*Draft[\s\S]*250\.01/);
    await figure('Drafts').filter({ hasText: '250.01' }).waitFor();
    assert.equal(await figure('Outstanding').innerText(), '0.00');
    await screenshot(page, 'invoices-list');
    // the period's From and To stay together on one line
    const filters = page.getByRole('search', { name: 'Filter the invoices' });
    const tops = await Promise.all(['From', 'To'].map((l) => filters.getByLabel(l, { exact: true }).evaluate((el) => el.getBoundingClientRect().top)));
    assert.equal(tops[0], tops[1], 'From and To on one line');
  });

  test('the invoice is finalized, paid in two parts and the money is in the checking register', async () => {
    await page.locator('tbody tr', { hasText: 'INV-1001' }).click();
    await heading('Invoice INV-1001 — Acme Tenants').waitFor();
    await page.getByRole('button', { name: 'Finalize' }).click();
    await info('Invoice finalized and posted to the ledger.');
    await page.locator('.badge', { hasText: /Open|Overdue/ }).waitFor();
    assert.equal(await figure('Balance').innerText(), '250.01');
    const pill = await page.locator('.badge', { hasText: /Open|Overdue/ }).boundingBox();
    assert.ok(pill.width > 1.5 * pill.height && pill.height < 30, `the status pill keeps its shape: ${JSON.stringify(pill)}`);

    const pay = async (offered, amount, date, proposed) => {
      await page.getByRole('button', { name: 'Record payment' }).click();
      const dialog = page.getByRole('dialog', { name: 'Record payment' });
      await dialog.waitFor();
      assert.equal(await dialog.getByLabel('Amount').inputValue(), offered, 'the balance is offered');
      assert.equal(await dialog.getByLabel('Payment date').inputValue(), proposed, 'the date typed last is proposed, not today');
      await dialog.getByLabel('Amount').fill(amount);
      await dialog.getByLabel('Payment date').fill(date);
      const account = dialog.getByRole('combobox', { name: 'Deposited into' });
      await account.fill('1000');
      await account.press('Enter');
      await dialog.getByRole('button', { name: 'Record payment' }).click();
      await dialog.waitFor({ state: 'detached' });
    };
    await pay('250.01', '100', '2026-02-10', '2026-01-31');
    await figure('Balance').filter({ hasText: '150.01' }).waitFor();
    await pay('150.01', '150.01', '2026-02-20', '2026-02-10');
    await figure('Balance').filter({ hasText: '0.00' }).waitFor();
    await page.locator('.badge', { hasText: 'Paid' }).waitFor();
    assert.ok(await page.getByRole('button', { name: 'Record payment' }).isDisabled(), 'nothing is left to pay');
    const payments = page.getByRole('table', { name: 'Payments' }).locator('tbody tr');
    assert.equal(await payments.count(), 2);
    await screenshot(page, 'invoice-paid');

    const checking = await page.evaluate(async () => (await (await fetch('/api/accounts')).json()).find((a) => a.code === '1000').id);
    await openScreen(page, `#/journal?account=${checking}`, /^Register: .*Checking Account/);
    const register = page.getByRole('table', { name: /^Register, newest first/ });
    const received = register.locator('tbody tr').filter({ hasText: 'Payment — Invoice INV-1001' });
    await received.nth(1).waitFor();
    assert.equal(await received.count(), 2);
    assert.match(await received.first().innerText(), /150\.01[\s\S]*250\.01/, 'the newest payment brings the balance to the total');

    // From the invoice to its entries in the journal, and from an entry back to its invoice.
    await openScreen(page, '#/invoices', 'Invoices');
    await page.locator('tbody tr', { hasText: 'INV-1001' }).click();
    await page.getByRole('link', { name: /in the journal/ }).click();
    await heading('Journal').waitFor();
    const entries = page.getByRole('table', { name: /^Journal entries/ }).locator('tbody tr');
    await entries.nth(2).waitFor();
    await entries.filter({ hasText: 'Invoice INV-1001 — Acme Tenants' }).filter({ hasNotText: 'Payment' }).click();
    const owner = page.getByRole('dialog', { name: 'An entry of a document' });
    await owner.getByText('This entry was posted by invoice INV-1001.').waitFor();
    await owner.getByRole('link', { name: 'Open invoice INV-1001' }).click();
    await heading('Invoice INV-1001 — Acme Tenants').waitFor();

    // A payment removed, after a confirmation, puts its amount back on the balance.
    await page.getByRole('button', { name: 'Remove the payment of 150.01 on 2026-02-20' }).click();
    const confirm = page.getByRole('dialog', { name: 'Remove this payment?' });
    await confirm.getByText('The payment of 150.01 on 2026-02-20 and its ledger entry are deleted.', { exact: false }).waitFor();
    await confirm.getByRole('button', { name: 'Remove payment' }).click();
    await figure('Balance').filter({ hasText: '150.01' }).waitFor();
    await page.locator('.badge', { hasText: /Open|Overdue/ }).waitFor();
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
