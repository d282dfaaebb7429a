// The page in headless Chromium (Debian's, through playwright-core), served
// from 127.0.0.1: the first frame, the colours on the canvas, shots by key and
// by tap, not by a mouse click, keys the browser keeps, the game's end and its
// messages, the player's own pictures, the pace, a hidden page, the
// screenshot, the layout upright and wide, the offline copy, gamepads,
// recordings to and from splash-headless and read as natively, and links that
// replay a game, refused near the limit when they inflate too far.
//   SPLASH_SITE=build-web/site SPLASH_HEADLESS=build-web/native/splash-headless \
//     node --test tests/web/page.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createDeflateRaw, deflateSync, inflateRawSync } from 'node:zlib';
import { chromium, devices } from 'playwright-core';
import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const Here = dirname(fileURLToPath(import.meta.url));
const Site = process.env.SPLASH_SITE || join(Here, '../../build-web/site');
const Data = join(Here, '../../data');
// The native splash-headless, whose recordings and traces the page's must match.
const Headless = process.env.SPLASH_HEADLESS || join(Here, '../../build-web/native/splash-headless');
const Version = readFileSync(join(Here, '../../CMakeLists.txt'), 'utf8').match(/^project\(Splash VERSION ([0-9.]+)/m)[1];
const VgaRate = 25175000 / (800 * 449);

const palette = readFileSync(join(Data, 'gfx2.pal'));
const wide = c => ((c & 63) << 2) | ((c & 63) >> 4);
const rgbOf = i => [wide(palette[i * 3]), wide(palette[i * 3 + 1]), wide(palette[i * 3 + 2])];
const Launch = { x: 5, y: 164 };  // where the needle starts and the ball leaves

let server, browser, url, scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'splash-page-'));
  server = await serve(Site, 0);
  url = `http://127.0.0.1:${server.address().port}/`;
  // playwright-core gives Chromium a fresh temporary profile (--user-data-dir) of its own.
  browser = await launchChromium(chromium);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A page of its own context; with trace set, its games keep their trace lines.
async function openPage(options = {}, { trace = false, address = url } = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, acceptDownloads: true,
                                             ...options });
  if (trace) await context.addInitScript(() => { window.splashTrace = true; });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  const started = Date.now();
  await page.goto(address);
  await page.waitForFunction(() => window.splash && window.splash.frames > 0, null, { timeout: 5000 });
  return { page, context, errors, firstFrameMs: Date.now() - started };
}

// The trace lines of the page's game, parsed; and as the file splash-headless --trace writes.
const traceLines = async page => (await page.evaluate(() => window.splash.trace())).map(line => JSON.parse(line));
const traceFile = async page => (await page.evaluate(() => window.splash.trace())).map(l => l + '\n').join('');
const lastState = async page => (await traceLines(page)).at(-1);
// The ball (particle 0) is in flight: it has the ball's colour.
const ballFlies = state => state.p[0][5] === 4;
// The key events of a recording, without their frames.
const keysOf = text => text.split('\n').filter(l => /^\d+:[+-]/.test(l)).map(l => l.replace(/^\d+:/, ''));
const framesOf = text => Number(/^frames (\d+)$/m.exec(text)[1]);

function headless(...args) {
  return execFileSync(Headless, ['--data', Data, ...args], { encoding: 'utf8' });
}

// The canvas as palette indexes (-1 for a colour that is not in the palette).
async function screenIndexes(page) {
  const rgba = Buffer.from(await page.evaluate(async () => {
    const d = await window.splash.pixels();
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s);
  }), 'base64');
  const byColour = new Map();
  for (let i = 255; i >= 0; i--) byColour.set(rgbOf(i).join(), i);
  const out = new Int16Array(320 * 200);
  for (let p = 0; p < out.length; p++) {
    const key = `${rgba[p * 3]},${rgba[p * 3 + 1]},${rgba[p * 3 + 2]}`;
    out[p] = byColour.has(key) ? byColour.get(key) : -1;
  }
  return out;
}

const at = (screen, x, y) => screen[y * 320 + x];

// Pixels of the ball's colour farther from the launch point than the needle reaches.
function ballPixels(screen) {
  const found = [];
  for (let y = 0; y < 200; y++)
    for (let x = 0; x < 320; x++)
      if (at(screen, x, y) === 4 && Math.hypot(x - Launch.x, y - Launch.y) > 32) found.push({ x, y });
  return found;
}

const count = (screen, index) => screen.reduce((n, v) => n + (v === index ? 1 : 0), 0);

async function hold(page, key, ms = 120) {
  await page.keyboard.down(key);
  await page.waitForTimeout(ms);
  await page.keyboard.up(key);
}

// A PNG of w x h pixels of red, green, blue and alpha.
function png(w, h, rgba) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = b => { let c = ~0; for (const x of b) c = crcTable[(c ^ x) & 255] ^ (c >>> 8); return (~c) >>> 0; };
  const chunk = (type, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(type, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header[8] = 8;
  header[9] = 6;  // RGBA
  const raw = Buffer.alloc(h * (1 + w * 4));
  for (let y = 0; y < h; y++) Buffer.from(rgba.subarray(y * w * 4, (y + 1) * w * 4)).copy(raw, y * (1 + w * 4) + 1);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

test('the first frame comes within 2 s and shows the needle in colour 4 and the water in colour 164', async () => {
  const { page, context, errors, firstFrameMs } = await openPage();
  assert.ok(firstFrameMs < 2000, `first frame after ${firstFrameMs} ms`);
  // Drawn by the game in its worker: the page's canvas is the worker's.
  assert.deepEqual(page.workers().map(w => new URL(w.url()).pathname), ['/worker.js']);
  assert.equal(await page.evaluate(() => {
    try {
      document.getElementById('screen').getContext('2d');
      return 'the page draws';
    } catch (e) {
      return e.name;
    }
  }), 'InvalidStateError');
  const screen = await screenIndexes(page);
  assert.equal(at(screen, Launch.x, Launch.y), 4);
  // The channel's water, as kanal.scx has it: index 164 at (42, 12) of the picture drawn at (0, 165).
  assert.equal(at(screen, 42, 177), 164);
  assert.equal(at(screen, 160, 100), 0);  // the background
  assert.ok(count(screen, -1) === 0, 'every pixel is a palette colour');
  // Shown at 4:3, centred.
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    return { w: r.width, h: r.height, left: r.left - s.left, right: s.right - r.right };
  });
  assert.ok(Math.abs(box.w / box.h - 4 / 3) < 0.01, JSON.stringify(box));
  assert.ok(Math.abs(box.left - box.right) <= 1, JSON.stringify(box));
  // Where the page allows, whole factors on both axes: 1600 x 1200 is 5 x 6.
  await page.setViewportSize({ width: 1700, height: 1300 });
  await page.waitForTimeout(100);
  const big = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  assert.deepEqual([big.width, big.height], [1600, 1200]);
  assert.deepEqual(errors, []);
  await context.close();
});

