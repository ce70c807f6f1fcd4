// The update check in a real browser: a manifest served on this computer
// offers a newer release, the banner appears on its own, and skipping that
// version removes it for good; Settings switches the check off.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { before, after, describe, test } from 'node:test';
import { createCompany, screenshot, withQuilbyAndBrowser } from './harness.mjs';

describe('the update banner', () => {
  let server;
  let browser;
  let page;
  let manifest;
  const asked = [];
  const env = {};

  before(async () => {
    manifest = createServer((req, res) => {
      asked.push({ path: req.url, agent: req.headers['user-agent'] });
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ latest: '1.9.0', released: '2026-12-01', linux: { url: 'https://example.org/quilby-1.9.0.deb' } }));
    });
    await new Promise((done) => manifest.listen(0, '127.0.0.1', done));
    env.QUILBY_UPDATE_CHECK = 'on';
    env.QUILBY_UPDATE_URL = `http://127.0.0.1:${manifest.address().port}/quilby/updates/v1.json`;
  });
  after(() => new Promise((done) => manifest.close(done)));

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started), { env });

  const banner = () => page.getByRole('complementary', { name: 'Update' });

  test('a newer release shows the banner, and skipping it hides it for good', async () => {
    await createCompany(page, server, 'Update Watch');
    await banner().getByText('Quilby 1.9.0 is available (you have 1.8.2).').waitFor();
    assert.equal(await banner().getByRole('link', { name: 'Download' }).getAttribute('href'), 'https://example.org/quilby-1.9.0.deb');
    assert.deepEqual(asked[0], { path: '/quilby/updates/v1.json', agent: 'Quilby/1.8.2' });
    await screenshot(page, 'update-banner', { fullPage: false });

    await banner().getByRole('button', { name: 'Skip this version' }).click();
    await banner().waitFor({ state: 'detached' });
    await page.reload();
    await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();
    const status = await page.evaluate(() => fetch('/api/update-check').then((r) => r.json()));
    assert.equal(status.update_available, false);
    assert.equal(await banner().count(), 0);
  });

  test('Settings switches the check off', async () => {
    await page.evaluate(() => { window.location.hash = '#/settings'; });
    const box = page.getByLabel('Tell me when a new version of Quilby is out');
    await box.waitFor();
    assert.equal(await box.isChecked(), true);
    await box.press('Space');
    await page.waitForFunction(() => fetch('/api/update-check').then((r) => r.json()).then((s) => s.enabled === false));
    assert.equal(await box.isChecked(), false);
  });
});
