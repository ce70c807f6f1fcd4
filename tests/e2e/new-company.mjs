// Steps the reconciliation and deposit walks share: a new company made on its
// page, and a screen of the application opened by its address.
import { PASSWORD } from './harness.mjs';

const heading = (page, name) => page.getByRole('heading', { level: 1, name });

// Its first ping tells the server that the dashboard took over from the create page.
export async function createCompany(page, server, name) {
  await page.goto(`${server.url}/create`);
  await page.getByLabel('Company name').fill(name);
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.getByLabel('Repeat the password').fill(PASSWORD);
  await Promise.all([page.waitForURL(`${server.url}/`), page.getByLabel('Repeat the password').press('Enter')]);
  await heading(page, 'Dashboard').waitFor();
  await page.evaluate(() => fetch('/api/ping', { cache: 'no-store' }));
}

export async function openScreen(page, hash, title) {
  await page.evaluate((h) => { window.location.hash = h; }, hash);
  await heading(page, title).waitFor();
  await page.locator('.progress').first().waitFor({ state: 'detached' });
}