test('two key presses fire the ball away from the launch point', async () => {
  const { page, context } = await openPage();
  assert.deepEqual(ballPixels(await screenIndexes(page)), []);
  await page.keyboard.press('Space');
  await page.waitForTimeout(150);
  await page.keyboard.press('KeyF');
  await page.waitForTimeout(1000);
  assert.ok(ballPixels(await screenIndexes(page)).length > 0, 'the ball is in flight');
  await context.close();
});

test('two taps fire the ball on a touch screen', async () => {
  const { page, context } = await openPage({ hasTouch: true, isMobile: true, viewport: { width: 400, height: 700 } });
  const r = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  await page.waitForTimeout(150);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  await page.waitForTimeout(1000);
  assert.ok(ballPixels(await screenIndexes(page)).length > 0, 'the ball is in flight');
  await context.close();
});

test('game keys and scrolling keys do not move the page; the browser keeps its own keys', async () => {
  const { page, context } = await openPage();
  await page.evaluate(() => {
    document.documentElement.style.height = 'auto';
    document.body.style.height = '400vh';
  });
  // The page does scroll when the picture does not have the keyboard ...
  await page.evaluate(() => document.getElementById('fullscreen').focus());
  await page.keyboard.press('PageDown');
  await page.waitForTimeout(300);
  assert.ok(await page.evaluate(() => window.scrollY) > 0, 'the page can scroll');
  await page.evaluate(() => {
    window.scrollTo(0, 0);
    document.getElementById('screen').focus({ preventScroll: true });
  });
  // ... and does not when it has.
  for (const key of ['Space', 'ArrowDown', 'PageDown', 'End', 'Backspace']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(150);
    assert.equal(await page.evaluate(() => window.scrollY), 0, key);
  }
  const prevented = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const cases = [['Space', {}], ['KeyA', {}], ['Backspace', {}], ['KeyR', { ctrlKey: true }],
                   ['KeyC', { metaKey: true }], ['F5', {}], ['F11', {}], ['F12', {}], ['KeyA', { ctrlKey: true }]];
    return cases.map(([code, mods]) => {
      const e = new KeyboardEvent('keydown', { code, cancelable: true, bubbles: true, ...mods });
      canvas.dispatchEvent(e);
      return [code + (mods.ctrlKey ? '+ctrl' : '') + (mods.metaKey ? '+meta' : ''), e.defaultPrevented];
    });
  });
  assert.deepEqual(prevented, [['Space', true], ['KeyA', true], ['Backspace', true], ['KeyR+ctrl', false],
                               ['KeyC+meta', false], ['F5', false], ['F11', false], ['F12', false],
                               ['KeyA+ctrl', false]]);
  await context.close();
});

test('Escape ends the game with exit code 0, the page says so, and a key starts a fresh game', async () => {
  const { page, context, errors } = await openPage();
  await hold(page, 'Escape');
  await page.waitForFunction(() => window.splash.exitCode === 0, null, { timeout: 2000 });
  assert.ok(await page.isVisible('#ended'));
  assert.match(await page.textContent('#again'), /ended/);
  const framesAtEnd = await page.evaluate(async () => (await window.splash.countFrames()).frames);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(async () => (await window.splash.countFrames()).frames), framesAtEnd, 'an ended game shows no frames');
  await page.keyboard.press('KeyA');
  await page.waitForFunction(() => window.splash.running && window.splash.exitCode === null &&
                             window.splash.games === 2 && window.splash.frames > 10, null, { timeout: 2000 });
  assert.ok(!(await page.isVisible('#ended')));
  const screen = await screenIndexes(page);
  assert.equal(at(screen, Launch.x, Launch.y), 4);
  assert.deepEqual(errors, []);
  await context.close();
});

test('an Escape tap within one frame still ends the game, as in the window', async () => {
  const { page, context } = await openPage();
  // Press and release in one task: both wait in the game's queue together.
  await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    for (const type of ['keydown', 'keyup'])
      canvas.dispatchEvent(new KeyboardEvent(type, { code: 'Escape', key: 'Escape', bubbles: true }));
  });
  await page.waitForFunction(() => window.splash.exitCode !== null, null, { timeout: 2000 });
  assert.equal(await page.evaluate(() => window.splash.exitCode), 0);
  await context.close();
});

test('Alt+Enter goes full screen and back, as in the window', async () => {
  const { page, context, errors } = await openPage();
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 2000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 2000 });
  await page.keyboard.up('Alt');
  assert.ok(await page.evaluate(() => window.splash.running));
  assert.deepEqual(errors, []);
  await context.close();
});

test('Ctrl-Break shows ^C and exit code 255', async () => {
  const { page, context } = await openPage();
  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => window.splash.exitCode !== null, null, { timeout: 2000 });
  assert.equal(await page.evaluate(() => window.splash.exitCode), 255);
  assert.equal((await page.textContent('#output')).trim(), '^C');
  await context.close();
});

test('a bad data file shows the game\'s own message or run-time error report in the page', async () => {
  const notEightBit = Buffer.alloc(1078);
  notEightBit.write('BM', 0, 'latin1');
  notEightBit.writeUInt16LE(24, 28);
  const cases = [
    { files: [{ name: 'kanal.scx', buffer: notEightBit }], code: 1, text: 'kanal.scx ist kein 8 Bit BMP' },
    { files: [{ name: 'gfx2.pal', buffer: palette.subarray(0, 700) }], code: 100, text: /^Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\.$/ },
  ];
  const { page, context } = await openPage();
  for (const c of cases) {
    await page.setInputFiles('#pick', c.files.map(f => ({ ...f, mimeType: 'application/octet-stream' })));
    await page.waitForFunction(() => window.splash.exitCode !== null, null, { timeout: 3000 });
    assert.equal(await page.evaluate(() => window.splash.exitCode), c.code);
    const shown = (await page.textContent('#output')).trim();
    if (typeof c.text === 'string') assert.equal(shown, c.text); else assert.match(shown, c.text);
    assert.ok(await page.isVisible('#ended'));
    // Back to the default data: the game runs again.
    await page.click('#defaults');
    await page.waitForFunction(() => window.splash.running && window.splash.frames > 5, null, { timeout: 3000 });
  }
  await context.close();
});

