// screenshot.mjs - the manual's pictures of the page, in headless Chromium:
// a steep shot at low power, its droplets up over the water left of the
// buoy, on a desktop (web.png) and on a phone held wide and upright
// (web-landscape.png, web-portrait.png). The game is a recording replayed in
// the page, so every run shows the very same frame. And study mode
// (study-web.png): the angle fixed, the path of the power shown, and the
// shots that land at a clicked point of the water, on the page's clock held
// still.
//   node tests/web/screenshot.mjs SITE_FOLDER DOCS_FOLDER     (scripts/web.sh screenshots)
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

// playwright-core comes from tests/web/package-lock.json: without it, say how to get it.
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch (e) {
  if (e.code !== 'ERR_MODULE_NOT_FOUND') throw e;
  console.error('screenshot.mjs: playwright-core is not installed: run `npm ci --prefix tests/web` first');
  process.exit(2);
}

const Here = dirname(fileURLToPath(import.meta.url));
const Data = join(Here, '../../data');
const [site, docs] = process.argv.slice(2);
if (!site || !docs) {
  console.error('usage: node tests/web/screenshot.mjs SITE_FOLDER DOCS_FOLDER');
  process.exit(2);
}

// Fixed at 81 degrees, fired ten frames later: the droplets are at their highest in frame 534.
const hash = name => createHash('sha256').update(readFileSync(join(Data, name))).digest('hex');
const recording = ['splash-recording 1', 'seed 7',
                   ...['zeiger.scx', 'kanal.scx', 'gfx2.pal'].map(name => `data ${name} ${hash(name)}`),
                   'frames 534', '25:space', '35:space', 'end', ''].join('\n');

const phone = { hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const shots = [
  { file: 'web.png', viewport: { width: 800, height: 660 } },
  { file: 'web-landscape.png', viewport: { width: 844, height: 390 }, ...phone },
  { file: 'web-portrait.png', viewport: { width: 390, height: 844 }, ...phone },
];

// The page's own clock runs the game frame by frame here, and then stands still.
async function studyShot() {
  const context = await browser.newContext({ viewport: { width: 800, height: 660 } });
  const page = await context.newPage();
  await page.clock.install();
  await page.goto(`http://127.0.0.1:${server.address().port}/?study`);
  const atlas = page.evaluate(() => window.splash.atlas());
  const until = async test => {
    for (let i = 0; i < 400 && !(await test()); i++) await page.clock.runFor(20);
  };
  const frames = () => page.evaluate(async () => window.splash ? (await window.splash.countFrames()).frames : 0);
  await until(async () => await frames() >= 36);
  await atlas;
  // The angle in swinging frame 37 or so, and the power well under way.
  await page.focus('#screen');
  await page.keyboard.press('Space');
  const fixed = await frames();
  await until(async () => await frames() >= fixed + 12);
  await page.clock.pauseAt(Date.now() + 3600 * 1000);
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + 140.5 * box.width / 320, box.y + 177.5 * box.height / 200);
  await page.screenshot({ path: join(docs, 'study-web.png') });
  await context.close();
  console.log(`screenshot.mjs: wrote ${join(docs, 'study-web.png')}`);
}

const server = await serve(site, 0);
const browser = await launchChromium(chromium);
try {
  for (const { file, ...options } of shots) {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.splash && window.splash.frames > 0);
    await page.setInputFiles('#pick', { name: 'splash.rec', mimeType: 'text/plain', buffer: Buffer.from(recording) });
    await page.waitForFunction(() => window.splash.replaying === 'splash.rec');
    await page.waitForFunction(() => window.splash.exitCode !== null, null, { timeout: 20000 });
    if (await page.evaluate(() => window.splash.exitCode) !== 0) throw new Error('the replay did not end well');
    // The picture as it played, without the replay's closing words over it.
    await page.evaluate(() => {
      document.getElementById('ended').hidden = true;
      document.getElementById('screen').focus();
    });
    await page.screenshot({ path: join(docs, file) });
    await context.close();
    console.log(`screenshot.mjs: wrote ${join(docs, file)}`);
  }
  await studyShot();
} finally {
  await browser.close();
  server.close();
}
