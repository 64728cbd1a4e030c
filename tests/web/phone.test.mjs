// The page on a phone, in headless Chromium's emulation of one (touch, a
// device pixel ratio of 3, portrait and turned): the picture fills the
// screen beside the on-screen controls, each control gives the game the
// desktop's key code down and up, fingers slide and press at once, turning
// the phone lays the page out anew without reloading it; a desktop shows no
// controls; the demo starts and plays from the controls. And the page as an
// installed app: Chromium finds it installable, and it plays offline from
// its service worker with its saves kept.
import assert from 'node:assert/strict';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import test from 'node:test';

import {KnownDevices, artifacts, env, launch, openPage, scriptSite, serve, sleep, waitLine, waitReady,
        waitState} from './support.mjs';

const portrait = KnownDevices['iPhone 13'], landscape = KnownDevices['iPhone 13 landscape'];

// Logs what it gets; its picture has a border and a diagonal, so that a
// screenshot shows where it is and that its pixels are whole.
const kLogger = `
  addconsole('started')
  function onbuttondown(k) addconsole('down ' .. k) end
  function onbuttonup(k) addconsole('up ' .. k) end
  function onstylusdown(x, y) addconsole('pen ' .. x .. ' ' .. y) end
  function onlostfocus() addconsole('lost focus') end
  function ongotfocus() addconsole('got focus') end
  function onmainloop()
    fillrect(0, 0, 240, 320, 250, 250, 250)
    fillrect(2, 2, 237, 317, 20, 60, 120)
    line(0, 0, 239, 239, 255, 200, 0)
    local n = getnumiterations()
    if n % 30 == 0 then addconsole('iterations ' .. n) end
  end
`;

const events = (lines) => lines.filter((l) => /^(down|up|pen|lost|got) /.test(l));

async function centre(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  assert.ok(box && box.width > 0, `${selector} is shown`);
  return [box.x + box.width / 2, box.y + box.height / 2];
}

// The picture's box, the viewport less its safe areas, and which controls
// show.
async function layoutOf(page) {
  return page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('safe'));
    const px = (v) => parseFloat(v) || 0;
    const box = (id) => {
      const e = document.getElementById(id);
      return e.checkVisibility() ? e.getBoundingClientRect().toJSON() : null;
    };
    return {picture: box('picture'), pad: box('pad'), buttons: box('buttons'), menu: box('menu'),
            width: innerWidth - px(style.paddingLeft) - px(style.paddingRight),
            height: innerHeight - px(style.paddingTop) - px(style.paddingBottom)};
  });
}

async function lastIterations(lines) {
  const counts = lines.filter((l) => l.startsWith('iterations ')).map((l) => Number(l.split(' ')[1]));
  return counts.length ? counts[counts.length - 1] : -1;
}

// A press and release of one control by one finger: exactly its code down
// and up reach the game.
async function tapControl(page, lines, selector, code) {
  const before = events(lines).length, from = lines.length;
  const finger = await page.touchscreen.touchStart(...(await centre(page, selector)));
  await waitLine(lines, new RegExp(`^down ${code}$`), {from});
  await finger.end();
  await waitLine(lines, new RegExp(`^up ${code}$`), {from});
  await sleep(100);
  assert.deepEqual(events(lines).slice(before), [`down ${code}`, `up ${code}`], selector);
}