test('a dropped PNG becomes the channel in the palette\'s colours, and the ball stops on its solid parts', async () => {
  // A floor of colour 36 (solid) over the whole width, transparent above it.
  const w = 320, h = 35, rgba = new Uint8Array(w * h * 4);
  const [r, g, b] = rgbOf(36);
  for (let y = 10; y < h; y++)
    for (let x = 0; x < w; x++) rgba.set([r, g, b, 255], (y * w + x) * 4);
  const file = png(w, h, rgba);
  const { page, context } = await openPage();
  await page.evaluate(async bytes => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], 'kanal.png', { type: 'image/png' }));
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true,
                                                                          cancelable: true }));
  }, Array.from(file));
  await page.waitForFunction(() => window.splash.games === 2 && window.splash.frames > 5, null, { timeout: 3000 });
  let screen = await screenIndexes(page);
  assert.equal(at(screen, 42, 177), 36, 'the water of the default channel is gone');
  assert.equal(at(screen, 42, 170), 0, 'transparent pixels are empty');
  // A shot at low power (the second key at once): it lands on the floor, at y = 175.
  await page.keyboard.press('Space');
  await page.waitForTimeout(40);
  await page.keyboard.press('Space');
  let lowest = -1, last = null, seenFlying = false, droplets = 0;
  for (let i = 0; i < 200; i++) {
    await page.waitForTimeout(25);
    screen = await screenIndexes(page);
    droplets += count(screen, 165);
    const ball = ballPixels(screen);
    if (ball.length) {
      seenFlying = true;
      lowest = Math.max(lowest, ...ball.map(p => p.y));
      last = ball[0];
    } else if (seenFlying) {
      break;
    }
  }
  assert.ok(seenFlying, 'the ball flew');
  assert.ok(ballPixels(screen).length === 0, 'and stopped');
  assert.ok(lowest >= 150 && lowest <= 175 && last.x < 300, `last seen at ${JSON.stringify(last)}, lowest y ${lowest}`);
  assert.equal(droplets, 0, 'no splash: there is no water');
  await context.close();
});

test('frames come at 70.086 a second within 2% over 5 s, and stand still while the page is hidden', async () => {
  const { page, context } = await openPage();
  const [frames, ms] = await page.evaluate(async () => {
    const a = await window.splash.countFrames();
    await new Promise(resolve => setTimeout(resolve, 5000));
    const b = await window.splash.countFrames();
    return [b.frames - a.frames, b.at - a.at];
  });
  const rate = frames / (ms / 1000);
  assert.ok(Math.abs(rate / VgaRate - 1) < 0.02, `${rate.toFixed(3)} frames a second`);
  const hidden = await page.evaluate(async () => {
    const setHidden = value => {
      Object.defineProperty(document, 'hidden', { value, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: value ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    const wait = ms => new Promise(resolve => setTimeout(resolve, ms));
    const count = async () => (await window.splash.countFrames()).frames;
    setHidden(true);
    await wait(100);
    const before = await count();
    await wait(2000);
    const during = await count();
    setHidden(false);
    await wait(100);
    const resumed = await count();
    await wait(1000);
    return { before, during, resumed, later: await count() };
  });
  assert.equal(hidden.during, hidden.before, 'no frames while hidden');
  assert.ok(hidden.resumed - hidden.during <= 10, `no burst on return: ${JSON.stringify(hidden)}`);
  assert.ok(Math.abs(hidden.later - hidden.resumed - VgaRate) < 5, `the pace again: ${JSON.stringify(hidden)}`);
  await context.close();
});

test('losing the keyboard shows "click to play", and a click gives it back', async () => {
  const { page, context } = await openPage();
  assert.ok(!(await page.isVisible('#overlay')));
  await page.evaluate(() => document.getElementById('screenshot').focus());
  assert.ok(await page.isVisible('#overlay'));
  await page.click('#overlay');
  assert.ok(!(await page.isVisible('#overlay')));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await context.close();
});

test('the screenshot button saves the frame as a 1600 x 1200 PNG with sharp pixels', async () => {
  const { page, context } = await openPage();
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
  const path = await download.path();
  const bytes = readFileSync(path);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
  assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [1600, 1200]);
  assert.match(download.suggestedFilename(), /^splash-\d{8}-\d{6}\.png$/);
  await context.close();
});

test('a mouse click on the picture gives it the keyboard and plays nothing; a tap of a finger is a key', async () => {
  const { page, context } = await openPage({}, { trace: true });
  await page.evaluate(() => document.getElementById('fullscreen').focus());
  const r = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  await page.mouse.click(r.x + r.width / 2, r.y + r.height / 2);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.waitForTimeout(300);
  assert.equal((await lastState(page)).angleLocked, 0, 'the click fixed the angle');
  assert.deepEqual(keysOf(await page.evaluate(() => window.splash.recording())), []);
  // Click, then Space: that Space fixes the angle; it does not fire.
  await page.keyboard.press('Space');
  await page.waitForTimeout(200);
  const state = await lastState(page);
  assert.equal(state.angleLocked, 1);
  assert.ok(!ballFlies(state), 'the first Space after a click fired');
  await context.close();

  const touch = await openPage({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } }, { trace: true });
  const t = await touch.page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  await touch.page.touchscreen.tap(t.x + t.width / 2, t.y + t.height / 2);
  await touch.page.waitForTimeout(300);
  assert.equal((await lastState(touch.page)).angleLocked, 1, 'the tap did not fix the angle');
  assert.deepEqual(keysOf(await touch.page.evaluate(() => window.splash.recording())), ['+space', '-space']);
  await touch.context.close();
});

test('opened from a file, the page says in the page that it must come from a web server', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(pathToFileURL(join(Site, 'index.html')).href);
  await page.waitForSelector('#message', { state: 'visible', timeout: 3000 });
  assert.match(await page.textContent('#messageText'), /^index\.html was opened as a file: .*web server/);
  assert.equal(await page.evaluate(() => window.splash.running), false);
  await context.close();
});

test('each message names its file and replaces the one before', async () => {
  const { page, context } = await openPage();
  const pick = files => page.setInputFiles('#pick', files.map(f => typeof f === 'string' ? f
                                                                     : { mimeType: 'application/octet-stream', ...f }));
  // A data file one byte past what a recording can name (sparse: no disk taken).
  const huge = join(scratch, 'huge', 'kanal.scx');
  mkdirSync(dirname(huge), { recursive: true });
  writeFileSync(huge, '');
  truncateSync(huge, (64 << 20) + 1);
  // A picture too large for the game's memory: its run-time error, and the file it played.
  const big = new Uint8Array(1000 * 1000 * 4).fill(255);
  await pick([{ name: 'big.png', mimeType: 'image/png', buffer: png(1000, 1000, big) }]);
  await page.waitForFunction(() => window.splash.exitCode !== null, null, { timeout: 5000 });
  assert.equal(await page.textContent('#messageText'), 'The game stopped with exit code 203 playing your big.png.');
  assert.match(await page.textContent('#output'), /^Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\.$/);
  const cases = [
    { files: [{ name: 'fake.png', buffer: Buffer.from('not a picture') }], text: /^Not used: fake\.png \(.+\)\. / },
    { files: [{ name: 'notes.txt', buffer: Buffer.from('x') }], text: /^Not used: notes\.txt\. / },
    { files: [huge], text: /^Not used: kanal\.scx \(67108865 bytes, more than a data file may hold to be hashed \(64 MiB\)\)\. / },
    // Outside text by the programs' rule: a bidi mark and a control escaped.
    { files: [{ name: 'txt.\u202enotes\u0007', buffer: Buffer.from('x') }],
      text: /^Not used: txt\.\\u202enotes\\x07\. / },
    { files: [{ name: 'bad.rec', buffer: Buffer.from('splash-recording 1\nseed x\n') }],
      text: /^bad\.rec: line 2: bad seed 'x'\.$/ },
    { files: [{ name: 'short.rec', buffer: Buffer.from('splash-recording 1\nseed 1\n') }],
      text: /^short\.rec: the recording has no hash of zeiger\.scx\.$/ },
  ];
  for (const c of cases) {
    const before = await page.textContent('#messageText');
    await pick(c.files);
    await page.waitForFunction(old => document.getElementById('messageText').textContent !== old, before,
                               { timeout: 3000 });
    assert.match(await page.textContent('#messageText'), c.text);
    assert.equal(await page.textContent('#output'), '', 'the game\'s report of another file is still shown');
  }
  await context.close();
});

