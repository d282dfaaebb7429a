// screenshot.mjs - the README's picture of the page: a shot that has just
// splashed, in headless Chromium.
//   node tests/web/screenshot.mjs build-web/site docs/web.png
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

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node tests/web/screenshot.mjs SITE_FOLDER OUT.png');
  process.exit(2);
}
const server = await serve(site, 0);
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                        args });
const page = await browser.newPage({ viewport: { width: 800, height: 660 } });
await page.goto(`http://127.0.0.1:${server.address().port}/`);
// A steep shot at low power lands in the water left of the buoy: the first key when the
// needle (its far end, in the ball's colour) points 78 to 85 degrees up,
// the second at once.
await page.waitForFunction(() => {
  const d = document.getElementById('screen').getContext('2d').getImageData(0, 120, 60, 45).data;
  let best = null;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i] !== 0xff || d[i + 1] !== 0x34 || d[i + 2] !== 0x24) continue;  // colour 4
    const x = (i / 4) % 60, y = 120 + Math.floor(i / 4 / 60);
    const r = Math.hypot(x - 5, 164 - y);
    if (!best || r > best.r) best = { r, x, y };
  }
  if (!best || best.r < 10) return false;
  const angle = Math.atan2(164 - best.y, best.x - 5) * 180 / Math.PI;
  return angle >= 78 && angle <= 85;
}, null, { timeout: 20000, polling: 'raf' });
await page.keyboard.press('Space');
await page.waitForTimeout(30);
await page.keyboard.press('Space');
// Until the droplets are up: more pixels of their colour near the water than its foam has.
const droplets = () => page.evaluate(() => {
  const d = document.getElementById('screen').getContext('2d').getImageData(0, 140, 320, 40).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] === 0xcb && d[i + 1] === 0xeb && d[i + 2] === 0xff) n++;
  return n;
});
const foam = await droplets();
for (let i = 0; i < 600 && (await droplets()) < foam + 15; i++) await page.waitForTimeout(20);
await page.waitForTimeout(100);
await page.screenshot({ path: out });
await browser.close();
server.close();
console.log(`screenshot.mjs: wrote ${out}`);