test('on a phone the picture fills the screen beside controls that send the desktop\'s keys', async (t) => {
  const site = await scriptSite(t, kLogger);
  const {url} = await serve(t, site);
  const browser = await launch(t);
  const {page, problems, lines} = await openPage(browser, portrait);
  await page.evaluateOnNewDocument(() => {
    window.zubVibrations = [];
    navigator.vibrate = (ms) => window.zubVibrations.push(ms) > 0;
  });
  await page.goto(url);
  await waitReady(page);
  await page.evaluate(() => { window.zubMarker = 'this page'; });

  let layout = await layoutOf(page);
  assert.ok(layout.picture.width >= 0.95 * layout.width, `portrait: ${layout.picture.width} of ${layout.width}`);
  assert.ok(layout.pad && layout.buttons && layout.menu, 'the pad, the buttons and the menu show');
  assert.ok(layout.pad.top >= layout.picture.bottom && layout.buttons.top >= layout.picture.bottom, 'below the picture');
  assert.equal(await page.$eval('#start-text', (e) => e.textContent), 'Tap to play');

  // A tap on a button starts the game, and is not the game's.
  await page.touchscreen.tap(...(await centre(page, '#buttons [data-name="fire1"]')));
  await waitLine(lines, /^iterations /);
  await sleep(200);
  assert.deepEqual(events(lines), []);

  for (const [selector, code] of [['#pad .up', 38], ['#pad .down-arm', 40], ['#pad .left', 37], ['#pad .right', 39],
                                  ['#buttons [data-name="fire1"]', 32], ['#buttons [data-name="fire2"]', 17],
                                  ['#buttons [data-name="fire3"]', 16], ['#buttons [data-name="start"]', 13]])
    await tapControl(page, lines, selector, code);
  assert.ok((await page.evaluate(() => window.zubVibrations.length)) >= 8, 'each press vibrates');

  // A direction and a button held at once both reach the game.
  let before = events(lines).length, from = lines.length;
  const thumb = await page.touchscreen.touchStart(...(await centre(page, '#pad .left')));
  const other = await page.touchscreen.touchStart(...(await centre(page, '#buttons [data-name="fire1"]')));
  await waitLine(lines, /^down 32$/, {from});
  await sleep(100);
  assert.deepEqual(events(lines).slice(before).sort(), ['down 32', 'down 37']);
  await other.end();
  await thumb.end();
  await waitLine(lines, /^up 37$/, {from});
  await sleep(100);
  assert.deepEqual(events(lines).slice(before + 2).sort(), ['up 32', 'up 37']);

  // Sliding from one direction to the next releases the first; sliding on
  // over the picture (which lies up from the pad) stays the pad's: the
  // stylus never gets that finger.
  before = events(lines).length;
  from = lines.length;
  const slide = await page.touchscreen.touchStart(...(await centre(page, '#pad .up')));
  await waitLine(lines, /^down 38$/, {from});
  await slide.move(...(await centre(page, '#pad .right')));
  await waitLine(lines, /^down 39$/, {from});
  await slide.move(...(await centre(page, '#picture')));
  await slide.end();
  await waitLine(lines, /^up 38$/, {from: lines.lastIndexOf('down 39')});
  await sleep(200);
  assert.deepEqual(events(lines).slice(before), ['down 38', 'up 38', 'down 39', 'up 39', 'down 38', 'up 38']);

  // A finger that starts on the picture is the stylus, as before.
  const box = layout.picture;
  await page.touchscreen.tap(box.x + (120.5 * box.width) / 240, box.y + (160.5 * box.height) / 320);
  await waitLine(lines, /^pen /);
  assert.deepEqual(events(lines).filter((l) => l.startsWith('pen ')), ['pen 120 160']);

  // The menu button opens the player's pause menu, as the Pause key does
  // (for the game a focus loss), and closes it again.
  from = lines.length;
  await page.touchscreen.tap(...(await centre(page, '#menu')));
  await waitLine(lines, /^lost focus$/, {from});
  await page.screenshot({path: join(artifacts, 'phone-menu.png')});
  await page.touchscreen.tap(...(await centre(page, '#menu')));
  await waitLine(lines, /^got focus$/, {from});
  // In the menu the pad and A choose (the game gets none of it): Full
  // screen, three entries down, keeps the controls; Reload, two up,
  // restarts the game from its files.
  const menu = async (...selectors) => {
    for (const selector of selectors) {
      await page.touchscreen.tap(...(await centre(page, selector)));
      await sleep(150);
    }
  };
  before = events(lines).length;
  from = lines.length;
  await menu('#menu', '#pad .down-arm', '#pad .down-arm', '#pad .down-arm', '#buttons [data-name="fire1"]');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
  await sleep(300);
  assert.ok((await layoutOf(page)).pad, 'the controls stay in full screen');
  await page.screenshot({path: join(artifacts, 'phone-fullscreen.png')});
  await menu('#pad .up', '#pad .up', '#buttons [data-name="fire1"]');
  await waitLine(lines, /^started$/, {from});
  await waitLine(lines, /^iterations 30$/, {from});
  assert.deepEqual(events(lines).slice(before).filter((l) => /^(down|up) /.test(l)), [], 'the menu took every press');
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => !document.fullscreenElement);
  await page.screenshot({path: join(artifacts, 'phone-portrait.png')});

  // Turned: the page is laid out anew, not loaded again, and the game goes on.
  const counted = await lastIterations(lines);
  await page.emulate(landscape);
  await page.waitForFunction(() => document.getElementById('picture').getBoundingClientRect().left > 0, {timeout: 5000});
  await waitLine(lines, new RegExp(`^iterations ${counted + 60}$`));  // a reload would count from 0
  layout = await layoutOf(page);
  assert.ok(layout.picture.height >= 0.95 * layout.height, `landscape: ${layout.picture.height} of ${layout.height}`);
  assert.ok(layout.pad.right <= layout.picture.left && layout.buttons.left >= layout.picture.right,
            `at its sides: ${JSON.stringify(layout)}`);
  assert.equal(await page.evaluate(() => window.zubMarker), 'this page');
  await tapControl(page, lines, '#buttons [data-name="fire1"]', 32);
  await page.screenshot({path: join(artifacts, 'phone-landscape.png')});

  // The menu's sixth entry turns vibration off; the page keeps the choice.
  await menu('#menu', ...Array(5).fill('#pad .down-arm'), '#buttons [data-name="fire1"]', '#menu');
  assert.equal(await page.evaluate(() => localStorage.getItem('zub-vibrate')), 'off');
  const vibrations = await page.evaluate(() => window.zubVibrations.length);
  await tapControl(page, lines, '#buttons [data-name="fire1"]', 32);
  assert.equal(await page.evaluate(() => window.zubVibrations.length), vibrations);
  assert.deepEqual(problems, []);
});