// Phones as Playwright describes them, both ways up, and desktop windows from
// the narrowest to 4K.
const Phone = name => { const { defaultBrowserType, ...d } = devices[name]; return d; };
const Layouts = [
  { name: 'Pixel 7', ...Phone('Pixel 7'), up: true },
  { name: 'Pixel 7 landscape', ...Phone('Pixel 7 landscape') },
  { name: 'iPhone 13', ...Phone('iPhone 13'), up: true },
  { name: 'iPhone 13 landscape', ...Phone('iPhone 13 landscape') },
  { name: '320 x 568', viewport: { width: 320, height: 568 }, hasTouch: true, isMobile: true, up: true },
  { name: '800 x 660', viewport: { width: 800, height: 660 } },
  { name: '1024 x 768', viewport: { width: 1024, height: 768 } },
  { name: '1920 x 1080', viewport: { width: 1920, height: 1080 } },
  { name: '3840 x 2160', viewport: { width: 3840, height: 2160 } },
];

// The page's layout: the picture and every visible control and text, in CSS px.
const layoutOf = page => page.evaluate(() => {
  const box = e => e.getBoundingClientRect().toJSON();
  const shown = e => e.offsetParent !== null || getComputedStyle(e).position === 'fixed';
  const controls = [...document.querySelectorAll('#bar button, #message button')].filter(shown)
    .map(e => ({ id: e.id, ...box(e), cut: e.scrollWidth > e.clientWidth + 1 }));
  const note = document.getElementById('note');
  return { screen: box(document.getElementById('screen')), stage: box(document.getElementById('stage')),
           message: shown(document.getElementById('message')) ? box(document.getElementById('message')) : null,
           note: { ...box(note), cut: note.scrollWidth > note.clientWidth + 1 }, controls,
           width: innerWidth, height: innerHeight };
});
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

test('at every size the controls are 44 px, apart and on screen, upright in the lower half, no text cut', async () => {
  for (const { name, up, ...l } of Layouts) {
    const { page, context } = await openPage(l);
    // The most controls the page shows at once.
    await page.evaluate(() => { for (const id of ['defaults', 'newGame']) document.getElementById(id).hidden = false; });
    await page.waitForTimeout(100);
    const r = await layoutOf(page);
    const what = name + ': ' + JSON.stringify(r);
    // 4:3, or whole pixels within a 24th of it.
    assert.ok(Math.abs(r.screen.width / r.screen.height / (4 / 3) - 1) <= 1 / 24 + 0.002, what);
    assert.ok(r.controls.length >= 8, what);
    for (const c of r.controls) {
      assert.ok(c.width >= 44 && c.height >= 44, `${name}: ${c.id} is ${c.width} x ${c.height}`);
      assert.ok(c.left >= 0 && c.top >= 0 && c.right <= r.width && c.bottom <= r.height, `${name}: ${c.id} off screen`);
      assert.ok(!c.cut, `${name}: the text of ${c.id} is cut`);
      assert.ok(!overlap(c, r.screen), `${name}: ${c.id} covers the picture`);
      for (const d of r.controls) {
        if (d === c) continue;
        const apart = Math.max(d.left - c.right, c.left - d.right, d.top - c.bottom, c.top - d.bottom);
        assert.ok(apart >= 6, `${name}: ${c.id} and ${d.id} are ${apart} px apart`);
      }
      if (up) assert.ok(c.top >= r.height / 2, `${name}: ${c.id} is in the upper half`);
    }
    assert.ok(!r.note.cut && r.note.right <= r.width && r.note.bottom <= r.height, `${name}: the note is cut`);
    if (up) assert.ok(r.screen.width >= r.width - 1 && r.screen.top <= 1, 'across the top: ' + what);
    await context.close();
  }
});

test('whole pixels where they fit, as in the window; Fill screen and Ctrl+F11 take the largest 4:3', async () => {
  // CSS px at a device pixel ratio of 1, and the picture's size (the table of tests/test_convert.cpp).
  const sizes = [
    { viewport: { width: 1920, height: 1080 }, whole: [1280, 1000] },
    { viewport: { width: 1700, height: 1300 }, whole: [1600, 1200] },
    { viewport: { width: 2560, height: 1440 }, whole: [1920, 1400] },
  ];
  for (const { viewport, whole } of sizes) {
    const { page, context } = await openPage({ viewport });
    const size = async () => {
      const r = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
      return [r.width, r.height];
    };
    const stage = await page.evaluate(() => {
      const s = document.getElementById('stage');
      return [s.clientWidth, s.clientHeight];
    });
    assert.deepEqual(await size(), whole, JSON.stringify({ viewport, stage }));
    await page.click('#scaling');
    assert.equal(await page.getAttribute('#scaling', 'aria-pressed'), 'true');
    const [w, h] = await size();
    assert.ok(Math.abs(w / h - 4 / 3) < 0.01 && (w >= stage[0] - 1 || h >= stage[1] - 1), JSON.stringify({ w, h, stage }));
    await page.keyboard.press('Control+F11');
    assert.deepEqual(await size(), whole, 'Ctrl+F11 goes back');
    await context.close();
  }
});

// The keys the page gave the game so far, from its recording.
const keysPlayed = async page => keysOf(await page.evaluate(() => window.splash.recording()));

