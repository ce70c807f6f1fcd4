// E-mail in a real browser against the real server and a real SMTP server
// on loopback (Debian's aiosmtpd): the settings screen with its test
// message, and an invoice e-mailed from its screen with a note, as the mail
// server receives it, and a customer's statement.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { callApi, createCompany, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const SERVER_SCRIPT = resolve(dirname(fileURLToPath(import.meta.url)), '..', 'api', 'support', 'smtp_test_server.py');

// The test SMTP server: resolves with its port once it listens.
function startMailServer(spool) {
  const child = spawn('/usr/bin/python3', [SERVER_SCRIPT, 'serve', '--spool', spool], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  return new Promise((done, fail) => {
    child.once('exit', (code) => fail(new Error(`the test SMTP server ended with ${code}`)));
    lines.once('line', (line) => done({ child, port: Number(line.replace('port ', '')) }));
  });
}

const received = (spool) => readdirSync(spool).filter((f) => f.endsWith('.json')).sort()
  .map((f) => JSON.parse(readFileSync(join(spool, f), 'utf8')));

describe('e-mail from the application', () => {
  let server;
  let browser;
  let page;
  let mail;
  const folder = mkdtempSync(join(tmpdir(), 'quilby-e2e-mail-'));
  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));
  before(async () => { mail = await startMailServer(folder); });
  after(() => {
    if (mail) mail.child.kill('SIGKILL');
    rmSync(folder, { recursive: true, force: true });
  });

  test('the settings send a test message, and an invoice and a statement go out', async () => {
    await createCompany(page, server, 'Quayside Homes');
    await openScreen(page, '#/settings?tab=email', 'Settings');
    const card = page.getByRole('region', { name: 'Mail server' });
    await card.getByText('Not set up yet').waitFor();
    await card.getByLabel('Server').fill('127.0.0.1');
    await card.getByLabel('Port').fill(String(mail.port));
    await card.getByLabel('Security').selectOption('none');
    await card.getByLabel('From address').fill('office@quayside.example');
    await card.getByLabel('From name').fill('Quayside Homes');
    await card.getByLabel('Password').fill('not shown again');
    await card.getByRole('button', { name: 'Save e-mail settings' }).click();
    await page.getByRole('region', { name: 'Mail server' }).getByText('Set up: mail goes out through').waitFor();
    assert.equal(await page.getByRole('region', { name: 'Mail server' }).getByLabel('Password', { exact: true }).inputValue(), '');

    await page.getByRole('button', { name: 'Send test message' }).click();
    await page.locator('.notice-info', { hasText: 'Test message sent to office@quayside.example.' }).waitFor();
    assert.equal(received(folder).at(-1).headers.Subject, 'Quilby test email');
    await screenshot(page, 'email-settings');

    const accounts = await callApi(page, 'GET', '/api/accounts');
    const customer = await callApi(page, 'POST', '/api/payees', { name: 'Ada Tenant', role: 'customer', contact: 'ada@tenant.example' });
    const { id: invoice } = await callApi(page, 'POST', '/api/invoices', {
      customer_id: customer.id, invoice_number: 'QH-7', invoice_date: '2026-04-01', due_date: '2026-04-15',
      lines: [{ description: 'April rent & parking', qty: 1, rate: 950, income_account_id: accounts.find((a) => a.code === '4000').id }],
    });
    await callApi(page, 'POST', `/api/invoices/${invoice}/finalize`, {});

    await openScreen(page, `#/invoices/${invoice}`, 'Invoice QH-7 — Ada Tenant');
    await page.getByRole('button', { name: 'E-mail' }).click();
    const dialog = page.getByRole('dialog', { name: 'E-mail invoice QH-7' });
    const preview = dialog.getByRole('region', { name: 'Preview of the message' });
    await preview.getByText(/Invoice QH-7 from Quayside Homes/).waitFor();
    assert.equal(await dialog.getByLabel('Subject').inputValue(), 'Invoice QH-7 from Quayside Homes');
    assert.equal(await dialog.getByLabel('To').inputValue(), 'ada@tenant.example');
    await dialog.getByLabel('Note').fill('Here is April, thank you!');
    await preview.getByText('Here is April, thank you!').waitFor();
    assert.match(await preview.innerText(), /April rent & parking — 950\.00/);
    await screenshot(page, 'email-invoice-dialog', { fullPage: false });
    await dialog.getByRole('button', { name: 'Send' }).click();
    await page.locator('.notice-info', { hasText: 'Sent to ada@tenant.example.' }).waitFor();

    const sent = received(folder).at(-1);
    assert.equal(sent.headers.Subject, 'Invoice QH-7 from Quayside Homes');
    assert.equal(sent.headers.From, 'Quayside Homes <office@quayside.example>');
    assert.deepEqual(sent.rcpt_tos, ['ada@tenant.example']);
    const [text, htmlPart] = ['text/plain', 'text/html'].map((type) => sent.parts.find((p) => p.type === type).content);
    assert.ok(text.startsWith('Here is April, thank you!\n\nInvoice QH-7 from Quayside Homes\n'), text);
    assert.match(text, /Balance due: 950\.00/);
    assert.match(htmlPart, /April rent &amp; parking/);

    // the customer's statement, as of a date, from its own screen
    await openScreen(page, `#/statements/${customer.id}?as_of=2026-04-30`, 'Statement — Ada Tenant');
    await page.getByRole('button', { name: 'E-mail' }).click();
    const statement = page.getByRole('dialog', { name: 'E-mail the statement of Ada Tenant' });
    await statement.getByRole('region', { name: 'Preview of the message' }).getByText(/QH-7: 950\.00 \(15 days past due\)/).waitFor();
    await statement.getByRole('button', { name: 'Send' }).click();
    await statement.waitFor({ state: 'hidden' });
    assert.equal(received(folder).at(-1).headers.Subject, 'Statement from Quayside Homes — 950.00 due');
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page }, { console: [], page: [] });
  });
});
