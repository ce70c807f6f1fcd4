// Runs the real quilby binary on a free loopback port with a fresh data
// folder, and headless Chromium (the system's own) against it.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const START_WAIT_MS = 30_000;
const STOP_WAIT_MS = 10_000;
// Upper bounds only, never a pause: a loaded machine with a sanitised build
// may take many seconds for a key derivation or a first module load.
const ACTION_TIMEOUT_MS = 60_000;
const NAVIGATION_TIMEOUT_MS = 120_000;

export const PASSWORD = 'correct horse battery';

export function binaryPath() {
  const binary = process.env.QUILBY_TEST_BINARY || join(REPO, 'build', 'quilby');
  if (!existsSync(binary)) throw new Error(`No quilby binary at ${binary}: build it, or set QUILBY_TEST_BINARY.`);
  const app = join(dirname(binary), 'share', 'static', 'app', 'main.js');
  const vendor = join(dirname(binary), 'share', 'static', 'vendor', 'preact.mjs');
  for (const file of [app, vendor]) {
    if (!existsSync(file)) throw new Error(`The build has no ${file}: build the quilby and quilby_vendor targets (npm ci first).`);
  }
  return binary;
}

export function chromiumPath() {
  if (process.env.QUILBY_CHROMIUM) return process.env.QUILBY_CHROMIUM;
  const found = spawnSync('which', ['chromium'], { encoding: 'utf8' });
  const path = found.stdout.trim();
  if (found.status !== 0 || !path) throw new Error('No chromium on PATH: install Debian\'s chromium or set QUILBY_CHROMIUM.');
  return path;
}

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// How often the suite's own heartbeat pings, like an open window would.
const KEEPALIVE_MS = 1_000;

// Starts quilby; resolves once /api/version answers. `stop()` ends it.
// Unless `keepAlive` is false the suite pings the server itself, as an open
// window does: on a loaded machine the closing notice of a page left behind
// can reach the server after every ping of the page that replaced it, and
// the server would rightly take it as the last window closing. `env` adds
// to the server's environment; the update check stays off unless it asks.
export async function startQuilby({ keepAlive = true, env: extra = {} } = {}) {
  const binary = binaryPath();
  const root = mkdtempSync(join(tmpdir(), 'quilby-e2e-'));
  const dataDir = join(root, 'data');
  const configHome = join(root, 'config'); // so no config.txt of the user is read
  const fakeBin = join(root, 'bin'); // the server's "open a browser tab" does nothing
  for (const dir of [dataDir, configHome, fakeBin]) mkdirSync(dir);
  writeFileSync(join(fakeBin, 'xdg-open'), '#!/bin/sh\nexit 0\n');
  chmodSync(join(fakeBin, 'xdg-open'), 0o755);
  const port = await freePort();
  writeFileSync(join(dataDir, 'config.txt'), `port=${port}\n`);

  const env = { ...process.env, QUILBY_DATA_DIR: dataDir, QUILBY_APP_WINDOW: '0', XDG_CONFIG_HOME: configHome, PATH: `${fakeBin}:${process.env.PATH}`, BROWSER: 'true', QUILBY_UPDATE_CHECK: 'off', ...extra };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  let running = true;
  let keeper = null;
  exited.then(() => {
    running = false;
    clearInterval(keeper);
  });

  const url = `http://127.0.0.1:${port}`;
  const server = {
    url,
    dataDir,
    exited,
    get running() { return running; },
    output: () => output,
    async stop() {
      clearInterval(keeper);
      if (running) {
        child.kill('SIGTERM');
        const late = await Promise.race([exited.then(() => false), sleep(STOP_WAIT_MS).then(() => true)]);
        if (late) child.kill('SIGKILL');
        await exited;
      }
      rmSync(root, { recursive: true, force: true });
    },
  };

  const deadline = Date.now() + START_WAIT_MS;
  while (Date.now() < deadline) {
    if (!running) break;
    try {
      const res = await fetch(`${url}/api/version`);
      if (res.ok && 'app' in (await res.json())) {
        if (keepAlive) {
          keeper = setInterval(() => fetch(`${url}/api/ping`).catch(() => {}), KEEPALIVE_MS);
          keeper.unref();
        }
        return server;
      }
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  await server.stop();
  throw new Error(`quilby did not answer /api/version on port ${port}. Its output:\n${output}`);
}

// A fresh headless Chromium profile. Collects what went wrong on its pages.
export async function openBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'quilby-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1280, height: 860 },
  });
  context.setDefaultTimeout(ACTION_TIMEOUT_MS);
  context.setDefaultNavigationTimeout(NAVIGATION_TIMEOUT_MS);
  const problems = { console: [], page: [], responses: [] };
  context.on('page', (page) => watch(page, problems));
  for (const page of context.pages()) watch(page, problems);
  const page = context.pages()[0] || (await context.newPage());
  return {
    context,
    page,
    problems,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

function watch(page, problems) {
  page.on('pageerror', (err) => problems.page.push(err.message));
  page.on('console', (msg) => {
    // Failed loads are judged by their responses below.
    if (msg.type() === 'error' && !msg.text().startsWith('Failed to load resource')) problems.console.push(msg.text());
  });
  page.on('response', (res) => {
    if (res.status() >= 400) problems.responses.push({ status: res.status(), url: new URL(res.url()).pathname });
  });
}

// Gives the enclosing suite a server and a browser: started before its first
// test and handed to `started`, both stopped after its last.
export function withQuilbyAndBrowser(started, options = {}) {
  let server;
  let browser;
  before(async () => {
    server = await startQuilby(options);
    browser = await openBrowser();
    started({ server, browser, page: browser.page });
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) await server.stop();
  });
}