test('on a phone a touch anywhere but a control is one tap, however long; no "Click to play"', async () => {
  for (const name of ['Pixel 7', 'iPhone 13 landscape']) {
    const { page, context } = await openPage(Phone(name));
    const r = await layoutOf(page);
    // Outside the picture first: on the note, or in the bars beside it.
    const outside = name === 'Pixel 7' ? { x: r.note.left + 4, y: r.note.top + 4 }
                                       : { x: r.screen.left / 2, y: r.height / 2 };
    await page.touchscreen.tap(outside.x, outside.y);
    await page.waitForTimeout(150);
    assert.ok(!(await page.isVisible('#overlay')), name + ': "Click to play" is shown');
    await page.touchscreen.tap(r.screen.left + r.screen.width / 2, r.screen.top + r.screen.height / 2);
    await page.waitForTimeout(1000);
    assert.deepEqual(await keysPlayed(page), ['+space', '-space', '+space', '-space'], name);
    assert.ok(ballPixels(await screenIndexes(page)).length > 0, name + ': the ball is in flight');
    // A finger held for 1.5 s: one press and one release, no repeat.
    const cdp = await context.newCDPSession(page);
    const point = [{ x: r.screen.left + 20, y: r.screen.top + 20 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await page.waitForTimeout(1500);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForTimeout(200);
    assert.equal((await keysPlayed(page)).length, 6, name + ': ' + (await keysPlayed(page)).join(' '));
    // End game is there on a touch screen, and ends the game as Escape does.
    await page.touchscreen.tap(...(await page.evaluate(() => {
      const b = document.getElementById('endGame').getBoundingClientRect();
      return [b.x + b.width / 2, b.y + b.height / 2];
    })));
    await page.waitForFunction(() => window.splash.exitCode === 0, null, { timeout: 2000 });
    assert.match(await page.textContent('#again'), /Tap to play again/);
    assert.match(await page.textContent('#note'), /End game/);
    await context.close();
  }
});

test('a message sits under the status line, closes by itself within 10 s, and has a close control', async () => {
  for (const name of ['Pixel 7', 'Pixel 7 landscape', '1024 x 768', '800 x 660']) {
    const { name: _, up, ...l } = Layouts.find(x => x.name === name);
    const { page, context } = await openPage(l);
    await page.evaluate(() => window.splash.takeFiles([new File(['x'], 'notes.txt')]));
    await page.waitForSelector('#message', { state: 'visible' });
    const r = await layoutOf(page);
    // The status line: the picture's rows 0 to 17.
    const status = { ...r.screen, bottom: r.screen.top + r.screen.height * 17 / 200 };
    assert.ok(!overlap(r.message, status), `${name}: the message covers the status line: ${JSON.stringify(r)}`);
    assert.ok(r.controls.some(c => c.id === 'messageClose'), name);
    if (name === 'Pixel 7') {
      await page.waitForSelector('#message', { state: 'hidden', timeout: 10000 });
      await page.evaluate(() => window.splash.takeFiles([new File(['x'], 'notes.txt')]));
    }
    await page.click('#messageClose');
    assert.ok(!(await page.isVisible('#message')), name + ': the close control');
    await context.close();
  }
});

test('Tab and Shift+Tab reach every control and leave the game alone; Open… is a button', async () => {
  const { page, context } = await openPage();
  const visible = await page.evaluate(() => [...document.querySelectorAll('#bar button')]
    .filter(b => b.offsetParent !== null).map(b => b.id));
  assert.ok(visible.includes('open'));
  const reached = [];
  for (let i = 0; i < visible.length; i++) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(reached, visible);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), visible.at(-2));
  assert.deepEqual(await keysPlayed(page), [], 'the game saw Tab');
  const open = await page.evaluate(() => {
    const b = document.getElementById('open');
    return { tag: b.tagName, name: b.textContent };
  });
  assert.deepEqual(open, { tag: 'BUTTON', name: 'Open…' });
  // Enter on the focused Open… asks for files.
  await page.focus('#open');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Enter')]);
  assert.ok(chooser.isMultiple());
  await context.close();
});

test('the live region says the angle, then the power, as each is fixed', async () => {
  const { page, context } = await openPage();
  assert.equal(await page.textContent('#aim'), '');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.splash.aim !== '');
  assert.match(await page.textContent('#aim'), /^Angle -?\d+ degrees\. Now the power\.$/);
  assert.equal(await page.getAttribute('#aim', 'aria-live'), 'polite');
  await page.waitForTimeout(200);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => /^Power/.test(window.splash.aim));
  assert.match(await page.textContent('#aim'), /^Power \d+\.\d+, angle -?\d+ degrees: the ball flies\.$/);
  await context.close();
});

test('an error thrown in the frame loop shows a message with Reload, which reloads', async () => {
  const { page, context } = await openPage();
  await page.evaluate(() => window.splash.faultFrameLoop());
  await page.waitForSelector('#message', { state: 'visible', timeout: 3000 });
  assert.match(await page.textContent('#messageText'),
               /^The game stopped on an error of the page \(a fault asked for by the page\)\./);
  const count = () => page.evaluate(async () => (await window.splash.countFrames()).frames);
  const frames = await count();
  await page.waitForTimeout(300);
  assert.equal(await count(), frames, 'the stopped game still shows frames');
  assert.equal(await page.textContent('#messageAction'), 'Reload');
  await page.waitForTimeout(9000);
  assert.ok(await page.isVisible('#message'), 'a message that asks for a choice stays');
  await Promise.all([page.waitForEvent('load'), page.click('#messageAction')]);
  await page.waitForFunction(() => window.splash && window.splash.frames > 0);
  await context.close();
});

// Headless Chromium refuses the lock itself; a stand-in for a browser that
// grants it, and one that refuses it as a phone's does outside full screen.
test('full screen on an upright phone locks landscape, or says to turn the phone', async () => {
  for (const lock of ['browser', 'granted', 'refused']) {
    const context = await browser.newContext({ ...Phone('Pixel 7') });
    await context.addInitScript(lock => {
      window.locks = [];
      if (lock === 'browser') return;
      Object.defineProperty(screen.orientation, 'lock', { configurable: true, value: async how => {
        window.locks.push([how, document.fullscreenElement !== null]);
        if (lock === 'refused') throw new DOMException('not here', 'NotSupportedError');
      } });
    }, lock);
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.splash && window.splash.frames > 0);
    await page.tap('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.waitForTimeout(500);
    const [type, message, locks] = await page.evaluate(() => [screen.orientation.type, window.splash.message,
                                                              window.locks]);
    if (lock !== 'browser') assert.deepEqual(locks, [['landscape', true]], lock);
    const hint = 'Turn the phone on its side for a larger picture.';
    if (lock === 'granted') assert.equal(message, '', 'a hint after the lock was granted');
    else if (!type.startsWith('landscape')) assert.equal(message, hint, lock);
    await context.close();
  }
});

test('a browser without OffscreenCanvas is told so in the page', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('#message', { state: 'visible', timeout: 3000 });
  assert.match(await page.textContent('#messageText'), /^This browser cannot run the game: it has no OffscreenCanvas/);
  await context.close();
});

test('without JavaScript the page says it needs it', async () => {
  const context = await browser.newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(url);
  assert.match(await page.textContent('#noscript'), /needs JavaScript/);
  assert.ok(await page.isVisible('#noscript'));
  await context.close();
});

test('a damaged link says so in the page\'s words, not the decoder\'s', async () => {
  const { page, context } = await openPage({}, { address: url + '#rec=AAAA' });
  await page.waitForSelector('#message', { state: 'visible' });
  assert.equal(await page.textContent('#messageText'),
               'This link holds no game the page can read: it is cut short or damaged.');
  await context.close();
});

