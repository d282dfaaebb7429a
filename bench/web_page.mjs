// web_page.mjs - what the page costs, in headless Chromium (Debian's), served
// from 127.0.0.1:
//   - main-thread CPU while the needle swings, as a ratio to an empty page that
//     runs only a requestAnimationFrame loop, both measured in this run, in turns
//   - the time from the navigation's start to the first frame on the canvas
//   - the size of the page's files, gzip-compressed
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

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Main-thread busy time (Chromium's TaskDuration) per second of wall time, in %.
async function mainThreadLoad(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(m => [m.name, m.value]));
  };
  await page.waitForTimeout(500);  // past the start-up
  const a = await metric();
  await page.waitForTimeout(Seconds * 1000);
  const b = await metric();
  await cdp.detach();
  return 100 * (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp);
}

const server = await serve(Site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                        args });
const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });

const game = [], empty = [], firstFrame = [];
for (let round = 0; round < Rounds; round++) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.splash && window.splash.firstFrameMs !== null);
  firstFrame.push(await page.evaluate(() => window.splash.firstFrameMs));
  game.push(await mainThreadLoad(page));
  if (await page.evaluate(() => window.splash.exitCode) !== null) throw new Error('the game ended during the run');
  await page.close();

  const blank = await context.newPage();
  await blank.setContent(EmptyPage);
  empty.push(await mainThreadLoad(blank));
  await blank.close();
}
await browser.close();
server.close();

let raw = 0, gzipped = 0;
const files = [];
for (const name of readdirSync(Site, { recursive: true })) {
  if (!statSync(join(Site, name)).isFile()) continue;
  const bytes = readFileSync(join(Site, name));
  const z = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += z;
  files.push(`${name} ${(bytes.length / 1024).toFixed(1)} KB (${(z / 1024).toFixed(1)} KB gzip)`);
}

const ratio = median(game) / median(empty);
const f = x => x.toFixed(2);
console.log(`main thread while aiming: ${f(median(game))}% of a core (runs: ${game.map(f).join(', ')})`);
console.log(`empty requestAnimationFrame page: ${f(median(empty))}% of a core (runs: ${empty.map(f).join(', ')})`);
console.log(`ratio: ${f(ratio)}x (aim: at most 2.0x)`);
console.log(`navigation to first frame: ${median(firstFrame).toFixed(0)} ms median ` +
            `(runs: ${firstFrame.map(x => x.toFixed(0)).join(', ')} ms; aim: under 1000 ms)`);
console.log(`page files: ${(raw / 1024).toFixed(1)} KB, ${(gzipped / 1024).toFixed(1)} KB gzip ` +
            `(aim: under 300 KB compressed): ${files.join('; ')}`);
