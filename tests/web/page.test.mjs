// The demo's page in headless Chromium, as a person plays it: the first key
// starts the game, keys play a round, the pointer taps START for the second,
// screenshots show the title and play screens, the high score survives a
// reload, and the console stays free of errors. A game that quits shows the
// ended screen and plays again; opened as a file, the page says why it
// cannot play.
import assert from 'node:assert/strict';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import test from 'node:test';

import {decodePng} from './png.mjs';
import {artifacts, env, launch, openPage, run, scriptSite, serve, sleep, states, waitReady, waitState} from './support.mjs';

// A screenshot of the canvas as the page shows it, saved, and brought back
// to the game's pixels: the canvas is shown at an integer zoom.
async function shot(page, name) {
  const canvas = await page.$('#screen');
  const png = await canvas.screenshot({path: join(artifacts, `${name}.png`)});
  const image = decodePng(Buffer.from(png));
  const zoom = image.width / 240;
  assert.ok(Number.isInteger(zoom) && zoom >= 1, `canvas shown ${image.width} wide`);
  assert.equal(image.height, 320 * zoom);
  const pixels = Buffer.alloc(240 * 320 * 4);
  for (let y = 0; y < 320; ++y) {
    for (let x = 0; x < 240; ++x) {
      const from = ((y * zoom + (zoom >> 1)) * image.width + x * zoom + (zoom >> 1)) * 4;
      image.rgba.copy(pixels, (y * 240 + x) * 4, from, from + 4);
    }
  }
  return pixels;
}

// The share of pixels in rows [top, bottom) that two images have alike.
function likeness(a, b, top = 0, bottom = 320) {
  let same = 0;
  for (let i = top * 240 * 4; i < bottom * 240 * 4; i += 4)
    if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) ++same;
  return same / ((bottom - top) * 240);
}

// How many pixels of the box [left, right) x [top, bottom) differ.
function differing(a, b, left, right, top, bottom) {
  let n = 0;
  for (let y = top; y < bottom; ++y)
    for (let x = left; x < right; ++x) {
      const i = (y * 240 + x) * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
    }
  return n;
}

// The desktop runner's frames of the title and of the play screen.
async function referenceFrames(t) {
  const dir = mkdtempSync(join(tmpdir(), 'zub-web-reference-'));
  t.after(() => rmSync(dir, {recursive: true, force: true}));
  const game = env('ZUB_DEMO_GAME');
  for (const name of ['zub.dat', 'zub.ini']) writeFileSync(join(dir, name), readFileSync(join(game, name)));
  writeFileSync(join(dir, 'events.txt'), '90 key_down 32\n94 key_up 32\n');
  const frame = async (frames, name) => {
    await run(env('ZUB_HEADLESS'), ['--frames', String(frames), '--events', join(dir, 'events.txt'),
                                      '--screenshot', join(dir, name), dir]);
    return decodePng(readFileSync(join(dir, name))).rgba;
  };
  return {title: await frame(80, 'title.png'), play: await frame(400, 'play.png')};
}

function assertScreen(pixels, references, expected, name) {
  const other = expected === 'title' ? 'play' : 'title';
  const near = likeness(pixels, references[expected]), far = likeness(pixels, references[other]);
  assert.ok(near > 0.6 && near > far + 0.2,
            `${name}: like the ${expected} screen by ${near.toFixed(2)}, like the ${other} screen by ${far.toFixed(2)}`);
}