test('zub.ini hides the pad and chooses the buttons; a desktop shows no controls unless asked', async (t) => {
  const site = await scriptSite(t, kLogger, {gameFiles: {'zub.ini': '[touch]\nlayout=no-pad\nbuttons=fire2\nvibrate=0\n'}});
  const {url} = await serve(t, site);
  const browser = await launch(t);
  const {page, lines} = await openPage(browser, portrait);
  await page.evaluateOnNewDocument(() => {
    window.zubVibrations = [];
    navigator.vibrate = (ms) => window.zubVibrations.push(ms) > 0;
    window.zubWakeLocks = [];
    Object.defineProperty(navigator, 'wakeLock', {value: {request: async (type) => {
      window.zubWakeLocks.push(type);
      return {release: async () => {}, addEventListener: () => {}};
    }}});
  });
  await page.goto(url);
  await waitReady(page);
  const layout = await layoutOf(page);
  assert.equal(layout.pad, null);
  assert.deepEqual(await page.$$eval('#buttons .key', (keys) => keys.map((k) => k.textContent)), ['B']);
  // "Tap to play" on the picture starts it too; the screen is kept awake.
  await page.touchscreen.tap(...(await centre(page, '#picture')));
  await waitLine(lines, /^iterations /);
  assert.deepEqual(await page.evaluate(() => window.zubWakeLocks), ['screen']);
  await tapControl(page, lines, '#buttons .key', 17);
  assert.equal(await page.evaluate(() => window.zubVibrations.length), 0, 'vibrate=0');

  for (const [query, shown] of [['', false], ['?touch=1', true]]) {
    const desktop = await openPage(browser);
    await desktop.page.goto(url + query);
    await waitReady(desktop.page);
    const d = await layoutOf(desktop.page);
    assert.equal(Boolean(d.menu && d.buttons), shown, `desktop${query}`);
    if (!shown) assert.equal(await desktop.page.$eval('#start-text', (e) => e.textContent), 'Click or press a key to play');
  }
});

