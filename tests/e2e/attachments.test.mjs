// A receipt photo attached to a journal entry in a real browser: the row's
// paper clip counts it, the dialog shows it as a thumbnail and larger, and
// removing it asks first and clears the count.
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import { describe, test } from 'node:test';
import { createCompany, openScreen, screenshot, withQuilbyAndBrowser } from './harness.mjs';

// A real 4 × 3 PNG, so that the thumbnail has pixels to show.
function png(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(8 + data.length + 4);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB
  const rows = Buffer.concat(Array.from({ length: height }, () => Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x7f)])));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

describe('receipts on a journal entry', () => {
  let server;
  let browser;
  let page;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));

  const main = () => page.locator('#main');
  const row = () => main().getByRole('row', { name: /Hardware store/ });

  test('a photo is attached, counted, shown and removed', async () => {
    await createCompany(page, server, 'Receipts Rentals');
    const posted = await page.evaluate(async () => {
      const accounts = await (await fetch('/api/accounts')).json();
      const id = (code) => accounts.find((a) => a.code === code).id;
      const res = await fetch('/api/transactions', {
        method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ date: '2026-05-02', description: 'Hardware store', lines: [{ account_id: id('6900'), debit: 42.1 }, { account_id: id('1000'), credit: 42.1 }] }),
      });
      return res.status;
    });
    assert.equal(posted, 200);
    await openScreen(page, '#/journal', 'Journal');

    const clip = row().getByRole('button', { name: 'Attach a receipt to the entry of 2026-05-02' });
    await clip.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Receipts for the entry of 2026-05-02' });
    await dialog.getByText('No receipts yet.').waitFor();
    await dialog.locator('input[type="file"]').setInputFiles({ name: 'hardware.png', mimeType: 'image/png', buffer: png(4, 3) });

    const thumbnail = dialog.getByRole('img', { name: 'hardware.png' });
    await thumbnail.waitFor();
    await page.waitForFunction(() => {
      const img = document.querySelector('dialog[open] .thumb img');
      return img && img.complete && img.naturalWidth === 4;
    });
    await dialog.getByRole('button', { name: 'View hardware.png' }).click();
    await dialog.locator('.attachment-view img').waitFor();
    await screenshot(page, 'receipt-attached', { fullPage: false });

    await dialog.getByRole('button', { name: 'Remove' }).click();
    const confirm = page.getByRole('dialog', { name: 'Remove this receipt?' });
    await confirm.getByRole('button', { name: 'Remove' }).click();
    await confirm.waitFor({ state: 'detached' });
    await dialog.getByText('No receipts yet.').waitFor();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await row().getByRole('button', { name: 'Attach a receipt to the entry of 2026-05-02' }).waitFor();
  });

  test('the count on the row follows what is attached', async () => {
    const clip = row().getByRole('button', { name: /entry of 2026-05-02/ });
    await clip.click();
    const dialog = page.getByRole('dialog', { name: 'Receipts for the entry of 2026-05-02' });
    await dialog.locator('input[type="file"]').setInputFiles([
      { name: 'receipt.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4 receipt') },
      { name: 'notes.exe', mimeType: 'application/octet-stream', buffer: Buffer.from('MZ') },
    ]);
    await dialog.getByRole('alert').getByText('notes.exe: .exe is not one Quilby stores. Use a PDF or a photo.').waitFor();
    await dialog.getByRole('link', { name: 'Open' }).waitFor();
    await dialog.getByRole('button', { name: 'Close' }).click();
    await row().getByRole('button', { name: 'Receipts for the entry of 2026-05-02: 1' }).waitFor();
  });
});
