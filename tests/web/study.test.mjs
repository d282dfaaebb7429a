// The atlas in the page and study mode, in headless Chromium: the page's
// atlas against splash-atlas --csv (the default data and a random world),
// a replay's trace with study mode on and off, the overlay in a screenshot,
// a click on the water listing the shots the atlas lands there, and Ctrl+F6.
//   SPLASH_SITE=build-web/site SPLASH_HEADLESS=build-web/native/splash-headless \
//     SPLASH_ATLAS=build-web/native/splash-atlas node --test tests/web/study.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const Here = dirname(fileURLToPath(import.meta.url));
const Site = process.env.SPLASH_SITE || join(Here, '../../build-web/site');
const Data = join(Here, '../../data');
const Headless = process.env.SPLASH_HEADLESS || join(Here, '../../build-web/native/splash-headless');
const Atlas = process.env.SPLASH_ATLAS || join(Here, '../../build-web/native/splash-atlas');

let server, browser, url, scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'splash-study-'));
  server = await serve(Site, 0);
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium(chromium);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openPage(query = '') {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(url + query);
  await page.waitForFunction(() => window.splash && window.splash.frames > 0, null, { timeout: 5000 });
  return { page, context, errors };
}

let tables = 0;
function atlasCsv(dir) {
  const out = join(scratch, `atlas-${++tables}.csv`);
  execFileSync(Atlas, ['--data', dir, '--csv', out], { encoding: 'utf8' });
  return readFileSync(out, 'utf8');
}

// The page's atlas of the game that runs, and how long it took.
async function pageAtlas(page) {
  return page.evaluate(async () => {
    const start = performance.now();
    const csv = await window.splash.atlas();
    return { csv, ms: performance.now() - start };
  });
}

test('the page\'s atlas of the default data is splash-atlas\'s table, byte for byte', async () => {
  const { page, context, errors } = await openPage();
  const { csv, ms } = await pageAtlas(page);
  const cores = await page.evaluate(() => navigator.hardwareConcurrency);
  console.log(`# the page's atlas of the default data: ${ms.toFixed(0)} ms in ${Math.min(8, cores)} workers`);
  assert.equal(csv, atlasCsv(Data));
  assert.deepEqual(errors, []);
  await context.close();
});

// A channel of random runs of water, empty and solid colours, from a seed.
function randomWorld(dir, seed) {
  mkdirSync(dir, { recursive: true });
  for (const name of ['zeiger.scx', 'gfx2.pal']) copyFileSync(join(Data, name), join(dir, name));
  const scx = Buffer.from(readFileSync(join(Data, 'kanal.scx')));
  const width = scx[4] | scx[5] << 8, height = scx[6] | scx[7] << 8, start = 778;
  let state = seed >>> 0;
  const next = () => (state = (Math.imul(state, 1103515245) + 12345) >>> 0) >>> 8;
  const colours = [0, 0, 164, 164, 164, 31, 90, 165];
  for (let y = 0; y < height; y++) {
    let colour = 0, left = 0;
    for (let x = 0; x < width; x++) {
      if (left-- <= 0) { colour = colours[next() % colours.length]; left = 3 + next() % 40; }
      scx[start + y * width + x] = y < 3 ? (colour === 164 ? 164 : 0) : colour;
    }
  }
  writeFileSync(join(dir, 'kanal.scx'), scx);
  return dir;
}

test('the page\'s atlas of a random world is splash-atlas\'s table for the same files', async () => {
  const seed = Date.now() % 100000;
  const dir = randomWorld(join(scratch, 'world'), seed);
  const { page, context, errors } = await openPage();
  await page.setInputFiles('#pick', ['kanal.scx', 'zeiger.scx', 'gfx2.pal'].map(n => join(dir, n)));
  await page.waitForFunction(() => window.splash.running && window.splash.games === 2, null, { timeout: 5000 });
  const { csv, ms } = await pageAtlas(page);
  console.log(`# the page's atlas of a random world (seed ${seed}): ${ms.toFixed(0)} ms`);
  const expected = atlasCsv(dir);
  assert.equal(csv, expected, `seed ${seed}`);
  assert.ok(/,water\n/.test(expected) && /,solid\n/.test(expected), `seed ${seed}: a world with both outcomes`);
  assert.deepEqual(errors, []);
  await context.close();
});