test('a first visit fetches each file once, compressed; then the page plays with the network off, from a cache', async () => {
  const served = [];
  const own = await serve(Site, 0, { log: r => served.push(r) });
  const address = `http://127.0.0.1:${own.address().port}/`;
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const requests = [];
  context.on('request', r => requests.push(r.url()));
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.splash.offline && navigator.serviceWorker.controller !== null &&
                             window.splash.frames > 0, null, { timeout: 10000 });
  const names = await page.evaluate(() => caches.keys());
  assert.equal(names.length, 1);
  // Each file once with its bytes (the offline copy's second look at it is a
  // 304), the text and the WebAssembly in brotli.
  const bodies = new Map();
  for (const r of served.filter(r => r.status === 200)) bodies.set(r.path, [...(bodies.get(r.path) || []), r]);
  for (const [path, list] of bodies) {
    assert.equal(list.length, 1, `${path} came ${list.length} times`);
    assert.equal(list[0].encoding, /\.png$/.test(path) ? null : 'br', path);
  }
  for (const path of ['/', '/page.js', '/splash.js', '/splash.wasm', '/sw.js', '/style.css'])
    assert.ok(bodies.has(path), path + ' was not fetched');
  assert.deepEqual(served.filter(r => r.status === 404), []);
  const version = await page.textContent('#version');
  assert.equal(version, 'Version ' + Version);
  assert.match(names[0], new RegExp('^splash-' + Version.replace(/\./g, '\\.') + '-[0-9a-f]{12}$'));
  // What a browser needs to install it: nothing is missing (but a profile of
  // one's own, which the test's context is not).
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.filter(e => e.errorId !== 'in-incognito'), []);
  const manifest = await (await page.request.get(address + 'manifest.webmanifest')).json();
  assert.equal(manifest.id, './');
  assert.deepEqual(manifest.icons.map(i => i.purpose), ['any', 'any', 'any', 'maskable', 'maskable']);
  assert.deepEqual(manifest.screenshots.map(s => s.form_factor), ['wide', 'narrow']);
  for (const icon of [...manifest.icons, ...manifest.screenshots]) {
    const bytes = await (await page.request.get(address + icon.src)).body();
    assert.equal(`${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`, icon.sizes, icon.src);
  }
  // A maskable icon keeps its picture in the safe zone: a full-bleed tile, opaque to the corners.
  const maskable = await page.evaluate(async src => {
    const bitmap = await createImageBitmap(await (await fetch(src)).blob());
    const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    c.drawImage(bitmap, 0, 0);
    return [0, bitmap.width - 1].flatMap(x => [0, bitmap.height - 1].map(y => c.getImageData(x, y, 1, 1).data[3]));
  }, manifest.icons[4].src);
  assert.deepEqual(maskable, [255, 255, 255, 255]);
  await cdp.detach();

  await context.setOffline(true);
  await new Promise(resolve => own.close(resolve));
  await page.reload();
  await page.waitForFunction(() => window.splash.frames > 0, null, { timeout: 5000 });
  await page.keyboard.press('Space');
  await page.waitForTimeout(150);
  await page.keyboard.press('KeyF');
  await page.waitForTimeout(1000);
  assert.ok(ballPixels(await screenIndexes(page)).length > 0, 'offline, the ball is in flight');
  assert.deepEqual(requests.filter(r => !r.startsWith(address)), [], 'a file from another origin');
  await context.close();
});

test('a new version waiting is announced, and its Reload switches to it', async () => {
  const site = join(scratch, 'update-site');
  cpSync(Site, site, { recursive: true });
  const own = await serve(site, 0);
  const address = `http://127.0.0.1:${own.address().port}/`;
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.splash.offline && navigator.serviceWorker.controller !== null);
  assert.equal(await page.evaluate(() => window.splash.update), false);
  // The next build: another page and another cache.
  for (const file of ['index.html', 'sw.js']) {
    const text = readFileSync(join(site, file), 'utf8');
    const next = file === 'sw.js' ? text.replace(/'splash-([^']+)'/, "'splash-$1-next'")
                                  : text.replace(/Version [0-9.]+/, 'Version 99.0.0');
    assert.notEqual(next, text, file);
    writeFileSync(join(site, file), next);
    rmSync(join(site, file + '.br'));
    rmSync(join(site, file + '.gz'));
  }
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r.update()));
  await page.waitForFunction(() => window.splash.update, null, { timeout: 10000 });
  assert.equal(await page.textContent('#messageText'), 'A new version is ready.');
  // It waits: a reload alone keeps the old one.
  assert.equal(await page.textContent('#version'), 'Version ' + Version);
  // Past the time a message of its length would close by itself.
  await page.waitForTimeout(6000);
  assert.ok(await page.isVisible('#messageAction'), 'the announcement closed by itself');
  await Promise.all([page.waitForEvent('load'), page.click('#messageAction')]);
  await page.waitForFunction(() => window.splash && window.splash.frames > 0);
  assert.equal(await page.textContent('#version'), 'Version 99.0.0');
  assert.match((await page.evaluate(() => caches.keys())).join(), /-next$/);
  await context.close();
  await new Promise(resolve => own.close(resolve));
});

// A stand-in for the Gamepad API: one pad of the standard mapping, its buttons set by the test.
const StandInPad = () => {
  const pad = { id: 'stand-in', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  window.standInPad = pad;
  window.padLooks = 0;
  Object.defineProperty(navigator, 'getGamepads', { value: () => { window.padLooks++; return [pad, null, null, null]; },
                                                    configurable: true });
};

test('a gamepad fires with a face button and a trigger pressed past half way, and Back ends the game', async () => {
  const { page, context } = await openPage({}, { trace: true });
  await page.evaluate(StandInPad);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.padLooks), 0, 'the pads are read with none connected');
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  const press = (button, value) => page.evaluate(async ([button, value]) => {
    const b = window.standInPad.buttons[button];
    Object.assign(b, { value, pressed: value > 0.1 });
    await new Promise(resolve => setTimeout(resolve, 100));
    Object.assign(b, { value: 0, pressed: false });
    await new Promise(resolve => setTimeout(resolve, 200));
  }, [button, value]);
  await press(0, 1);  // A
  assert.equal((await lastState(page)).angleLocked, 1, 'A did not fix the angle');
  await press(7, 0.3);  // the right trigger, not half way down
  await press(9, 1);    // Start
  assert.ok(!ballFlies(await lastState(page)), 'the ball flew before the trigger was pressed half way');
  await press(7, 0.8);
  assert.ok(ballFlies(await lastState(page)), 'the trigger did not fire');
  await press(8, 1);  // Back
  await page.waitForFunction(() => window.splash.exitCode !== null, null, { timeout: 2000 });
  assert.equal(await page.evaluate(() => window.splash.exitCode), 0);
  assert.deepEqual(keysOf(await page.evaluate(() => window.splash.recording())),
                   ['+space', '-space', '+space', '-space', '+esc']);
  // After the end, a button starts a fresh game, as a key does.
  await press(2, 1);
  await page.waitForFunction(() => window.splash.running && window.splash.games === 2, null, { timeout: 2000 });
  await context.close();
});

