// The sample company from the picker in a real browser: the button builds it
// in the background, shows the builder's stages, opens the unlock page with
// the password filled in, and the books open on their dashboard.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { arrived, screenshot, withQuilbyAndBrowser } from './harness.mjs';

describe('the sample company', () => {
  let server;
  let page;

  withQuilbyAndBrowser((started) => ({ server, page } = started));

  test('built from the picker, it opens on its dashboard', async () => {
    await page.goto(`${server.url}/select`);
    await page.getByRole('button', { name: 'Try the sample company' }).click();
    await page.waitForURL(/\/unlock\/[^/?]+\?sample=1$/);
    const password = page.getByLabel('Password');
    await page.getByText('The sample company is ready.').waitFor();
    assert.ok((await password.inputValue()).length >= 12);
    await screenshot(page, 'sample-unlock');

    await Promise.all([arrived(page, `${server.url}/`), page.getByRole('button', { name: 'Open' }).click()]);
    await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();
    await page.getByText('Sample').first().waitFor();
  });

  test('the picker then leads straight to the sample company', async () => {
    await page.goto(`${server.url}/select`);
    await page.getByRole('button', { name: 'Try the sample company' }).click();
    await page.waitForURL(/\/unlock\/[^/?]+\?sample=1$/);
    await page.getByText('This is the sample company').waitFor();
    assert.equal(await page.getByLabel('Password').inputValue(), '');
  });
});
