// The backup archive from the settings screen, and its recovery page opened
// from the unpacked archive as a user would (file://, no server, no network):
// the right password gives the database and the tables byte for byte, the
// wrong one a clear sentence.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, describe, test } from 'node:test';
import { PASSWORD, binaryPath, createCompany, evaluate, openScreen, withQuilbyAndBrowser } from './harness.mjs';

// Debian's Python: an independent reader of ZIP files, SQLite and CSV.
const PYTHON = '/usr/bin/python3';
const PAYEE = 'Ortega, "Rosa" & Daughters';

// The CSV of one table as Python's csv module writes it.
const PYTHON_CSV = `
import csv, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
cur = db.execute('SELECT * FROM "%s"' % sys.argv[2])
w = csv.writer(sys.stdout, lineterminator="\\r\\n")
w.writerow([d[0] for d in cur.description])
w.writerows(["" if v is None else v for v in row] for row in cur)
`;

async function savedDownload(page, click, dir) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  const file = join(dir, download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

describe('the backup archive and its recovery page', () => {
  let server;
  let browser;
  let page;
  const work = mkdtempSync(join(tmpdir(), 'quilby-archive-e2e-'));
  let unpacked;
  let expectedDb;

  withQuilbyAndBrowser((started) => ({ server, browser, page } = started));
  after(() => rmSync(work, { recursive: true, force: true }));

  test('the settings screen downloads the archive and saves one into a folder', async () => {
    await createCompany(page, server, 'Archive & Co');
    await evaluate(page, async (name) => {
      const { api } = await import('/static/app/api.js');
      await api.post('/api/payees', { name });
    }, PAYEE);
    await openScreen(page, '#/settings?tab=security', 'Settings');

    const zip = await savedDownload(page, () => page.getByRole('button', { name: 'Download backup archive' }).click(), work);
    assert.match(zip, /Quilby_Backup_Archive___Co_\d{8}_\d{6}_[0-9a-f]{6}\.zip$/);
    await page.getByText(/^Downloaded Quilby_Backup_Archive___Co_.*\.zip \(\d+\.\d (KB|MB)\)\.$/).waitFor();

    const folder = join(work, 'saved', 'here');
    await page.getByLabel('Folder').fill(folder);
    await page.getByLabel('Folder').press('Enter');
    await page.getByText(new RegExp(`^Saved Quilby_Backup_Archive___Co_.*\\.zip \\(\\d+\\.\\d (KB|MB)\\) as ${folder}/`)).waitFor();
    assert.equal(readdirSync(folder).filter((f) => f.endsWith('.zip')).length, 1);

    unpacked = join(work, 'unpacked');
    execFileSync(PYTHON, ['-m', 'zipfile', '-e', zip, unpacked]);
    const enc = readdirSync(unpacked).find((f) => f.endsWith('.db.enc'));
    assert.ok(enc, 'the archive holds the encrypted books');
    expectedDb = join(work, 'expected.db');
    execFileSync(binaryPath(), ['decrypt', join(unpacked, enc), expectedDb], { input: `${PASSWORD}\n` });
  });

  test('the page decrypts the books with no network and gives the database and tables byte for byte', async () => {
    assert.ok(unpacked, 'the archive of the first test');
    const recovery = await browser.context.newPage();
    const requests = [];
    recovery.on('request', (req) => requests.push(req.url()));
    await recovery.goto(pathToFileURL(join(unpacked, 'restore_backup.html')).href);
    await recovery.getByText('Archive & Co', { exact: true }).waitFor();
    await recovery.getByLabel('Password').fill(PASSWORD);
    await recovery.getByLabel('Password').press('Enter');
    await recovery.getByRole('status').getByText(/Deriving the key|Reading the tables|Decrypted/).waitFor();
    const saveDb = recovery.getByRole('button', { name: 'Download the database' });
    await saveDb.waitFor();

    const db = await savedDownload(recovery, () => saveDb.click(), work);
    assert.ok(readFileSync(db).equals(readFileSync(expectedDb)), 'the downloaded database is the decrypted container');

    for (const table of ['payees', 'accounts']) {
      const csv = await savedDownload(recovery, () => recovery.getByRole('button', { name: `${table}.csv`, exact: true }).click(), work);
      const expected = execFileSync(PYTHON, ['-c', PYTHON_CSV, expectedDb, table]);
      assert.ok(readFileSync(csv).equals(expected), `${table}.csv:\n${readFileSync(csv, 'utf8')}\nexpected:\n${expected}`);
    }
    assert.match(readFileSync(join(work, 'payees.csv'), 'utf8'), /,"Ortega, ""Rosa"" & Daughters",/);
    assert.deepEqual(requests.filter((url) => !/^(file|data|blob):/.test(url)), [], 'the page reached out');
    await recovery.close();
  });

  test('a wrong password is told plainly and can be tried again', async () => {
    const recovery = await browser.context.newPage();
    await recovery.goto(pathToFileURL(join(unpacked, 'restore_backup.html')).href);
    await recovery.getByLabel('Password').fill('not the password');
    await recovery.getByRole('button', { name: 'Decrypt' }).click();
    await recovery.getByRole('alert').getByText('Wrong password, or the file is corrupted/tampered.').waitFor();
    assert.equal(await recovery.getByRole('button', { name: 'Decrypt' }).isEnabled(), true);
    assert.equal(await recovery.getByRole('button', { name: 'Download the database' }).isVisible(), false);
    await recovery.close();
  });
});
