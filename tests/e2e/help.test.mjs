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
// The sections of the sidebar, [path without its slash, label], as the application lists them.
const SIDEBAR = [...readFileSync(new URL('../../static/app/subsystems.js', import.meta.url), 'utf8')
  .matchAll(/\{ path: '\/([a-z0-9-]+)', label: '([^']+)' \}/g)].map(([, slug, label]) => [slug, label]);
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
    // every section of the sidebar: a page headed with its label, listed on the help home
    const sidebar = SIDEBAR;
    assert.ok(sidebar.length > 0, 'the sidebar sections are found');
    const home = readFileSync(new URL('index.html', HELP), 'utf8');
    const pageOf = ([slug, label]) => {
      if (!PAGES.includes(`${slug}.html`)) return [slug, label, 'no page'];
      const heading = readFileSync(new URL(`${slug}.html`, HELP), 'utf8').match(/<h1>([^<]*)<\/h1>/);
      if (!heading || heading[1] !== label) return [slug, label, `headed ${heading && heading[1]}`];
      return [slug, label, home.includes(`<a href="/help/${slug}">${label}</a>`) ? 'listed' : 'not on the help home'];
    };
    assert.deepEqual(sidebar.map(pageOf), sidebar.map(([slug, label]) => [slug, label, 'listed']));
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
    // The sidebar's Help leads from each section to its own page.
    const helpOf = [];
    for (const [slug, label] of SIDEBAR) {
      await openScreen(page, `#/${slug}`, /./);
      const link = page.getByRole('navigation', { name: 'Subsystems' }).getByRole('link', { name: 'Help', exact: true });
      const target = await link.getAttribute('href');
      const res = await page.request.get(`${server.url}${target}`);
      const heading = (await res.text()).match(/<h1>([^<]*)<\/h1>/);
      helpOf.push([label, res.status(), heading && heading[1]]);
    }
    assert.deepEqual(helpOf, SIDEBAR.map(([, label]) => [label, 200, label]));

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