// A recorded game: a swing, a shot, its flight and splash, another swing.
function recording() {
  const rec = join(scratch, 'study.rec');
  execFileSync(Headless, ['--data', Data, '--frames', '260', '--seed', '5', '--keys', '40:space,70:space,200:space',
                          '--record', rec]);
  return rec;
}

async function replayTrace(query, rec) {
  const { page, context, errors } = await openPage(query);
  // Marks are drawn while the replay runs (they need the atlas first).
  if (query.includes('study')) await page.evaluate(() => window.splash.atlas());
  await page.setInputFiles('#pick', rec);
  let marked = false;
  const watch = setInterval(async () => {
    try {
      if (await page.evaluate(() => {
        const layer = document.getElementById('study');
        if (layer.hidden || !layer.width) return false;
        const data = layer.getContext('2d').getImageData(0, 0, layer.width, layer.height).data;
        for (let i = 3; i < data.length; i += 4) if (data[i]) return true;
        return false;
      })) marked = true;
    } catch (e) { /* the page may be between games */ }
  }, 100);
  await page.waitForFunction(() => window.splash.exitCode === 0 && window.splash.replaying === 'study.rec', null,
                             { timeout: 15000 });
  clearInterval(watch);
  const sha = await page.evaluate(() => window.splash.traceSha256());
  assert.deepEqual(errors, []);
  await context.close();
  return { sha, marked };
}

test('a replay gives the same trace with ?study as without, and as splash-headless', async () => {
  const rec = recording();
  const native = createHash('sha256').update(execFileSync(Headless, ['--data', Data, '--replay', rec, '--trace', '-']))
    .digest('hex');
  const plain = await replayTrace('?trace', rec);
  const study = await replayTrace('?trace&study', rec);
  assert.equal(plain.sha, native);
  assert.equal(study.sha, native);
  assert.equal(plain.marked, false);
  assert.equal(study.marked, true, 'study mode drew its marks during the replay');
});

// Decodes PNG screenshots in the page: RGBA bytes of each.
async function decode(page, ...pngs) {
  return page.evaluate(async list => Promise.all(list.map(async b64 => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height), g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data);
  })), pngs.map(b => b.toString('base64')));
}

test('the overlay is drawn over the picture and nothing else differs; a click on the water lists its shots', async () => {
  const { page, context, errors } = await openPage('?study');
  // The game and the atlas run on, then the game's worker holds still: the same frame twice.
  const atlas = page.evaluate(() => window.splash.atlas());
  await page.waitForFunction(() => window.splash.frames > 100);
  const csv = await atlas;
  await page.waitForTimeout(200);
  await page.evaluate(() => window.splash.hold(true));
  await page.waitForTimeout(300);
  const box = await page.locator('#screen').boundingBox();
  const clip = { x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width),
                 height: Math.round(box.height) };
  const count = () => page.evaluate(async () => (await window.splash.countFrames()).frames);
  const frames = await count();
  const withIt = await page.screenshot({ clip });
  const layerAlpha = await page.evaluate(({ x, y }) => {
    const layer = document.getElementById('study'), r = layer.getBoundingClientRect();
    const data = layer.getContext('2d').getImageData(0, 0, layer.width, layer.height).data;
    return { data: Array.from(data.filter((v, i) => i % 4 === 3)), w: layer.width, dx: Math.round(r.x - x),
             dy: Math.round(r.y - y) };
  }, clip);
  await page.evaluate(() => window.splash.setStudy(false));
  const without = await page.screenshot({ clip });
  assert.equal(await count(), frames, 'the game stood still');
  const [a, b] = await decode(page, withIt, without);
  let differ = 0, outside = 0;
  for (let y = 0; y < clip.height; y++)
    for (let x = 0; x < clip.width; x++) {
      const i = (y * clip.width + x) * 4;
      if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
      differ++;
      const lx = x - layerAlpha.dx, ly = y - layerAlpha.dy;
      if (lx < 0 || ly < 0 || lx >= layerAlpha.w || !layerAlpha.data[ly * layerAlpha.w + lx]) outside++;
    }
  assert.ok(differ > 50, `the overlay shows (${differ} pixels)`);
  assert.equal(outside, 0, 'only where the overlay draws');

  // A click on the point where an atlas row lands in the water.
  await page.evaluate(() => window.splash.setStudy(true));
  const rows = csv.trim().split('\n').slice(1).map(l => l.split(','));
  const water = rows.filter(r => r[9] === 'water');
  const [column, row] = [Number(water[100][6]), Number(water[100][7])];
  await page.mouse.click(clip.x + (column + 0.5) * clip.width / 320, clip.y + (row + 0.5) * clip.height / 200);
  // The game's worker answers the click.
  await page.waitForFunction(() => typeof window.splash.studyPick === 'string' && window.splash.studyPick !== '');
  const listed = await page.evaluate(() => window.splash.studyPick);
  // Within 2 pixels, nearest first, then in the table's order.
  const distance = r => Math.max(Math.abs(r[6] - column), Math.abs(r[7] - row));
  const near = rows.filter(r => r[9] !== 'off-screen' && distance(r) <= 2).sort((p, q) => distance(p) - distance(q));
  assert.match(listed, new RegExp(`^${near.length} shots? stops? near ${column},${row}`));
  assert.ok(near.length >= 1);
  const shown = near.slice(0, 8).map(r => `swing frame ${r[0]} (angle ${Math.round(Number(r[1]))}) power ${r[2]}`);
  assert.ok(listed.includes(': ' + shown.join('; ')), listed);
  assert.equal(await page.locator('#studyList').textContent(), listed);
  assert.equal(distance(water[100]), 0);
  assert.ok(listed.includes(`swing frame ${water[100][0]} (`), listed);
  await page.evaluate(() => window.splash.hold(false));
  await page.waitForFunction(frames => window.splash.frames > frames + 10, frames);
  assert.deepEqual(errors, []);
  await context.close();
});