// Chromium polls the pads for as long as a page listens for them (or once it
// has asked for them), so the page may listen only while a pad may come.
test('the page listens for pads only after it is shown, while one is connected, and where one was used', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(() => {
    window.splashPadLookMs = 400;
    window.padListeners = new Set();
    window.padLooks = 0;
    const add = window.addEventListener, remove = window.removeEventListener;
    window.addEventListener = function (type, f, ...rest) {
      if (/^gamepad/.test(type)) window.padListeners.add(type + '#' + f);
      return add.call(this, type, f, ...rest);
    };
    window.removeEventListener = function (type, f, ...rest) {
      if (/^gamepad/.test(type)) window.padListeners.delete(type + '#' + f);
      return remove.call(this, type, f, ...rest);
    };
    const get = navigator.getGamepads.bind(navigator);
    Object.defineProperty(navigator, 'getGamepads', { value: () => { window.padLooks++; return get(); },
                                                      configurable: true });
  });
  const listening = page => page.evaluate(() => [window.padListeners.size, window.splash.padsListening]);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.splash && window.splash.frames > 0);
  assert.deepEqual(await listening(page), [2, true], 'not listening when the page was shown');
  await page.waitForTimeout(800);
  assert.deepEqual(await listening(page), [0, false], 'still listening with no pad, past the look');
  await page.evaluate(() => window.splash.setStudy(true));  // study mode reads the pads each frame
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.padLooks), 0, 'the pads were asked for with none connected');
  await page.evaluate(() => window.splash.setStudy(false));
  // A mouse click opens another look (a tap is a shot, and opens none), and so
  // does the focus back; a pad comes in that look, and is then listened for.
  await page.click('#screen');
  assert.deepEqual(await listening(page), [2, true], 'a click opened no look');
  await page.waitForTimeout(800);
  assert.deepEqual(await listening(page), [0, false]);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  assert.deepEqual(await listening(page), [2, true]);
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  await page.waitForTimeout(800);
  assert.deepEqual(await listening(page), [2, true], 'a connected pad is not listened for');
  assert.equal(await page.evaluate(() => localStorage.getItem('splash-pads')), '1');
  await page.close();
  // A browser where a pad was used listens from the start, and on.
  const again = await context.newPage();
  await again.goto(url);
  await again.waitForFunction(() => window.splash && window.splash.frames > 0);
  await again.waitForTimeout(800);
  assert.deepEqual(await listening(again), [2, true], 'a browser that used a pad stopped listening');
  await context.close();
});

test('a game of the page saved as .rec replays with splash-headless to its very trace, and back', async () => {
  const { page, context, errors } = await openPage({}, { trace: true });
  await page.keyboard.press('Space');
  await page.waitForTimeout(250);
  await hold(page, 'ShiftLeft', 50);
  await page.keyboard.press('KeyF');
  await page.waitForTimeout(1200);
  await hold(page, 'Escape');
  await page.waitForFunction(() => window.splash.exitCode === 0, null, { timeout: 2000 });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  assert.match(download.suggestedFilename(), /^splash-\d{8}-\d{6}\.rec$/);
  const saved = readFileSync(await download.path(), 'utf8');
  assert.equal(saved, await page.evaluate(() => window.splash.recording()));
  assert.deepEqual(keysOf(saved), ['+space', '-space', '+lshift', '-lshift', '+f', '-f', '+esc']);
  const pageTrace = await traceFile(page);
  assert.equal(pageTrace.split('\n').length - 1, framesOf(saved));
  writeFileSync(join(scratch, 'page.rec'), saved);
  assert.equal(headless('--replay', join(scratch, 'page.rec'), '--trace', '-'), pageTrace);
  assert.equal(await page.evaluate(() => window.splash.traceSha256()),
               (await import('node:crypto')).createHash('sha256').update(pageTrace).digest('hex'));

  // splash-headless's recording, picked in the page, plays there to the same trace; keys do not change it.
  const trace = headless('--frames', '300', '--keys', '20:space,30:+space,45:-space,120:space,124:space',
                         '--record', join(scratch, 'headless.rec'), '--trace', '-');
  await page.setInputFiles('#pick', join(scratch, 'headless.rec'));
  await page.waitForFunction(() => window.splash.running && window.splash.replaying === 'headless.rec', null,
                             { timeout: 3000 });
  for (const key of ['Space', 'Escape', 'Space']) {
    await page.waitForTimeout(300);
    await page.keyboard.press(key);
  }
  await page.waitForFunction(() => window.splash.exitCode !== null, null, { timeout: 10000 });
  assert.equal(await traceFile(page), trace);
  assert.match(await page.textContent('#again'), /^The replay of headless\.rec has ended\./);
  // A key after its end starts a game of one's own.
  await page.keyboard.press('KeyA');
  await page.waitForFunction(() => window.splash.running && window.splash.replaying === null, null, { timeout: 2000 });
  assert.deepEqual(errors, []);
  await context.close();
});

test('a link copied in one browser context replays the same game in a fresh one', async () => {
  const first = await openPage({ permissions: ['clipboard-read', 'clipboard-write'] }, { trace: true });
  await first.page.keyboard.press('Space');
  await first.page.waitForTimeout(200);
  await first.page.keyboard.press('Space');
  await first.page.waitForTimeout(800);
  await first.page.click('#link');
  await first.page.waitForFunction(() => window.splash.link !== null);
  const link = await first.page.evaluate(() => window.splash.link);
  assert.equal(await first.page.evaluate(() => navigator.clipboard.readText()), link);
  assert.equal(first.page.url(), link);
  assert.match(await first.page.textContent('#messageText'), new RegExp(`^Link copied \\(${link.length} characters\\)`));
  // The fragment: the recording, deflated and in base64url.
  const recording = inflateRawSync(Buffer.from(link.split('#rec=')[1], 'base64url')).toString();
  assert.match(recording, /^splash-recording 1\n/);
  assert.deepEqual(keysOf(recording), ['+space', '-space', '+space', '-space']);
  const played = (await first.page.evaluate(() => window.splash.trace())).slice(0, framesOf(recording));
  await first.context.close();

  const second = await openPage({}, { trace: true, address: link });
  assert.equal(await second.page.evaluate(() => window.splash.replaying), 'the link');
  await second.page.waitForFunction(() => window.splash.exitCode !== null, null, { timeout: 10000 });
  assert.deepEqual(await second.page.evaluate(() => window.splash.trace()), played);
  await second.context.close();
});

test('a link of a one-minute game is under 2,000 characters', async () => {
  // Eleven shots in a minute, with a held key among them, as people play.
  const keys = [];
  for (let shot = 0; shot < 11; shot++) {
    const at = 60 + shot * 370;
    keys.push(`${at}:space`, `${at + 40 + 7 * shot}:space`);
  }
  keys.push('4200:+space', '4236:-space', '4300:esc');
  headless('--frames', '4300', '--keys', keys.join(','), '--record', join(scratch, 'minute.rec'));
  const text = readFileSync(join(scratch, 'minute.rec'), 'utf8');
  const { page, context } = await openPage();
  const link = await page.evaluate(text => window.splash.linkFor(text), text);
  assert.equal(inflateRawSync(Buffer.from(link.split('#rec=')[1], 'base64url')).toString(), text);
  console.log(`# a one-minute game of ${keysOf(text).length} key events: a link of ${link.length} characters`);
  assert.ok(link.length < 2000, `${link.length} characters`);
  await context.close();
});

