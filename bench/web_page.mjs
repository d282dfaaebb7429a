// web_page.mjs - what the page costs, in headless Chromium (Debian's), served
// from 127.0.0.1:
//   - main-thread CPU while the needle swings, as a ratio to an empty page that
//     runs only a requestAnimationFrame loop, both measured in this run, in turns
//   - the CPU of all the browser's processes meanwhile (each thread's run time
//     from /proc, in ns), likewise as a ratio, and both for two floors of any
//     page whose picture moves: a page that changes 10 x 10 pixels of a canvas
//     each refresh, and one that changes 40 x 160 (the needle's part) from a
//     worker's OffscreenCanvas, as the game does; and the browser's gamepad
//     polling thread, which runs while a page listens for pads
//   - with SPLASH_SITE_BEFORE, the page of that site too, in the same turns
//   - the time from the navigation's start to the first frame on the canvas,
//     and on a first visit over a link throttled to 1.6 Mbps and 150 ms
//     (DevTools' network throttling)
//   - the size of the page's files, and compressed
//   SPLASH_SITE=build-web/site node bench/web_page.mjs     (scripts/web.sh bench)
//   SPLASH_BENCH_SECONDS (10), SPLASH_BENCH_ROUNDS (5)
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const Here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(join(Here, '../tests/web/node_modules/playwright-core/index.mjs'));
const { serve } = await import(join(Here, '../tests/web/serve.mjs'));
const Site = process.env.SPLASH_SITE || join(Here, '../build-web/site');
const Before = process.env.SPLASH_SITE_BEFORE || null;
const Seconds = Number(process.env.SPLASH_BENCH_SECONDS || 10);
const Rounds = Number(process.env.SPLASH_BENCH_ROUNDS || 5);

const EmptyPage = '<!doctype html><title>empty</title><script>' +
  'window.frames_ = 0; (function loop() { window.frames_++; requestAnimationFrame(loop); })();</script>';

// The floor of a page that changes its picture every refresh, as the game's
// does: a 320 x 200 canvas at the game's size, 10 x 10 pixels of it put anew
// each animation frame.
const ChangingPage = '<!doctype html><title>changing</title><body style="margin:0;background:#000">' +
  '<canvas width="320" height="200" style="width:960px;height:720px;image-rendering:pixelated"></canvas><script>' +
  'const c = document.querySelector("canvas").getContext("2d"), d = c.createImageData(10, 10); let n = 0;' +
  '(function loop() { d.data.fill(++n & 255); c.putImageData(d, 5, 150); requestAnimationFrame(loop); })();</script>';

// The same from a worker, drawing on the canvas's OffscreenCanvas as the
// game's worker does: the part of the picture the needle sweeps, each frame.
// Served under Floor (context.route), so that the worker has an address.
const Floor = 'http://floor.invalid/';
const WorkerPage = '<!doctype html><title>worker canvas</title><body style="margin:0;background:#000">' +
  '<canvas width="320" height="200" style="width:908px;height:681px;image-rendering:pixelated"></canvas><script>' +
  'const o = document.querySelector("canvas").transferControlToOffscreen();' +
  'new Worker("floor.js").postMessage(o, [o]);</script>';
const WorkerScript = 'onmessage = e => { const c = e.data.getContext("2d", { alpha: false, desynchronized: true });' +
  'const d = c.createImageData(40, 160); let n = 0;' +
  '(function loop() { d.data.fill(++n & 255); c.putImageData(d, 5 + n % 3, 1); requestAnimationFrame(loop); })(); };';

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Run time so far of each thread of each process below this one (the
// browser and its helpers), in ns, from /proc/PID/task/TID/schedstat; the
// browser's gamepad polling thread is told apart by its name.
function browserCpu() {
  const parent = new Map(), threads = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const below = pid => { for (let p = parent.get(pid); p; p = parent.get(p)) if (p === process.pid) return true; return false; };
  for (const pid of parent.keys()) {
    if (!below(pid)) continue;
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tasks) {
      try {
        const ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        const pads = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').startsWith('Gamepad');
        threads.set(`${pid}/${tid}`, { ns, pads });
      } catch {
        // Gone meanwhile.
      }
    }
  }
  return threads;
}
// CPU seconds from snapshot a to b, all threads and the pads' alone: a thread
// that began meanwhile counts whole.
function cpuSeconds(a, b) {
  let all = 0, pads = 0;
  for (const [id, { ns, pads: isPads }] of b) {
    const d = ns - (a.has(id) ? a.get(id).ns : 0);
    all += d;
    if (isPads) pads += d;
  }
  return { all: all / 1e9, pads: pads / 1e9 };
}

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
  const wall = b.Timestamp - a.Timestamp, cpu = cpuSeconds(cpuA, cpuB);
  return { main: 100 * (b.TaskDuration - a.TaskDuration) / wall, all: 100 * cpu.all / wall,
           pads: 100 * cpu.pads / wall };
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
const beforeServer = Before ? await serve(Before, 0) : null;
const beforeUrl = Before ? `http://127.0.0.1:${beforeServer.address().port}/` : null;
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                        args });
const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
await context.route(Floor + '**', route => route.fulfill(route.request().url().endsWith('.js')
  ? { contentType: 'text/javascript', body: WorkerScript } : { contentType: 'text/html', body: WorkerPage }));

