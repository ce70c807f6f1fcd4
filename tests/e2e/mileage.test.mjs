// The mileage log in a real browser: three trips typed with the keyboard
// alone, the rate filled in from the date and the amount shown while typing,
// the totals per property, and the year posted after seeing what it posts.
import { describe, test } from 'node:test';
import { createCompany, screenshot, withQuilbyAndBrowser } from './harness.mjs';

const YEAR = 2026;  // the last year of the published rates

describe('the mileage log', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const heading = (name) => page.getByRole('heading', { level: 1, name });

  test('three trips typed with the keyboard', async () => {
    await createCompany(page, server, 'Mileage Rentals');
    await page.evaluate(() => fetch('/api/properties', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'Maple' }) }));
    await page.getByRole('link', { name: 'Mileage' }).click();
    await heading('Mileage').waitFor();
    await main().getByLabel('Year').selectOption(String(YEAR));

    const trips = [
      { date: `${YEAR}-02-03`, property: 'Maple', purpose: 'Show the flat', miles: '18', rate: '' },
      { date: `${YEAR}-02-10`, property: 'Maple', purpose: 'Hardware store', miles: '12.5', rate: '65' },
      { date: `${YEAR}-03-01`, property: '', purpose: 'Bank', miles: '4', rate: '65' },
    ];
    const form = main().getByRole('region', { name: 'New trip' });
    const date = form.getByLabel('Date');
    for (const [i, trip] of trips.entries()) {
      await date.fill(trip.date);
      await page.keyboard.press('Tab');
      await form.getByLabel('Property').selectOption(trip.property);
      await page.keyboard.press('Tab');
      await page.keyboard.type(trip.purpose);
      await page.keyboard.press('Tab');
      await page.keyboard.type(trip.miles);
      await page.keyboard.press('Tab');
      if (trip.rate) await page.keyboard.type(trip.rate);
      if (i === 1) await form.getByRole('status', { name: 'Amount of the trip' }).getByText('Amount: 8.13').waitFor();
      await page.keyboard.press('Enter');
      await main().getByRole('status').getByText(`${i + 1} trips ·`).waitFor();
      await page.waitForFunction(() => document.activeElement?.closest('.form-grid') && document.activeElement.closest('.field')?.textContent.startsWith('Date'));
    }
    const totals = main().getByRole('table', { name: 'Totals per property' });
    await totals.getByRole('row', { name: /Maple/ }).getByText('30.5').waitFor();
    await screenshot(page, 'mileage');
  });

  test('the year is posted after its preview, then shows as posted', async () => {
    await main().getByRole('button', { name: `Post ${YEAR} to the books` }).click();
    const dialog = page.getByRole('dialog', { name: `Post ${YEAR} to the books?` });
    await dialog.getByText('(no property): 4 miles, 2.60').waitFor();
    await dialog.getByText('Maple: 30.5 miles, 21.18').waitFor();
    await dialog.getByRole('button', { name: `Post ${YEAR}` }).click();
    const totals = main().getByRole('table', { name: 'Totals per property' });
    await totals.getByRole('row', { name: /Maple/ }).getByText('Posted', { exact: true }).waitFor();
    await totals.getByRole('row', { name: /no property/ }).getByText('Posted', { exact: true }).waitFor();
  });

  test('a trip changed after posting shows against what was posted', async () => {
    await main().getByRole('row', { name: /Hardware store/ }).click();
    const form = main().getByRole('region', { name: 'Change the trip' });
    await form.getByLabel('Miles').fill('20');
    await form.getByLabel('Miles').press('Enter');
    const totals = main().getByRole('table', { name: 'Totals per property' });
    await totals.getByRole('row', { name: /Maple/ }).getByText('Posted 21.18; the log now says 26.05. Trips changed after posting.').waitFor();
  });
});
