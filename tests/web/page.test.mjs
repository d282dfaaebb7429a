// The page in headless Chromium (Debian's, through playwright-core), served
// from 127.0.0.1: the first frame, the colours on the canvas, shots by key and
// by tap, keys the browser keeps, the game's end and its messages, the
// player's own pictures, the pace, a hidden page, the screenshot.
//   SPLASH_SITE=build-web/site node --test tests/web/page.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const Here = dirname(fileURLToPath(import.meta.url));
const Site = process.env.SPLASH_SITE || join(Here, '../../build-web/site');
const Data = join(Here, '../../data');
const VgaRate = 25175000 / (800 * 449);

const palette = readFileSync(join(Data, 'gfx2.pal'));
const wide = c => ((c & 63) << 2) | ((c & 63) >> 4);
const rgbOf = i => [wide(palette[i * 3]), wide(palette[i * 3 + 1]), wide(palette[i * 3 + 2])];
const Launch = { x: 5, y: 164 };  // where the needle starts and the ball leaves

let server, browser, url;

before(async () => {
  server = await serve(Site, 0);
  url = `http://127.0.0.1:${server.address().port}/`;
  // playwright-core gives Chromium a fresh temporary profile (--user-data-dir) of its own.
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                    args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function openPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, acceptDownloads: true,
                                             ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.splash && window.splash.frames > 0, null, { timeout: 5000 });
  return { page, context, errors, firstFrameMs: Date.now() - started };
}

// The canvas as palette indexes (-1 for a colour that is not in the palette).
async function screenIndexes(page) {
  const rgba = Buffer.from(await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, 320, 200).data;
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
  for (const key of ['Space', 'ArrowDown', 'PageDown', 'End', 'Tab', 'Backspace']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(150);
    assert.equal(await page.evaluate(() => window.scrollY), 0, key);
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'Tab leaves the focus');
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
  const framesAtEnd = await page.evaluate(() => window.splash.frames);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.splash.frames), framesAtEnd, 'an ended game shows no frames');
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
    const f0 = window.splash.frames, t0 = performance.now();
    await new Promise(resolve => setTimeout(resolve, 5000));
    return [window.splash.frames - f0, performance.now() - t0];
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
    setHidden(true);
    await wait(100);
    const before = window.splash.frames;
    await wait(2000);
    const during = window.splash.frames;
    setHidden(false);
    await wait(100);
    const resumed = window.splash.frames;
    await wait(1000);
    return { before, during, resumed, later: window.splash.frames };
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
  assert.equal(download.suggestedFilename(), 'splash.png');
  await context.close();
});
