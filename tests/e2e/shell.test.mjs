// The application shell in a real browser against the real server: the
// company picker before any books are open, the application once they are,
// the API client's handling of refusals and redirects, and Close Quilby.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { evaluate, screenshot, settledAt, unlock, withQuilbyAndBrowser } from './harness.mjs';

const SECTIONS = ['Dashboard', 'Journal', 'Accounts', 'Payees', 'Properties', 'Reports', 'Settings'];
const NO_UNLOCK = 'the server offers no unlock page yet';

describe('application shell', () => {
  let server;
  let browser;
  let page;
  let unlocked = false;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  // Failed static files and script errors are faults; API routes that do not
  // exist yet are reported only.
  function assertCleanPage(t) {
    const missing = browser.problems.responses.filter((r) => r.url.startsWith('/api/'));
    if (missing.length) t.diagnostic(`API answers >= 400: ${JSON.stringify(missing)}`);
    const broken = browser.problems.responses.filter((r) => !r.url.startsWith('/api/'));
    assert.deepEqual({ console: browser.problems.console, page: browser.problems.page, files: broken },
      { console: [], page: [], files: [] });
  }

  test('without open books, / sends the browser to the company picker', async (t) => {
    const answer = await fetch(`${server.url}/`, { redirect: 'manual' });
    assert.equal(answer.status, 302);
    assert.match(answer.headers.get('location') || '', /\/select$/);

    // Every page keeps the server alive, the picker included: leaving the
    // application for it sends a closing notice that only a ping cancels.
    const pinged = page.waitForRequest((req) => req.url().endsWith('/api/ping'));
    pinged.catch(() => {}); // judged where it is awaited
    await page.goto(`${server.url}/`);
    assert.equal(new URL(page.url()).pathname, '/select');
    await pinged;
    const heading = page.locator('h1');
    assert.notEqual((await heading.first().textContent() || '').trim(), '', 'the picker has a heading');

    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const el = document.activeElement;
      return { tag: el.tagName, outline: getComputedStyle(el).outlineStyle };
    });
    assert.ok(['A', 'BUTTON', 'INPUT', 'SELECT'].includes(focused.tag), `Tab focuses a control: ${JSON.stringify(focused)}`);
    assert.notEqual(focused.outline, 'none', 'the focused control shows its focus');
    await screenshot(page, 'select');
    assertCleanPage(t);
  });

  test('with open books, the application loads and every subsystem opens', async (t) => {
    const pinged = page.waitForRequest((req) => req.url().endsWith('/api/ping'));
    pinged.catch(() => {}); // judged where it is awaited
    unlocked = await unlock(page, server);
    if (!unlocked) return t.skip(NO_UNLOCK);
    await pinged;

    const nav = page.getByRole('navigation', { name: 'Subsystems' });
    await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();
    await page.locator('.progress').waitFor({ state: 'detached' });
    await screenshot(page, 'dashboard');

    // The skip link is the first stop of the keyboard and leads to the screen.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Skip to content');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Dashboard');

    for (const name of SECTIONS) {
      await nav.getByRole('link', { name, exact: true }).click();
      await page.getByRole('heading', { level: 1, name }).waitFor();
      assert.equal(await nav.locator('[aria-current="page"]').textContent(), name);
      await page.locator('.progress').waitFor({ state: 'detached' });
      if (name === 'Accounts') await screenshot(page, 'accounts');
    }
    assertCleanPage(t);
  });

  test('the API client shows refusals and follows the server to another page', async (t) => {
    if (!unlocked) return t.skip(NO_UNLOCK);
    // Fired and left to run: the answer may move the page, which must not
    // cut this call short. Run again after a navigation it only belongs in
    // the application's page: elsewhere its modules do not resolve.
    const call = (method, path, body) => evaluate(page, ([m, p, b]) => {
      if (!document.querySelector('script[type="importmap"]')) return;
      import('/static/app/api.js').then(({ request }) => request(m, p, { body: b }).catch(() => {}));
    }, [method, path, body]);

    await call('POST', '/api/switch-company', { id: 'no-such-company' });
    await page.locator('.notice-error', { hasText: 'Unknown database' }).waitFor();
    await screenshot(page, 'refusal-message');

    await call('POST', '/api/switch-company', { id: 'default' });
    await page.waitForURL(`${server.url}/unlock/default`);

    // A browser whose unlock went stale is sent to the picker (302).
    await page.goto(`${server.url}/`);
    await evaluate(page, () => fetch('/lock', { method: 'POST', redirect: 'manual' }));
    await call('GET', '/api/company/info');
    await settledAt(page, `${server.url}/select`);
    assertCleanPage(t);
  });

  test('Close Quilby asks first, then saves, stops the server and says so', async (t) => {
    if (!unlocked) return t.skip(NO_UNLOCK);
    assert.ok(await unlock(page, server));
    const close = page.getByRole('button', { name: 'Close Quilby' });
    await close.click();
    const dialog = page.getByRole('dialog', { name: 'Close Quilby?' });
    await dialog.waitFor();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden' });
    assert.ok(server.running, 'Esc only closes the dialog');

    await close.click();
    await dialog.getByRole('button', { name: 'Close Quilby' }).click();
    await page.getByRole('heading', { name: 'Quilby has closed' }).waitFor();
    await screenshot(page, 'closed');
    assert.deepEqual(await server.exited, { code: 0, signal: null });
    assertCleanPage(t);
  });
});