test('the demo page plays, and its high score survives a reload', async (t) => {
  const references = await referenceFrames(t);
  const {url} = await serve(t, env('ZUB_DEMO_SITE'));
  const browser = await launch(t);
  const {page, problems, lines} = await openPage(browser);

  await page.goto(url);
  await waitReady(page);
  assert.equal(await page.title(), 'Star Tiles');
  await page.screenshot({path: join(artifacts, 'start.png')});
  assert.equal(await page.$eval('#start', (e) => e.hidden), false);

  // The first key starts the game and unlocks the sound.
  await page.keyboard.press('Enter');
  await waitState(page, /^title 0\n/);
  assert.equal(await page.$eval('#start', (e) => e.hidden), true);
  await sleep(1000);
  const title = await shot(page, 'title');
  assertScreen(title, references, 'title', 'the first title screen');
  assert.equal(await page.evaluate(() => Module.zubAudio && Module.zubAudio.context.state), 'running');
  assert.equal(await page.evaluate(() => Module.zubAudio.context.sampleRate), 44100);  // zub.ini's frequency

  // Round one with the keys: Space starts, then fire is held while the ship
  // weaves, until the game is over.
  await page.keyboard.press('Space');
  await waitState(page, /\nplay \d+\n/);
  await page.keyboard.down('Space');
  let over = '';
  for (let turn = 0; !over; ++turn) {
    const key = turn % 2 ? 'ArrowRight' : 'ArrowLeft';
    await page.keyboard.down(key);
    await sleep(300);
    if (turn === 2) assertScreen(await shot(page, 'play'), references, 'play', 'the play screen');
    await page.keyboard.up(key);
    if (turn > 400) throw new Error('no game over in two minutes:\n' + (await states(page)));
    over = /\nscore \d+ \d+\n/.test(await states(page)) ? await states(page) : '';
  }
  await page.keyboard.up('Space');
  const score = Number(over.match(/\nscore (\d+) /)[1]);
  assert.ok(score > 0, 'firing all along hits something:\n' + over);

  // Back on the title, the pointer taps and drags on START for round two.
  await waitState(page, /\nscore \d+ \d+\ntitle \d+\n/, 60000);
  await sleep(1000);  // the title takes input after half a second
  const box = await (await page.$('#screen')).boundingBox();
  const at = (x, y) => [box.x + (x + 0.5) * box.width / 240, box.y + (y + 0.5) * box.height / 320];
  await page.mouse.move(...at(120, 247));
  await page.mouse.down();
  await page.mouse.move(...at(110, 250), {steps: 4});
  await page.mouse.up();
  await waitState(page, /\ntitle \d+\nplay \d+\n/);
  await page.mouse.move(...at(120, 280));
  await page.mouse.down();
  await page.mouse.move(...at(40, 280), {steps: 20});
  assertScreen(await shot(page, 'play-stylus'), references, 'play', 'the play screen of the stylus round');
  await page.mouse.up();

  // The high score reaches IndexedDB (the page stores every few seconds).
  const stored = async () => page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/zub');
    open.onerror = () => resolve('');
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/zub/demo.zubff');
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : '');
      get.onerror = () => resolve('');
    };
  }));
  const deadline = Date.now() + 15000;
  while (!(await stored()).includes(String(score)) && Date.now() < deadline) await sleep(250);
  assert.ok((await stored()).includes(String(score)), `no stored high score ${score}: ${await stored()}`);

  await page.reload();
  await waitReady(page);
  await page.keyboard.press('Enter');
  await waitState(page, /^title 0\n/);
  await sleep(1000);
  const again = await shot(page, 'title-after-reload');
  assertScreen(again, references, 'title', 'the title screen after the reload');
  // The high score's digits (x 112-186, rows 180-202: nothing else is drawn
  // there) now differ from the first title's. Every score the demo gives
  // changes its tens or hundreds, and the digit nearest to 0's outline, 1,
  // differs from it in 16 pixels.
  const changed = differing(again, title, 112, 186, 180, 202);
  assert.ok(changed >= 16, `the high score shown has not changed (${changed} pixels differ)`);
  const saved = await page.evaluate(() => Module.FS.readFile('/zub/demo.zubff', {encoding: 'utf8'}));
  assert.ok(saved.includes(String(score)), saved);

  assert.deepEqual(problems, [], 'console errors');
  assert.ok(lines.includes('FIXING FPS: 60'), 'the system log goes to the console');
});

