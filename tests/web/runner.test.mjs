// The runner built as WebAssembly, on Node.js, against the desktop build's
// runner: the demo with scripted input gives the same frames, log and saves
// byte for byte, and a game that reaches for what a page lacks (plug-ins,
// sockets) gets the messages it is documented to get.
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import test from 'node:test';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (ctest sets it)`);
  return value;
};
const nativeRunner = env('ZUB_HEADLESS');
const webRunner = env('ZUB_WEB_HEADLESS');
const demoGame = env('ZUB_DEMO_GAME');

function nativeRun(args) {
  return run(nativeRunner, args, {maxBuffer: 1 << 24});
}
function webRun(args) {
  // Node's own fetch() must not be used for the .wasm file.
  return run(process.execPath, [webRunner, ...args],
             {maxBuffer: 1 << 24, env: {...process.env, NODE_OPTIONS: '--no-experimental-fetch'}});
}

// Two copies of a game directory, one for each runner.
function twoGameDirs(t, files) {
  const root = mkdtempSync(join(tmpdir(), 'zub-web-runner-'));
  t.after(() => rmSync(root, {recursive: true, force: true}));
  const dirs = {native: join(root, 'native'), web: join(root, 'web'), root};
  for (const dir of [dirs.native, dirs.web]) {
    mkdirSync(join(dir, 'frames'), {recursive: true});
    for (const [name, from] of Object.entries(files)) copyFileSync(from, join(dir, name));
  }
  return dirs;
}

test('the demo plays the same frames, log and saves as on the desktop build', async (t) => {
  const dirs = twoGameDirs(t, {'zub.dat': join(demoGame, 'zub.dat'), 'zub.ini': join(demoGame, 'zub.ini')});
  const args = (dir) => ['--frames', '3000', '--events', join(here, 'demo-events.txt'), '--log', join(dir, 'run.log'),
                         '--dump-frames', join(dir, 'frames'), dir];
  await Promise.all([nativeRun(args(dirs.native)), webRun(args(dirs.web))]);

  const read = (dir, name) => readFileSync(join(dir, name));
  assert.ok(read(dirs.native, 'run.log').length > 0);
  assert.ok(read(dirs.web, 'run.log').equals(read(dirs.native, 'run.log')), 'the logs differ');
  const frames = readdirSync(join(dirs.native, 'frames')).sort();
  assert.equal(frames.length, 3000);
  assert.deepEqual(readdirSync(join(dirs.web, 'frames')).sort(), frames);
  const differing = frames.filter((f) => !read(dirs.web, join('frames', f)).equals(read(dirs.native, join('frames', f))));
  assert.deepEqual(differing, [], 'frames that differ');
  // The run reached play, game over and the second round, and saved the high score.
  const states = read(dirs.native, 'demostate.zubff').toString();
  assert.match(states, /^title 0\nplay \d+\nover \d+\nscore [1-9]\d* \d+\ntitle \d+\nplay \d+/);
  for (const save of ['demo.zubff', 'demostate.zubff', 'zub.ini'])
    assert.ok(read(dirs.web, save).equals(read(dirs.native, save)), `${save} differs`);
});

test('random numbers, plug-ins and sockets: what a game gets in the browser', async (t) => {
  const source = mkdtempSync(join(tmpdir(), 'zub-web-source-'));
  t.after(() => rmSync(source, {recursive: true, force: true}));
  writeFileSync(join(source, 'main.zub'), `
    math.randomseed(42)
    local draws = {}
    for i = 1, 8 do draws[i] = math.random(1000) end
    addconsole('random ' .. table.concat(draws, ' ') .. ' ' .. string.format('%.17g', math.random()))
    addconsole('loadlibrary ' .. tostring(loadlibrary('textkit')))
    local ok, why = socket.tcp()
    addconsole('tcp ' .. tostring(ok) .. ' ' .. tostring(why))
    local ip, err = socket.dns.toip('localhost')
    addconsole('toip ' .. tostring(ip) .. ' ' .. tostring(err))
    addconsole('socket ' .. socket._VERSION .. ' ' .. type(socket.gettime) .. ' ' .. mime.b64('zub'))
    function onmainloop() quit() end
  `);
  const game = mkdtempSync(join(tmpdir(), 'zub-web-game-'));
  t.after(() => rmSync(game, {recursive: true, force: true}));
  await run(env('ZUB_PACK'), ['pack', source, '-o', join(game, 'zub.dat')]);
  const dirs = twoGameDirs(t, {'zub.dat': join(game, 'zub.dat')});
  const args = (dir) => ['--frames', '10', '--log', join(dir, 'run.log'), dir];
  await Promise.all([nativeRun(args(dirs.native)), webRun(args(dirs.web))]);
  const lines = (dir) => readFileSync(join(dir, 'run.log'), 'utf8').split('\n');
  const native = lines(dirs.native), web = lines(dirs.web);

  const line = (log, start) => log.find((l) => l.startsWith(start));
  assert.match(line(web, 'SYS random '), /^SYS random( \d+){8} 0\.\d+$/);
  assert.equal(line(web, 'SYS random '), line(native, 'SYS random '), 'math.random as on glibc');
  assert.equal(line(web, 'SYS PLUG-INS'), 'SYS PLUG-INS ARE NOT AVAILABLE IN THE BROWSER: arm_textkit.so');
  const failed = web.indexOf('SYS CANNOT LOAD LIB 0 - textkit');
  assert.equal(web[failed - 1], 'SYS PLUG-INS ARE NOT AVAILABLE IN THE BROWSER: arm_textkit.so');
  assert.equal(web[failed + 1], 'HOST 0 ERR||CANNOT LOAD LIB 0 - textkit');
  assert.equal(line(web, 'SYS loadlibrary '), 'SYS loadlibrary false');
  assert.equal(line(web, 'SYS tcp '), 'SYS tcp nil no network in the browser');
  assert.equal(line(web, 'SYS toip '), 'SYS toip nil no network in the browser');
  assert.equal(line(web, 'SYS socket '), line(native, 'SYS socket '), 'the same socket table, and mime works');
  // Apart from the plug-in line and the socket calls, the logs are the same.
  const differs = (l) => l.startsWith('SYS PLUG-INS') || l.startsWith('SYS tcp ') || l.startsWith('SYS toip ');
  assert.deepEqual(web.filter((l) => !differs(l)), native.filter((l) => !differs(l)));
});

test('a script that never returns is stopped as on the desktop build, without a thread', async (t) => {
  const source = mkdtempSync(join(tmpdir(), 'zub-web-source-'));
  t.after(() => rmSync(source, {recursive: true, force: true}));
  writeFileSync(join(source, 'main.zub'), 'function onmainloop()\n  while true do end\nend\n');
  const game = mkdtempSync(join(tmpdir(), 'zub-web-game-'));
  t.after(() => rmSync(game, {recursive: true, force: true}));
  await run(env('ZUB_PACK'), ['pack', source, '-o', join(game, 'zub.dat')]);
  const dirs = twoGameDirs(t, {'zub.dat': join(game, 'zub.dat')});
  const args = (dir) => ['--step-limit', '300', '--frames', '10', '--log', join(dir, 'run.log'), dir];
  const status = (promise) => promise.then(() => 0, (error) => error.code);
  const [native, web] = await Promise.all([status(nativeRun(args(dirs.native))), status(webRun(args(dirs.web)))]);
  assert.equal(native, 4);  // the watchdog's exit status
  assert.equal(web, 4);
  const log = (dir) => readFileSync(join(dir, 'run.log'), 'utf8');
  assert.match(log(dirs.web), /stopped: the script ran longer than 300 ms/);
  assert.equal(log(dirs.web), log(dirs.native));
});