// Runs `fn` in the page, again after a navigation that replaced the
// document under it ("Execution context was destroyed").
export async function evaluate(page, fn, arg) {
  for (let attempt = 0; ; attempt++) {
    try {
      return await page.evaluate(fn, arg);
    } catch (err) {
      const replaced = /Execution context was destroyed|Cannot find context|navigat/i.test(String(err && err.message));
      if (!replaced || attempt >= 5) throw err;
      await page.waitForLoadState('domcontentloaded');
    }
  }
}

// Calls the JSON API from the page, with its session; a refusal throws with
// the server's answer.
export async function callApi(page, method, path, body) {
  return evaluate(page, async ([m, p, b]) => {
    const init = { method: m, headers: { 'Content-Type': 'application/json' } };
    if (b !== undefined) init.body = JSON.stringify(b);
    const res = await fetch(p, init);
    const answer = await res.json();
    if (!res.ok) throw new Error(`${m} ${p}: ${JSON.stringify(answer)}`);
    return answer;
  }, [method, path, body]);
}

// Waits until the page is at `url`. When two moves race there (the page's own
// lock watch and an answer the client follows), the one overtaken is aborted:
// that is not the end of the wait.
export async function settledAt(page, url) {
  for (;;) {
    try {
      return await page.waitForURL(url);
    } catch (error) {
      if (!String(error.message).includes('ERR_ABORTED')) throw error;
    }
  }
}

// Waits until the page is at `url` and has told the server it is there. The
// closing notice of the page left behind may reach the server after the first
// ping of the new one, when a slow key derivation sits between them; one more
// ping keeps the server from taking the notice as the last word.
export async function arrived(page, url) {
  await page.waitForURL(url);
  await page.waitForLoadState('domcontentloaded');
  await evaluate(page, () => fetch('/api/ping', { cache: 'no-store' }));
}

// Opens a screen of the application by its address (#/journal) and waits
// for its heading and for its loading to end.
export async function openScreen(page, hash, title) {
  await evaluate(page, (h) => { window.location.hash = h; }, hash);
  await page.getByRole('heading', { level: 1, name: title }).waitFor();
  await page.locator('.progress').first().waitFor({ state: 'detached' });
}

// Makes a new company on its page and waits for its dashboard. The closing
// notice of the create page may land after the dashboard's first ping; one
// more ping tells the server that the dashboard took over.
export async function createCompany(page, server, name) {
  await page.goto(`${server.url}/create`);
  await page.getByLabel('Company name').fill(name);
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.getByLabel('Repeat the password').fill(PASSWORD);
  await Promise.all([page.waitForURL(`${server.url}/`), page.getByLabel('Repeat the password').press('Enter')]);
  await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();
  await evaluate(page, () => fetch('/api/ping', { cache: 'no-store' }));
}

// Sets the password of a company that has none yet, or unlocks it; false
// when the server has no unlock page to offer.
export async function unlock(page, server, cid = 'default') {
  const res = await page.goto(`${server.url}/unlock/${cid}`).catch(() => null);
  const password = page.locator('input[name="password"]');
  if (!res || res.status() !== 200 || (await password.count()) === 0) return false;
  await password.fill(PASSWORD);
  const confirm = page.locator('input[name="confirm"]');
  if (await confirm.count()) await confirm.fill(PASSWORD);
  await Promise.all([arrived(page, `${server.url}/`), password.press('Enter')]);
  await page.locator('#main h1').first().waitFor();
  return true;
}

const outputDir = () => process.env.QUILBY_SCREENSHOT_DIR || join(REPO, 'build', 'screenshots');

// The printable page that `opener` (a Print button or link) opens, saved as
// PDF and read back as text.
export async function printedText(page, opener, name, { format = 'A4' } = {}) {
  const [sheet] = await Promise.all([page.context().waitForEvent('page'), opener.click()]);
  await sheet.waitForLoadState('domcontentloaded');
  await sheet.emulateMedia({ media: 'print' });
  await sheet.getByRole('button', { name: 'Print' }).waitFor({ state: 'hidden' });
  mkdirSync(outputDir(), { recursive: true });
  const file = join(outputDir(), `${name}.pdf`);
  await sheet.pdf({ path: file, format, printBackground: true });
  await sheet.close();
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

// fullPage: false keeps to the window, where a dialog and its backdrop sit.
export async function screenshot(page, name, { fullPage = true } = {}) {
  const dir = outputDir();
  mkdirSync(dir, { recursive: true });
  const file = join(dir, `${name}.png`);
  await page.screenshot({ path: file, fullPage });
  return file;
}