test('a link played on other data says so without that data, and plays once it is dropped', async () => {
  const w = 320, h = 35, rgba = new Uint8Array(w * h * 4);
  const [r, g, b] = rgbOf(36);
  for (let y = 10; y < h; y++)
    for (let x = 0; x < w; x++) rgba.set([r, g, b, 255], (y * w + x) * 4);
  const floor = { name: 'kanal.png', mimeType: 'image/png', buffer: png(w, h, rgba) };
  const first = await openPage({}, { trace: true });
  await first.page.setInputFiles('#pick', [floor]);
  await first.page.waitForFunction(() => window.splash.games === 2 && window.splash.frames > 5);
  await first.page.keyboard.press('Space');
  await first.page.waitForTimeout(300);
  await first.page.click('#link');
  await first.page.waitForFunction(() => window.splash.link !== null);
  const link = await first.page.evaluate(() => window.splash.link);
  await first.context.close();

  const second = await openPage({}, { address: link });
  assert.match(await second.page.textContent('#messageText'),
               /^This link: the data files are not the recording's: kanal\.scx differs\. Drop those files/);
  assert.equal(await second.page.evaluate(() => window.splash.replaying), null);
  assert.ok(await second.page.evaluate(() => window.splash.running), 'a game of one\'s own runs meanwhile');
  await second.page.setInputFiles('#pick', [floor]);
  await second.page.waitForFunction(() => window.splash.replaying === 'the link' && window.splash.running, null,
                                    { timeout: 3000 });
  assert.equal(await second.page.textContent('#messageText'), '');
  await second.context.close();
});

// Hands the page a recording file and waits until it plays it (true) or says why not (false).
async function dropRecording(page, name, bytes) {
  const before = await page.textContent('#messageText');
  await page.setInputFiles('#pick', [{ name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) }]);
  await page.waitForFunction(([name, old]) => window.splash.replaying === name ||
                                                document.getElementById('messageText').textContent !== old,
                             [name, before], { timeout: 5000 });
  return page.evaluate(name => window.splash.replaying === name, name);
}

test('the page reads a recording as the native reader does, byte for byte, and offers no --force', async () => {
  const path = join(scratch, 'bytes.rec');
  headless('--frames', '30', '--seed', '5', '--record', path);
  const text = readFileSync(path);
  const withEnd = (s, tail) => Buffer.concat([Buffer.from(s), Buffer.from(tail, 'latin1')]);
  const body = text.subarray(0, text.lastIndexOf('end\n'));
  const cases = [
    { what: 'bytes after the closing line', bytes: withEnd(text, '\0junk\n'), plays: false,
      says: /line \d+: '\\0junk' after the closing line 'end'/ },
    { what: 'a NUL in a comment', bytes: Buffer.concat([Buffer.from('# a\0b\n'), text]), plays: true },
    { what: 'a byte-order mark', bytes: Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), text]), plays: true },
    { what: 'UTF-16', bytes: Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from(text.toString(), 'utf16le')]),
      plays: false, says: /is UTF-16 text: save it as UTF-8/ },
    { what: 'a cut one', bytes: body, plays: false,
      says: /the recording ends without its closing line 'end': it was cut off/ },
  ];
  const { page, context } = await openPage();
  for (const [i, c] of cases.entries()) {
    const name = `case${i}.rec`;
    writeFileSync(join(scratch, name), c.bytes);
    const native = spawnSync(Headless, ['--data', Data, '--replay', join(scratch, name), '--frames', '2'],
                             { encoding: 'utf8' });
    assert.equal(native.status === 0, c.plays, `${c.what}: natively ${native.status}: ${native.stderr}`);
    assert.equal(await dropRecording(page, name, c.bytes), c.plays, c.what);
    if (c.plays) continue;
    const said = await page.textContent('#messageText');
    assert.match(said, c.says, c.what);
    assert.match(native.stderr, c.says, c.what);
    assert.doesNotMatch(said, /--force/, `${c.what}: the page has no --force`);
  }
  await context.close();
});

// The renderers' largest resident memory, in MB, sampled until stop() (Linux's /proc).
async function watchRendererMemory(browser) {
  const cdp = await browser.newBrowserCDPSession();
  let peak = 0, running = true;
  const sampling = (async () => {
    while (running) {
      const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
      for (const p of processInfo.filter(p => p.type === 'renderer')) {
        try {
          const kb = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p.id}/status`, 'utf8'))[1]);
          peak = Math.max(peak, kb / 1024);
        } catch (e) {
          // Gone meanwhile.
        }
      }
      await new Promise(done => setTimeout(done, 20));
    }
  })();
  return async () => {
    running = false;
    await sampling;
    await cdp.detach();
    return peak;
  };
}

test('a link that inflates to 1 GB is refused near the limit: the renderer under 400 MB, no frame gap over 100 ms',
     async () => {
  // 1 GiB of zeros, deflated as a stream (about 1 MB).
  const deflate = createDeflateRaw({ level: 9 });
  const packed = [];
  deflate.on('data', d => packed.push(d));
  const zeros = Buffer.alloc(1 << 20);
  for (let i = 0; i < 1024; i++) if (!deflate.write(zeros)) await new Promise(done => deflate.once('drain', done));
  await new Promise(done => deflate.end(done));
  const fragment = '#rec=' + Buffer.concat(packed).toString('base64url');

  // A busy machine may miss a frame for reasons of its own: three tries, one of which must keep both promises.
  const tries = [];
  for (let attempt = 0; attempt < 3; attempt++) {
    const { page, context } = await openPage();
    await page.evaluate(() => {
      window.gaps = { max: 0, last: 0 };
      const tick = t => {
        if (window.gaps.last) window.gaps.max = Math.max(window.gaps.max, t - window.gaps.last);
        window.gaps.last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.gaps.max = 0; });
    const stop = await watchRendererMemory(browser);
    await page.evaluate(fragment => { location.hash = fragment; }, fragment);
    await page.waitForFunction(() => /^This link holds no game/.test(document.getElementById('messageText').textContent),
                               null, { timeout: 20000 });
    await page.waitForTimeout(200);
    const peakMb = await stop();
    const gapMs = await page.evaluate(() => window.gaps.max);
    assert.match(await page.textContent('#messageText'), /it holds more than 16 MB\.$/);
    await context.close();
    tries.push({ peakMb: Math.round(peakMb), gapMs: Math.round(gapMs) });
    assert.ok(peakMb < 400, `the renderer grew to ${Math.round(peakMb)} MB`);
    if (gapMs <= 100) break;
  }
  console.log(`# a 1 GB link bomb: ${JSON.stringify(tries)}`);
  assert.ok(tries.some(t => t.gapMs <= 100), `frame gaps: ${tries.map(t => t.gapMs).join(', ')} ms`);
});
