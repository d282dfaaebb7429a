// The page's main checks in a second engine: Debian's firefox-esr, driven over
// WebDriver BiDi by puppeteer-core (no browser download), served from
// 127.0.0.1: the game draws from its worker, keys fire the ball, a tap is
// one stroke however long it is held, a link replays a game to the very trace of the native runner, and the
// page plays again from its offline copy once the server is gone.
//   SPLASH_SITE=build-web/site SPLASH_HEADLESS=build-web/native/splash-headless \
//     node --test tests/web/firefox.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const Here = dirname(fileURLToPath(import.meta.url));
const Site = process.env.SPLASH_SITE || join(Here, '../../build-web/site');
const Data = join(Here, '../../data');
const Headless = process.env.SPLASH_HEADLESS || join(Here, '../../build-web/native/splash-headless');
const Firefox = process.env.FIREFOX || '/usr/bin/firefox-esr';

let server, browser, url, scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'splash-firefox-'));
  server = await serve(Site, 0);
  url = `http://127.0.0.1:${server.address().port}/`;
  if (!existsSync(Firefox)) return;
  browser = await puppeteer.launch({ browser: 'firefox', protocol: 'webDriverBiDi', executablePath: Firefox,
                                     headless: true, userDataDir: join(scratch, 'profile'),
                                     extraPrefsFirefox: { 'network.proxy.type': 0 } });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const skip = () => (existsSync(Firefox) ? false : `no ${Firefox} (scripts/web.sh test installs firefox-esr)`);

// A page of a fresh browser context; its games keep their trace lines.
async function openPage(address = url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.evaluateOnNewDocument(() => { window.splashTrace = true; });
  await page.goto(address);
  await page.waitForFunction(() => window.splash && window.splash.frames > 0, { timeout: 10000 });
  return { page, context, errors };
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const keysPlayed = async page => (await page.evaluate(() => window.splash.recording()))
  .split('\n').filter(l => /^\d+:[+-]/.test(l)).map(l => l.replace(/^\d+:/, ''));
// The ball (particle 0) has the ball's colour while it flies.
const ballFlies = async page => {
  const lines = await page.evaluate(() => window.splash.trace());
  return JSON.parse(lines.at(-1)).p[0][5] === 4;
};

test('Firefox: the game draws from its worker; two keys fire the ball, and no console error', { skip: skip() },
     async () => {
  const { page, context, errors } = await openPage();
  // The page's canvas is the worker's OffscreenCanvas: the page cannot draw on it.
  assert.equal(await page.evaluate(() => {
    try {
      document.getElementById('screen').getContext('2d');
      return 'the page draws';
    } catch (e) {
      return e.name;
    }
  }), 'InvalidStateError');
  assert.equal(await ballFlies(page), false);
  await page.keyboard.press('Space');
  await sleep(200);
  await page.keyboard.press('KeyF');
  await sleep(600);
  assert.deepEqual(await keysPlayed(page), ['+space', '-space', '+f', '-f']);
  assert.ok(await ballFlies(page), 'the ball is in flight');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Firefox: a touch is one tap of Space, however long it is held', { skip: skip() }, async () => {
  const { page, context } = await openPage();
  const r = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  await sleep(200);
  const held = await page.touchscreen.touchStart(r.x + 30, r.y + 30);
  await sleep(1500);
  await held.end();
  await sleep(300);
  assert.deepEqual(await keysPlayed(page), ['+space', '-space', '+space', '-space']);
  assert.ok(await ballFlies(page), 'the ball is in flight');
  assert.equal(await page.evaluate(() => document.getElementById('overlay').hidden), true, '"Click to play"');
  await context.close();
});

test('Firefox: a link replays a native recording to the very trace of splash-headless', { skip: skip() },
     async () => {
  const recording = join(scratch, 'native.rec');
  const trace = execFileSync(Headless, ['--data', Data, '--frames', '900', '--keys',
                                        '30:space,60:space,400:space,452:+space,470:-space', '--record', recording,
                                        '--trace', '-'], { encoding: 'utf8' });
  const { page, context } = await openPage();
  const link = await page.evaluate(text => window.splash.linkFor(text), readFileSync(recording, 'utf8'));
  await context.close();
  const second = await openPage(link);
  assert.equal(await second.page.evaluate(() => window.splash.replaying), 'the link');
  await second.page.waitForFunction(() => window.splash.exitCode !== null, { timeout: 30000 });
  assert.equal(await second.page.evaluate(() => window.splash.exitCode), 0);
  assert.equal(await second.page.evaluate(() => window.splash.traceSha256()),
               createHash('sha256').update(trace).digest('hex'));
  assert.deepEqual(second.errors, []);
  await second.context.close();
});

test('Firefox: with the server gone, a reload plays from the offline copy', { skip: skip() }, async () => {
  const own = await serve(Site, 0);
  const address = `http://127.0.0.1:${own.address().port}/`;
  const { page, context } = await openPage(address);
  await page.waitForFunction(() => window.splash.offline && navigator.serviceWorker.controller !== null,
                             { timeout: 15000 });
  await new Promise(resolve => { own.close(resolve); own.closeAllConnections(); });
  await page.reload();
  await page.waitForFunction(() => window.splash && window.splash.frames > 0, { timeout: 10000 });
  await page.keyboard.press('Space');
  await sleep(200);
  await page.keyboard.press('Space');
  await sleep(600);
  assert.ok(await ballFlies(page), 'offline, the ball is in flight');
  await context.close();
});