test('Ctrl+F6 and the Study button turn study mode on and off; the game sees no F6', async () => {
  const { page, context, errors } = await openPage('?study');
  assert.equal(await page.evaluate(() => window.splash.study), true);
  await page.focus('#screen');
  await page.keyboard.press('Control+F6');
  assert.equal(await page.evaluate(() => window.splash.study), false);
  assert.equal(await page.locator('#study').isHidden(), true);
  await page.click('#studyToggle');
  assert.equal(await page.evaluate(() => window.splash.study), true);
  assert.equal(await page.locator('#studyToggle').getAttribute('aria-pressed'), 'true');
  await page.keyboard.press('Control+F6');
  await page.keyboard.press('Control+F6');
  assert.equal(await page.evaluate(() => window.splash.study), true);
  await page.waitForTimeout(100);
  const keys = (await page.evaluate(() => window.splash.recording())).split('\n').filter(l => /^\d+:[+-]/.test(l));
  assert.ok(keys.some(k => k.endsWith('ctrl')), keys.join(' '));
  assert.ok(!keys.some(k => /f6/.test(k)), keys.join(' '));
  assert.deepEqual(errors, []);
  await context.close();
});

test('a gamepad\'s D-pad moves study mode\'s cross and Start lists the shots under it; the game sees neither', async () => {
  const { page, context, errors } = await openPage('?study&trace');
  await page.evaluate(() => window.splash.atlas());
  await page.evaluate(() => {
    const pad = { id: 'stand-in', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.standInPad = pad;
    Object.defineProperty(navigator, 'getGamepads', { value: () => [pad, null, null, null], configurable: true });
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  const hold = (button, ms) => page.evaluate(async ([button, ms]) => {
    Object.assign(window.standInPad.buttons[button], { value: 1, pressed: true });
    await new Promise(resolve => setTimeout(resolve, ms));
    Object.assign(window.standInPad.buttons[button], { value: 0, pressed: false });
    await new Promise(resolve => setTimeout(resolve, 100));
  }, [button, ms]);
  await hold(13, 1000);  // down, from the middle of the picture towards the water
  await hold(9, 100);   // Start
  const listed = await page.evaluate(() => window.splash.studyPick);
  const [, x, y] = /near (\d+),(\d+)/.exec(listed || 'near -1,-1');
  assert.equal(Number(x), 160, listed);
  assert.ok(Number(y) > 120 && Number(y) <= 199, listed);
  assert.equal(await page.locator('#studyList').textContent(), listed);
  // Neither the D-pad nor Start fixed the angle.
  const states = (await page.evaluate(() => window.splash.trace())).map(l => JSON.parse(l));
  assert.ok(states.every(s => s.angleLocked === 0), 'the angle was fixed');
  assert.deepEqual(errors, []);
  await context.close();
});
