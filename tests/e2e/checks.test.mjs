// Checks on paper, in a real browser against the real server: a payment in
// the checking register printed as a voucher check on Letter paper, nudged
// with the arrow keys and printed again where the offsets put it, the
// offsets kept for the company, a bill payment's check, and the cash
// diagnostics that lead back to the entries.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { callApi, createCompany, openScreen, printedText, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const POINTS_PER_INCH = 72;

// The page as a Letter PDF: its text, and each word with its place in points.
async function printCheck(sheet, name) {
  const dir = process.env.QUILBY_SCREENSHOT_DIR || join(process.cwd(), 'build', 'screenshots');
  mkdirSync(dir, { recursive: true });
  const file = join(dir, `${name}.pdf`);
  await sheet.pdf({ path: file, format: 'Letter', printBackground: true });
  const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
  const boxes = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  const words = [...boxes.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)<\/word>/g)]
    .map(([, x, y, word]) => ({ x: Number(x), y: Number(y), word }));
  const pages = (boxes.match(/<page /g) || []).length;
  return { text, words, pages };
}

const place = (printed, word) => {
  const found = printed.words.find((w) => w.word === word);
  assert.ok(found, `the PDF has the word ${word}: ${printed.words.map((w) => w.word).join(' ')}`);
  return found;
};

describe('printed checks and the cash diagnostics', () => {
  let server;
  let browser;
  let page;
  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  const today = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
  const shownToday = `${pad(now.getMonth() + 1)}/${pad(now.getDate())}/${now.getFullYear()}`;

  test('a register payment prints at the offsets the arrow keys set, and they are kept', async () => {
    await createCompany(page, server, 'Pier Street Flats');
    const accounts = await callApi(page, 'GET', '/api/accounts');
    const code = (c) => accounts.find((a) => a.code === c).id;
    await callApi(page, 'POST', '/api/transactions', {
      date: today, description: 'Dock Repairs — pilings', reference: '1043', lines: [
        { account_id: code('6020'), debit: 1234.56, credit: 0 }, { account_id: code('1000'), debit: 0, credit: 1234.56 }],
    });
    const vendor = await callApi(page, 'POST', '/api/payees', { name: 'Harbor Insurance', role: 'vendor' });
    const bill = await callApi(page, 'POST', '/api/bills', {
      vendor_id: vendor.id, bill_date: today, lines: [{ description: 'Cover', expense_account_id: code('6020'), amount: 450 }],
    });
    await callApi(page, 'POST', `/api/bills/${bill.id}/post`, {});
    await callApi(page, 'POST', `/api/bills/${bill.id}/payments`, { paid_date: today, amount: 450, bank_account_id: code('1000') });
    const made = { checking: code('1000'), bill: bill.id };

    await openScreen(page, `#/register/${made.checking}`, /^Register: /);
    const register = page.getByRole('table', { name: /^Register of/ });
    await register.getByRole('row').filter({ hasText: 'Dock Repairs' }).first().click();
    const printLink = page.getByRole('link', { name: 'Print check' });
    const [sheet] = await Promise.all([page.context().waitForEvent('page'), printLink.click()]);
    await sheet.waitForLoadState('load');
    await sheet.getByRole('button', { name: 'Print check' }).waitFor();
    const plain = await printCheck(sheet, 'check-plain');
    assert.equal(plain.pages, 1, 'the voucher check fills one Letter page');
    for (const shown of ['One thousand two hundred thirty-four and 56/100', '$**1,234.56', 'Dock Repairs', 'pilings', '1043', shownToday, 'Insurance', 'Pier Street Flats']) {
      assert.ok(plain.text.includes(shown), `the check PDF shows ${shown}:\n${plain.text}`);
    }
    assert.ok(!plain.text.includes('Reset offsets'), 'the controls stay off the paper');

    // 1/100 inch per key: ten to the right, five down
    await sheet.locator('body').click({ position: { x: 5, y: 400 } });
    for (let i = 0; i < 10; i++) await sheet.keyboard.press('ArrowRight');
    for (let i = 0; i < 5; i++) await sheet.keyboard.press('ArrowDown');
    assert.equal(await sheet.getByLabel('Right').inputValue(), '0.1');
    assert.equal(await sheet.getByLabel('Down').inputValue(), '0.05');
    await screenshot(sheet, 'check-screen');
    const moved = await printCheck(sheet, 'check-moved');
    for (const word of ['$**1,234.56', 'Dock', 'One', shownToday]) {
      const [before, after] = [place(plain, word), place(moved, word)];
      assert.ok(Math.abs(after.x - before.x - 0.1 * POINTS_PER_INCH) < 0.5, `${word} moved right by 0.1 in: ${before.x} → ${after.x}`);
      assert.ok(Math.abs(after.y - before.y - 0.05 * POINTS_PER_INCH) < 0.5, `${word} moved down by 0.05 in: ${before.y} → ${after.y}`);
    }
    await sheet.close();

    // the next check of the company opens where this one was left
    const [again] = await Promise.all([page.context().waitForEvent('page'), printLink.click()]);
    await again.waitForLoadState('load');
    await again.waitForFunction(() => document.getElementById('dx').value === '0.1' && document.getElementById('dy').value === '0.05');
    const kept = await printCheck(again, 'check-kept');
    assert.ok(Math.abs(place(kept, '$**1,234.56').x - place(moved, '$**1,234.56').x) < 0.5, 'the kept offsets print the same');
    await again.close();
    // leave the register row unchanged, so moving on asks nothing
    await printLink.press('Escape');
    await printLink.waitFor({ state: 'detached' });

    await openScreen(page, `#/bills/${made.bill}`, /Harbor Insurance/);
    const billCheck = await printedText(page, page.getByRole('link', { name: 'Print check' }), 'check-bill-payment', { format: 'Letter' });
    for (const shown of ['Harbor Insurance', 'Four hundred fifty and 00/100', '$**450.00', shownToday]) {
      assert.ok(billCheck.includes(shown), `the bill payment's check shows ${shown}:\n${billCheck}`);
    }
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });

  test('the cash diagnostics explain the year and open a movement\'s entries', async () => {
    const checking = (await callApi(page, 'GET', '/api/accounts')).find((a) => a.code === '1000').id;
    await openScreen(page, `#/register/${checking}`, /^Register: /);
    const [report] = await Promise.all([page.context().waitForEvent('page'), page.getByRole('link', { name: 'Cash diagnostics' }).click()]);
    await report.getByRole('heading', { level: 1, name: 'Cash diagnostics — 1000 Checking Account' }).waitFor();
    assert.match(await report.locator('.lead').innerText(), /sorts every movement by the kind of account on the other side/);
    assert.equal(await report.locator('[data-figure="change"]').innerText(), '-1,684.56');
    assert.equal(await report.locator('[data-figure="residual"]').innerText(), '0.00');
    const expenses = report.locator('tr[data-type="expense"]');
    assert.deepEqual(await expenses.locator('td').allInnerTexts(), ['Expenses', '1', '0.00', '1,234.56', '-1,234.56', '']);
    await screenshot(report, 'cash-diagnostics');

    const movement = report.locator('tr', { hasText: 'Dock Repairs' });
    await movement.getByRole('link').click();
    await report.getByRole('heading', { level: 1, name: /^Register: / }).waitFor();
    await report.getByRole('table', { name: /Register/ }).getByText(/Dock Repairs/).first().waitFor();
    await report.close();
  });
});