// The game's page at address: its first frame, then its load.
async function gamePage(address) {
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.splash && window.splash.firstFrameMs !== null);
  const first = await page.evaluate(() => window.splash.firstFrameMs);
  // Past the first seconds in which the page listens for a pad to come.
  await page.waitForFunction(() => window.splash.padsListening !== true, null, { timeout: 60000 });
  const load = await mainThreadLoad(page);
  if (await page.evaluate(() => window.splash.exitCode) !== null) throw new Error('the game ended during the run');
  await page.close();
  return { first, load };
}
async function otherPage(content) {
  const page = await context.newPage();
  if (content.startsWith('http')) await page.goto(content);
  else await page.setContent(content);
  const load = await mainThreadLoad(page);
  await page.close();
  return load;
}

const game = [], before = [], empty = [], changing = [], workerCanvas = [], firstFrame = [], throttled = [];
for (let round = 0; round < Rounds; round++) {
  const now = await gamePage(url);
  firstFrame.push(now.first);
  game.push(now.load);
  if (beforeUrl) before.push((await gamePage(beforeUrl)).load);
  empty.push(await otherPage(EmptyPage));
  changing.push(await otherPage(ChangingPage));
  workerCanvas.push(await otherPage(Floor));
  if (round < 3) throttled.push(await throttledFirstFrame());
}
await browser.close();
server.close();
if (beforeServer) beforeServer.close();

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
const runs = list => list.map(f).join(', ');
for (const [what, key] of [['main thread', 'main'], ['all processes', 'all']]) {
  const g = game.map(x => x[key]), e = empty.map(x => x[key]);
  console.log(`${what} while aiming: ${f(median(g))}% of a core (runs: ${runs(g)})`);
  console.log(`${what}, empty requestAnimationFrame page: ${f(median(e))}% of a core (runs: ${runs(e)})`);
  console.log(`${what} ratio: ${f(median(g) / median(e))}x (aim: at most 1.5x)`);
  if (before.length) {
    const b = before.map(x => x[key]);
    console.log(`${what} of the page before, while aiming: ${f(median(b))}% (runs: ${runs(b)}), ` +
                `${f(median(b) / median(e))}x the empty page`);
  }
  for (const [floor, list] of [['a page that changes 10 x 10 pixels of a canvas each refresh', changing],
                               ['a page whose worker changes 40 x 160 pixels of its OffscreenCanvas each refresh',
                                workerCanvas]]) {
    const c = list.map(x => x[key]);
    console.log(`${what}, ${floor}: ${f(median(c))}% (runs: ${runs(c)}), ${f(median(c) / median(e))}x the empty page; ` +
                `the game's page is ${f(median(g) / median(c))}x it`);
  }
}
const pads = game.map(x => x.pads);
console.log(`the browser's gamepad polling while aiming: ${f(median(pads))}% of a core (runs: ${runs(pads)})` +
            (before.length ? `; the page before: ${f(median(before.map(x => x.pads)))}%` : ''));
console.log(`first visit at 1.6 Mbps, 150 ms: first frame at ${median(throttled).toFixed(0)} ms median ` +
            `(runs: ${throttled.map(x => x.toFixed(0)).join(', ')} ms; aim: under 1200 ms)`);
console.log(`navigation to first frame: ${median(firstFrame).toFixed(0)} ms median ` +
            `(runs: ${firstFrame.map(x => x.toFixed(0)).join(', ')} ms; aim: under 1000 ms)`);
console.log(`page files: ${(raw / 1024).toFixed(1)} KB, ${(gzipped / 1024).toFixed(1)} KB gzip ` +
            `(aim: under 300 KB compressed): ${files.join('; ')}`);
