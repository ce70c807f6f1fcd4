// The help site against the screens it describes: every label a help page
// names in bold (inside a part that says which screen it describes) is on
// that screen, every page links back to the application, and every screen
// of the sidebar has its page.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { arrived, evaluate, openScreen, unlock, withQuilbyAndBrowser } from './harness.mjs';

const HELP = new URL('../../help/', import.meta.url);
const PAGES = readdirSync(HELP).filter((f) => f.endsWith('.html') && f !== '404.html');
const SCREENS = ['dashboard', 'journal', 'registers', 'accounts', 'payees', 'properties', 'reports', 'settings'];

// Every text the screen shows as a whole element, and every accessible label.
function shownLabels() {
  const norm = (t) => String(t || '').replace(/\s+/g, ' ').replace(/ \*$/, '').trim();
  const found = new Set();
  for (const el of document.querySelectorAll('body *')) {
    found.add(norm(el.textContent));
    if (el.getAttribute('aria-label')) found.add(norm(el.getAttribute('aria-label')));
  }
  return [...found];
}

describe('the help site', () => {
  let server;
  let page;

  withQuilbyAndBrowser((started) => ({ server, page } = started));

  test('every page links back to the application, and each screen has its page', async () => {
    const missing = SCREENS.filter((s) => !PAGES.includes(`${s}.html`));
    assert.deepEqual(missing, []);
    for (const file of PAGES) {
      const res = await page.goto(`${server.url}/help/${file === 'index.html' ? '' : file.replace(/\.html$/, '')}`);
      assert.equal(res.status(), 200, file);
      assert.equal(await page.getByRole('navigation', { name: 'Help' }).getByRole('link', { name: 'Back to Quilby' }).getAttribute('href'), '/', file);
    }
  });

  test('the labels each page names are on its screens', async () => {
    assert.ok(await unlock(page, server));
    // opened a second time, the books have a backup to list
    await evaluate(page, () => fetch('/lock', { method: 'POST', redirect: 'manual' }));
    assert.ok(await unlock(page, server));
    // a bank account, so the screens show what they show for one
    await evaluate(page, async () => {
      const { api } = await import('/static/app/api.js');
      const checking = (await api.get('/api/accounts')).find((a) => a.code === '1000');
      await api.put(`/api/accounts/${checking.id}`, { ...checking, is_bank: true });
      await (await import('/static/app/accounts.js')).reloadAccounts();
    });
    const wrong = [];
    for (const file of PAGES) {
      const parts = [...readFileSync(new URL(file, HELP), 'utf8').matchAll(/<section data-screen="([^"]+)">([\s\S]*?)<\/section>/g)];
      for (const [, screen, body] of parts) {
        // the bold labels, each with the dialog (a button or a row to open first) it sits in
        const labels = [];
        let listOpener = null; // an opener on a list holds for its items
        for (const block of body.split(/(?=<(?:p|li|ol|ul|h2)[\s>])/)) {
          const own = block.match(/data-open(-row)?="([^"]+)"/);
          if (/^<(ol|ul)/.test(block)) listOpener = own;
          const opener = own || listOpener;
          for (const [, label] of block.matchAll(/<strong>([^<]+)<\/strong>/g)) labels.push({ label, opener });
          if (/<\/(ol|ul)>/.test(block)) listOpener = null;
        }
        if (screen.startsWith('#')) {
          await openScreen(page, screen, /./);
        } else {
          await page.goto(`${server.url}${screen}`);
        }
        let shown = await evaluate(page, shownLabels);
        for (const { label, opener } of labels) {
          if (opener) {
            const target = opener[1] ? page.locator('#main tbody tr', { hasText: opener[2] }) : page.locator('button', { hasText: opener[2] });
            await target.first().click();
            await page.getByRole('dialog').first().waitFor();
            const inDialog = await evaluate(page, shownLabels);
            await page.keyboard.press('Escape');
            await page.getByRole('dialog').first().waitFor({ state: 'hidden' });
            if (!inDialog.includes(label)) wrong.push(`${file} (${screen}, after ${opener[2]}): ${label}`);
            continue;
          }
          if (!shown.includes(label)) wrong.push(`${file} (${screen}): ${label}`);
        }
        if (!screen.startsWith('#')) {
          // back into the application from the server's own pages
          await page.goto(`${server.url}/`);
          await arrived(page, `${server.url}/`);
          shown = [];
        }
      }
    }
    assert.deepEqual(wrong, []);
  });
});