test('the demo on a phone starts and plays from the on-screen buttons', async (t) => {
  const {url} = await serve(t, env('ZUB_DEMO_SITE'));
  const browser = await launch(t);
  const {page, problems} = await openPage(browser, portrait);
  await page.goto(url);
  await waitReady(page);
  await page.touchscreen.tap(...(await centre(page, '#buttons [data-name="fire1"]')));
  await waitState(page, /^title 0\n/);
  await sleep(1200);  // the title takes input after half a second
  await page.screenshot({path: join(artifacts, 'phone-demo-title.png')});
  await page.touchscreen.tap(...(await centre(page, '#buttons [data-name="fire1"]')));
  await waitState(page, /\nplay \d+\n/);
  // Fire held while the ship goes left, as a person plays.
  const fire = await page.touchscreen.touchStart(...(await centre(page, '#buttons [data-name="fire1"]')));
  const left = await page.touchscreen.touchStart(...(await centre(page, '#pad .left')));
  await sleep(700);
  await page.screenshot({path: join(artifacts, 'phone-demo-portrait.png')});
  await left.end();
  await page.emulate(landscape);
  await sleep(700);
  await page.screenshot({path: join(artifacts, 'phone-demo-landscape.png')});
  await fire.end();
  assert.deepEqual(problems, []);
});

// Counts its starts in a save, logs the count and its version.
const visits = (version) => `
  openconfig('visits')
  local n = readconfignumber('v', 'n', 0) + 1
  writeconfignumber('v', 'n', n)
  closeconfig()
  addconsole('visit ' .. n .. ' of version ${version}')
  function onmainloop() fillrect(0, 0, 240, 320, 40, 120, 40) end
`;

test('the page installs, plays offline from its service worker with its save, and takes a new zub.dat', async (t) => {
  const site = await scriptSite(t, visits(1));
  let server = await serve(t, site);
  const browser = await launch(t);
  let {page, lines} = await openPage(browser);
  const start = async (visit, version) => {
    await waitReady(page);
    await page.keyboard.press('Enter');
    await waitLine(lines, new RegExp(`^visit ${visit} of version ${version}$`), {timeout: 30000});
  };
  const controlled = () => page.evaluate(() => Boolean(navigator.serviceWorker.controller));
  const stored = () => page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/zub');
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/zub/visits.zubff');
      get.onsuccess = () => resolve(Boolean(get.result));
    };
  }));

  await page.goto(server.url);
  await start(1, 1);
  await page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 20000});
  const client = await page.createCDPSession();
  const {installabilityErrors} = await client.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  await page.waitForFunction(async () => (await caches.keys()).length > 0);
  const deadline = Date.now() + 15000;
  while (!(await stored()) && Date.now() < deadline) await sleep(250);
  assert.ok(await stored(), 'the save reached IndexedDB');

  // No server, no network: the page still starts, and the save is there.
  await server.close();
  await page.setOfflineMode(true);
  await page.reload();
  await start(2, 1);
  assert.equal(await controlled(), true);
  // Closed and opened again, as an app is.
  await sleep(3500);  // stored every three seconds
  await page.close();
  ({page, lines} = await openPage(browser));
  await page.setOfflineMode(true);
  await page.goto(server.url);
  await start(3, 1);
  await sleep(3500);

  // A new zub.dat on the site replaces the cached one at the next start with
  // the network, and then plays offline too; the save stays.
  const changed = await scriptSite(t, visits(2));
  writeFileSync(join(site, 'zub.dat'), readFileSync(join(changed, 'zub.dat')));
  server = await serve(t, site, server.port);
  await page.setOfflineMode(false);
  await page.reload();
  await start(4, 2);
  await sleep(3500);
  await server.close();
  await page.setOfflineMode(true);
  await page.reload();
  await start(5, 2);
  assert.equal(await controlled(), true);
});
