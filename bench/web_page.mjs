// web_page.mjs - what the page costs, in headless Chromium (Debian's), served
// from 127.0.0.1:
//   - main-thread CPU while the needle swings, as a ratio to an empty page that
//     runs only a requestAnimationFrame loop, both measured in this run, in turns
//   - the CPU of all the browser's processes meanwhile, likewise as a ratio,
//     and both for a page that only changes 10 x 10 pixels of a canvas each
//     refresh: the floor of any page whose picture moves
//   - the time from the navigation's start to the first frame on the canvas,
//     and on a first visit over a link throttled to 1.6 Mbps and 150 ms
//     (DevTools' network throttling)
//   - the size of the page's files, and compressed
//   SPLASH_SITE=build-web/site node bench/web_page.mjs     (scripts/web.sh bench)
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const Here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(join(Here, '../tests/web/node_modules/playwright-core/index.mjs'));
const { serve } = await import(join(Here, '../tests/web/serve.mjs'));
const Site = process.env.SPLASH_SITE || join(Here, '../build-web/site');
const Seconds = Number(process.env.SPLASH_BENCH_SECONDS || 5);
const Rounds = 3;

const EmptyPage = '<!doctype html><title>empty</title><script>' +
  'window.frames_ = 0; (function loop() { window.frames_++; requestAnimationFrame(loop); })();</script>';

// The floor of a page that changes its picture every refresh, as the game's
// does: a 320 x 200 canvas at the game's size, 10 x 10 pixels of it put anew
// each animation frame.
const ChangingPage = '<!doctype html><title>changing</title><body style="margin:0;background:#000">' +
  '<canvas width="320" height="200" style="width:960px;height:720px;image-rendering:pixelated"></canvas><script>' +
  'const c = document.querySelector("canvas").getContext("2d"), d = c.createImageData(10, 10); let n = 0;' +
  '(function loop() { d.data.fill(++n & 255); c.putImageData(d, 5, 150); requestAnimationFrame(loop); })();</script>';

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// CPU ticks so far of each process below this one (the browser and its
// helpers), by process id, from /proc.
function browserCpu() {
  const parent = new Map(), ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(f[1]));
      ticks.set(Number(name), Number(f[11]) + Number(f[12]));
    } catch {
      // Gone meanwhile.
    }
  }
  const below = pid => { for (let p = parent.get(pid); p; p = parent.get(p)) if (p === process.pid) return true; return false; };
  return new Map([...ticks].filter(([pid]) => below(pid)));
}
// CPU seconds from snapshot a to b: a process that began meanwhile counts whole.
const cpuSeconds = (a, b) => [...b].reduce((sum, [pid, t]) => sum + t - (a.get(pid) || 0), 0) / 100;

// Main-thread busy time (Chromium's TaskDuration) per second of wall time, in
// %, and all the browser's processes' likewise.
async function mainThreadLoad(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(m => [m.name, m.value]));
  };
  await page.waitForTimeout(500);  // past the start-up
  const a = await metric(), cpuA = browserCpu();
  await page.waitForTimeout(Seconds * 1000);
  const b = await metric(), cpuB = browserCpu();
  await cdp.detach();
  const wall = b.Timestamp - a.Timestamp;
  return { main: 100 * (b.TaskDuration - a.TaskDuration) / wall, all: 100 * cpuSeconds(cpuA, cpuB) / wall };
}

// A first visit (a fresh profile) over a throttled link: ms to the first frame.
async function throttledFirstFrame() {
  const fresh = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await fresh.newPage();
  const cdp = await fresh.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
    downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  await page.goto(url);
  await page.waitForFunction(() => window.splash && window.splash.firstFrameMs !== null, null, { timeout: 30000 });
  const ms = await page.evaluate(() => window.splash.firstFrameMs);
  await fresh.close();
  return ms;
}

const server = await serve(Site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                        args });
const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });

const game = [], empty = [], changing = [], firstFrame = [], throttled = [];
for (let round = 0; round < Rounds; round++) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.splash && window.splash.firstFrameMs !== null);
  firstFrame.push(await page.evaluate(() => window.splash.firstFrameMs));
  game.push(await mainThreadLoad(page));
  throttled.push(await throttledFirstFrame());
  if (await page.evaluate(() => window.splash.exitCode) !== null) throw new Error('the game ended during the run');
  await page.close();

  const blank = await context.newPage();
  await blank.setContent(EmptyPage);
  empty.push(await mainThreadLoad(blank));
  await blank.close();

  const canvasPage = await context.newPage();
  await canvasPage.setContent(ChangingPage);
  changing.push(await mainThreadLoad(canvasPage));
  await canvasPage.close();
}
await browser.close();
server.close();

let raw = 0, gzipped = 0;
const files = [];
for (const name of readdirSync(Site, { recursive: true })) {
  if (!statSync(join(Site, name)).isFile() || /\.(br|gz)$/.test(name) || name.startsWith('screenshots')) continue;
  const bytes = readFileSync(join(Site, name));
  const z = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += z;
  files.push(`${name} ${(bytes.length / 1024).toFixed(1)} KB (${(z / 1024).toFixed(1)} KB gzip)`);
}

const f = x => x.toFixed(2);
for (const [what, key] of [['main thread', 'main'], ['all processes', 'all']]) {
  const g = game.map(x => x[key]), e = empty.map(x => x[key]);
  console.log(`${what} while aiming: ${f(median(g))}% of a core (runs: ${g.map(f).join(', ')})`);
  console.log(`${what}, empty requestAnimationFrame page: ${f(median(e))}% of a core (runs: ${e.map(f).join(', ')})`);
  console.log(`${what} ratio: ${f(median(g) / median(e))}x (aim: at most 1.5x)`);
  const c = changing.map(x => x[key]);
  console.log(`${what}, a page that changes 10 x 10 pixels of a canvas each refresh: ${f(median(c))}% ` +
              `(runs: ${c.map(f).join(', ')}), ${f(median(c) / median(e))}x the empty page`);
}
console.log(`first visit at 1.6 Mbps, 150 ms: first frame at ${median(throttled).toFixed(0)} ms median ` +
            `(runs: ${throttled.map(x => x.toFixed(0)).join(', ')} ms; aim: under 1200 ms)`);
console.log(`navigation to first frame: ${median(firstFrame).toFixed(0)} ms median ` +
            `(runs: ${firstFrame.map(x => x.toFixed(0)).join(', ')} ms; aim: under 1000 ms)`);
console.log(`page files: ${(raw / 1024).toFixed(1)} KB, ${(gzipped / 1024).toFixed(1)} KB gzip ` +
            `(aim: under 300 KB compressed): ${files.join('; ')}`);
