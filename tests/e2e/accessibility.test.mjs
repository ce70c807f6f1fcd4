// axe-core over every screen of the sidebar and the main dialogs, on the
// sample company so that the screens show real rows, charts and forms.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';
import { arrived, openScreen, withQuilbyAndBrowser } from './harness.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

describe('accessibility', () => {
  let server;
  let page;
  withQuilbyAndBrowser((started) => ({ server, page } = started));

  // The violations axe finds in `scope` (the page, or one dialog), one line each.
  async function violations(where, scope = 'body') {
    if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
    const found = await page.evaluate(async (selector) => {
      const result = await window.axe.run(document.querySelector(selector), { resultTypes: ['violations'] });
      return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    }, scope);
    return found.map((line) => `${where}: ${line}`);
  }

  // Opens a dialog with `opener`, checks it, and closes it with Esc.
  async function dialogViolations(where, opener, name) {
    await opener.click();
    const dialog = page.getByRole('dialog', { name });
    await dialog.waitFor();
    await page.locator('dialog[open] .progress').first().waitFor({ state: 'detached' });
    const found = await violations(where, 'dialog[open]');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden' });
    return found;
  }

  test('the sample company opens', async () => {
    await page.goto(`${server.url}/select`);
    await page.getByRole('button', { name: 'Try the sample company' }).click();
    await page.waitForURL(/\/unlock\/[^/?]+\?sample=1$/);
    await page.getByText('The sample company is ready.').waitFor();
    await Promise.all([arrived(page, `${server.url}/`), page.getByRole('button', { name: 'Open' }).click()]);
    await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();
  });

  test('every screen of the sidebar and the main dialogs pass axe', async () => {
    const found = [];
    const main = page.locator('#main');
    const nav = page.getByRole('navigation', { name: 'Subsystems' });
    const sections = await nav.locator('.nav-list a[href^="#/"]').evaluateAll((links) => links.map((a) => [a.textContent, a.getAttribute('href')]));
    assert.ok(sections.length > 20, 'the sidebar lists its screens');
    // a register's rows once they are drawn, not while they load
    const registerDrawn = async () => {
      await main.locator('.register-summary').waitFor();
      await page.waitForFunction(() => !document.querySelector('.register-loading'));
    };
    for (const [label, hash] of sections) {
      await openScreen(page, hash, /./);
      if (hash.startsWith('#/register/')) await registerDrawn();
      found.push(...await violations(label));
    }
    const checking = (await page.evaluate(async () => (await (await fetch('/api/accounts')).json()).find((a) => a.code === '1000').id));
    await openScreen(page, `#/register/${checking}`, /^Register: /);
    await registerDrawn();
    found.push(...await violations('Register'));

    await openScreen(page, '#/journal', 'Journal');
    found.push(...await dialogViolations('New journal entry', main.getByRole('button', { name: 'New journal entry' }), 'New journal entry'));
    found.push(...await dialogViolations('Batch entry', main.getByRole('button', { name: 'Batch entry' }), /Batch/));
    await openScreen(page, '#/accounts', 'Accounts');
    found.push(...await dialogViolations('New account', main.getByRole('button', { name: 'New account' }), 'New account'));
    await openScreen(page, '#/payees', 'Payees');
    found.push(...await dialogViolations('New payee', main.getByRole('button', { name: 'New payee' }), /payee/i));
    await openScreen(page, '#/deposits', 'Security deposits');
    found.push(...await dialogViolations('Receive a deposit', main.getByRole('button', { name: 'Receive a deposit' }), 'Receive a security deposit'));
    await openScreen(page, '#/depreciation', 'Depreciation');
    found.push(...await dialogViolations('Add item', main.getByRole('button', { name: 'Add item' }), /item/i));
    await openScreen(page, '#/loans', 'Loans');
    found.push(...await dialogViolations('New loan', main.getByRole('button', { name: 'New loan' }), /loan/i));
    await openScreen(page, '#/invoices', 'Invoices');
    await main.locator('tbody tr', { hasText: 'Open' }).first().click();
    await page.getByRole('heading', { level: 1, name: /^Invoice / }).waitFor();
    found.push(...await violations('Invoice'));
    found.push(...await dialogViolations('Record payment', main.getByRole('button', { name: 'Record payment' }), 'Record payment'));
    found.push(...await dialogViolations('Void', main.getByRole('button', { name: 'Void' }), /^Void/));
    found.push(...await dialogViolations('Receipts', main.getByRole('button', { name: /^(Attach a receipt|Receipts for)/ }), /^Receipts for/));
    await openScreen(page, '#/invoices/new', 'New invoice');
    found.push(...await violations('New invoice'));
    assert.deepEqual(found, []);
  });
});
