// What the page tests share: the programs ctest names, a static server, a
// headless Chromium, pages whose console is collected, and pages of small
// games made with zubpack.
import {execFile} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {delimiter, extname, join, normalize} from 'node:path';
import {promisify} from 'node:util';

export const run = promisify(execFile);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (ctest sets it)`);
  return value;
};

// Without the browser driver the page tests cannot run: they are skipped
// (ctest's skip status), saying why; the player and the pages are built
// without it.
let loaded;
try {
  loaded = await import('puppeteer-core');
} catch {
  console.log('puppeteer-core is missing (scripts/install-deps.sh --web installs it from npm): ' +
              'the page tests are skipped');
  process.exit(77);
}
export const puppeteer = loaded.default;
export const {KnownDevices} = loaded;

// Screenshots are kept here for people to look at.
export const artifacts = process.env.ZUB_WEB_ARTIFACTS || mkdtempSync(join(tmpdir(), 'zub-web-shots-'));
mkdirSync(artifacts, {recursive: true});

function findChromium() {
  if (process.env.ZUB_CHROMIUM) return process.env.ZUB_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) if (existsSync(join(dir, name))) return join(dir, name);
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh --web installs it)');
}

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png'};

// A static server for a folder, on a free loopback port (or `port`); close()
// stops it at once, open connections too.
export async function serve(t, root, port = 0) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(root) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'});
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  let open = true;
  const close = async () => {
    if (!open) return;
    open = false;
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  };
  t.after(close);
  return {url: `http://127.0.0.1:${server.address().port}/`, port: server.address().port, close};
}

export async function launch(t) {
  const profile = mkdtempSync(join(tmpdir(), 'zub-web-profile-'));
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--window-size=800,900'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium will not start as root otherwise
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, userDataDir: profile, args});
  t.after(async () => {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  });
  return browser;
}

// A page whose console errors and uncaught exceptions are collected; a
// desktop's viewport unless `device` (one of KnownDevices) is given.
export async function openPage(browser, device = null) {
  const page = await browser.newPage();
  if (device) await page.emulate(device);
  else await page.setViewport({width: 800, height: 900});
  const problems = [];
  const lines = [];
  page.on('console', (message) => {
    lines.push(message.text());
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  return {page, problems, lines};
}

export async function waitReady(page) {
  await page.waitForFunction(() => document.documentElement.dataset.zub === 'ready', {timeout: 60000});
}

// Waits for a console line that `pattern` matches, at index `from` or
// later; returns the lines.
export async function waitLine(lines, pattern, {from = 0, timeout = 20000} = {}) {
  const deadline = Date.now() + timeout;
  while (!lines.slice(from).some((l) => pattern.test(l))) {
    if (Date.now() > deadline) throw new Error(`no console line ${pattern}; last lines:\n${lines.slice(-15).join('\n')}`);
    await sleep(50);
  }
  return lines;
}

// Makes the page of a one-script game (with `files` beside main.zub and in
// the game's folder, name -> text) in a fresh folder; returns its folder.
export async function scriptSite(t, script, {files = {}, gameFiles = {}} = {}) {
  const work = mkdtempSync(join(tmpdir(), 'zub-web-script-'));
  t.after(() => rmSync(work, {recursive: true, force: true}));
  mkdirSync(join(work, 'source'));
  mkdirSync(join(work, 'game'));
  writeFileSync(join(work, 'source', 'main.zub'), script);
  for (const [name, text] of Object.entries(files)) writeFileSync(join(work, 'source', name), text);
  for (const [name, text] of Object.entries(gameFiles)) writeFileSync(join(work, 'game', name), text);
  await run(env('ZUB_PACK'), ['pack', join(work, 'source'), '-o', join(work, 'game', 'zub.dat')]);
  await run(env('ZUB_PACK'), ['web', join(work, 'game'), '-o', join(work, 'site'), '--player', env('ZUB_WEB_PLAYER')]);
  return join(work, 'site');
}

// The demo's state file (in the page's own file system): its lines are the
// states entered, "score N" after each round.
export async function states(page) {
  return page.evaluate(() => {
    const path = '/zub/demostate.zubff';
    return Module.FS.analyzePath(path).exists ? Module.FS.readFile(path, {encoding: 'utf8'}) : '';
  });
}

export async function waitState(page, pattern, timeout = 60000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const text = await states(page);
    if (pattern.test(text)) return text;
    if (Date.now() > deadline) throw new Error(`state ${pattern} not reached; states so far:\n${text}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