test('a game that quits shows the ended screen and plays again; a file page says why it cannot play', async (t) => {
  const work = mkdtempSync(join(tmpdir(), 'zub-web-quit-'));
  t.after(() => rmSync(work, {recursive: true, force: true}));
  mkdirSync(join(work, 'source'));
  mkdirSync(join(work, 'game'));
  writeFileSync(join(work, 'source', 'main.zub'), `
    n = 0
    function onmainloop()
      n = n + 1
      fillrect(0, 0, 240, 320, 0, 128, 255)
      if n == 20 then quit() end
    end
  `);
  writeFileSync(join(work, 'game', 'arm_textkit.so'), 'not loadable here');
  writeFileSync(join(work, 'game', 'high.zubff'), 'someone else\'s save');
  writeFileSync(join(work, 'game', 'level.txt'), 'a data file');
  await run(env('ZUB_PACK'), ['pack', join(work, 'source'), '-o', join(work, 'game', 'zub.dat')]);
  const made = await run(env('ZUB_PACK'), ['web', join(work, 'game'), '-o', join(work, 'site'),
                                           '--player', env('ZUB_WEB_PLAYER')]);
  assert.match(made.stdout, /left out arm_textkit\.so: plug-ins are not available in the browser/);
  assert.match(made.stdout, /left out high\.zubff/);
  const listing = JSON.parse(readFileSync(join(work, 'site', 'game.json'), 'utf8'));
  assert.deepEqual([listing.title, listing.files], ['game', ['zub.dat', 'level.txt']]);

  const {url} = await serve(t, join(work, 'site'));
  const browser = await launch(t);
  const {page, problems} = await openPage(browser);
  await page.goto(url);
  await waitReady(page);
  // Full screen on the button and F11; neither starts the game.
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'stage');
  await page.keyboard.press('F11');
  await page.waitForFunction(() => !document.fullscreenElement);
  assert.equal(await page.$eval('#start', (e) => e.hidden), false);
  await page.mouse.click(400, 400);  // a click starts it too
  await page.waitForSelector('#ended:not([hidden])', {timeout: 30000});
  await page.screenshot({path: join(artifacts, 'ended.png')});
  assert.equal(await page.$eval('#ended', (e) => e.textContent.includes('The game has ended')), true);
  assert.equal(await page.evaluate(() => Module.FS.readFile('/zub/level.txt', {encoding: 'utf8'})), 'a data file');
  await page.click('#again');
  await page.waitForFunction(() => document.getElementById('ended').hidden);
  await page.waitForSelector('#ended:not([hidden])', {timeout: 30000});
  assert.deepEqual(problems, []);

  const file = await browser.newPage();
  await file.goto('file://' + join(work, 'site', 'index.html'));
  await file.waitForSelector('#problem:not([hidden])');
  await file.screenshot({path: join(artifacts, 'file-page.png')});
  assert.match(await file.$eval('#problem-text', (e) => e.textContent), /web server.*python3 -m http\.server/);
});

// The page of a one-script game, served; returns its folder and URL.
async function scriptPage(t, script) {
  const site = await scriptSite(t, script);
  return {site, url: (await serve(t, site)).url};
}

// The share of the overlay canvas's pixels that are not transparent.
async function overlayCover(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('overlay');
    if (canvas.hidden) return 0;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let opaque = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) ++opaque;
    return opaque / (data.length / 4);
  });
}

test('the no-game screen and the error overlay show over the picture; a click hides the error', async (t) => {
  const game = await scriptPage(t, `
    function onstylusdown(x, y) addconsole('pen ' .. x .. ' ' .. y) end
    function onbuttondown(k) addconsole('key ' .. k) end
    n = 0
    function onmainloop()
      n = n + 1
      fillrect(0, 0, 240, 320, 0, 90, 40)
      if n == 5 then error('boom', 0) end
    end
  `);
  const browser = await launch(t);
  const {page, problems, lines} = await openPage(browser);
  await page.goto(game.url);
  await waitReady(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('overlay').hidden, {timeout: 30000});
  await page.screenshot({path: join(artifacts, 'error.png')});
  const cover = await overlayCover(page);
  assert.ok(cover > 0.02 && cover < 0.9, `the error covers ${cover} of the picture`);

  const box = await (await page.$('#screen')).boundingBox();
  const at = (x, y) => [box.x + (x + 0.5) * box.width / 240, box.y + (y + 0.5) * box.height / 320];
  await page.mouse.click(...at(60, 80));  // hides the error, and stays the player's
  await page.waitForFunction(() => document.getElementById('overlay').hidden);
  await page.mouse.click(...at(60, 80));
  const deadline = Date.now() + 5000;
  while (!lines.some((l) => l.startsWith('pen ')) && Date.now() < deadline) await sleep(50);
  assert.deepEqual(lines.filter((l) => l.startsWith('pen ')), ['pen 60 80']);
  // Keys as the platform's virtual-key codes; the player's (F1 shows the
  // log, F2 is kept for later, F8 mutes) and the browser's (F12) do not
  // reach the game.
  for (const key of ['KeyA', 'F2', 'Semicolon', 'ArrowUp', 'F1', 'F1', 'F8', 'F8', 'F12', 'ShiftLeft']) {
    await page.keyboard.press(key);
    await sleep(50);
  }
  await sleep(300);
  assert.deepEqual(lines.filter((l) => l.startsWith('key ')), ['key 65', 'key 186', 'key 38', 'key 16']);
  assert.ok(lines.includes('[host 0] ERR||boom'), 'the error is in the console too');
  assert.deepEqual(problems, []);

  // The same page without its game, and with one that is none: the page
  // says so in a visitor's words and offers no play.
  for (const [bytes, why] of [[null, 'zub.dat is missing'], ['<html>not found</html>', 'zub.dat is not a game archive']]) {
    if (bytes === null) rmSync(join(game.site, 'zub.dat'));
    else writeFileSync(join(game.site, 'zub.dat'), bytes);
    const {url} = await serve(t, game.site);  // another origin: nothing stored
    const empty = await browser.newPage();
    await empty.goto(url);
    await empty.waitForSelector('#problem:not([hidden])', {timeout: 30000});
    await empty.screenshot({path: join(artifacts, `no-game-${bytes ? 'junk' : 'missing'}.png`)});
    assert.equal(await empty.$eval('#problem-text', (e) => e.textContent), 'this page has no game: ' + why);
    assert.equal(await empty.$eval('#start', (e) => e.hidden), true, 'no "click to play"');
    await empty.keyboard.press('Enter');
    await sleep(500);
    assert.equal(await empty.evaluate(() => document.documentElement.dataset.zub), 'problem');
  }
});

test('the pause menu pauses the page as a focus loss; its text has the desktop size at any pixel ratio', async (t) => {
  const game = await scriptPage(t, `
    function onbuttondown(k) addconsole('key ' .. k) end
    function onlostfocus() addconsole('lost focus') end
    function ongotfocus() addconsole('got focus') end
    function onmainloop() fillrect(0, 0, 240, 320, 0, 90, 40) end
  `);
  const browser = await launch(t);
  const overlayWidths = [];
  for (const ratio of [1, 2]) {
    const {page, problems, lines} = await openPage(browser);
    // 480 x 640 CSS pixels of picture at both ratios (the page's zoom is an
    // integer of the screen's pixels).
    await page.setViewport({width: 560, height: 760, deviceScaleFactor: ratio});
    await page.goto(game.url.replace('127.0.0.1', ratio === 1 ? '127.0.0.1' : 'localhost'));
    await waitReady(page);
    await page.keyboard.press('Enter');
    await sleep(500);
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => !document.getElementById('overlay').hidden, {timeout: 10000});
    await sleep(200);
    await page.screenshot({path: join(artifacts, `pause-menu-${ratio}x.png`)});
    const box = await (await page.$('#screen')).boundingBox();
    assert.deepEqual([box.width, box.height], [480, 640]);
    overlayWidths.push(await page.evaluate(() => document.getElementById('overlay').width));
    // The menu takes the keys: A does not reach the game; Esc resumes it.
    await page.keyboard.press('KeyA');
    await page.keyboard.press('Escape');
    await sleep(300);
    await page.keyboard.press('KeyB');
    await sleep(300);
    const said = lines.filter((l) => /^(key|lost|got)/.test(l));
    assert.deepEqual(said, ['lost focus', 'got focus', 'key 66']);
    // F8 says so in a toast, in the corner.
    await page.keyboard.press('F8');
    await page.waitForFunction(() => !document.getElementById('overlay').hidden, {timeout: 5000});
    const cover = await overlayCover(page);
    assert.ok(cover > 0 && cover < 0.1, `the toast covers ${cover} of the picture`);
    await page.waitForFunction(() => document.getElementById('overlay').hidden, {timeout: 5000});
    assert.deepEqual(problems, []);
    await page.close();
  }
  assert.deepEqual(overlayWidths, [480, 480], 'one overlay pixel is one CSS pixel at both ratios');
});

test('the console gets an error of every frame once, and then how often it repeated', async (t) => {
  const game = await scriptPage(t, `
    n = 0
    function onmainloop()
      n = n + 1
      if n > 120 then quit() return end
      error('every frame', 0)
    end
  `);
  const browser = await launch(t);
  const {page, lines} = await openPage(browser);
  await page.goto(game.url);
  await waitReady(page);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#ended:not([hidden])', {timeout: 30000});
  await sleep(200);
  assert.deepEqual(lines.filter((l) => l.includes('every frame')),
                   ['ONGAMELOOP ERROR every frame', '[host 0] ERR||every frame',
                    'zub: repeated 119 more times: ONGAMELOOP ERROR every frame',
                    'zub: repeated 119 more times: [host 0] ERR||every frame']);
});
