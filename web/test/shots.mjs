// Pictures of the web build on a tall phone (390 x 844 CSS pixels at 3x, a notch's 47 px at the
// top and the home indicator's 34 px at the bottom, as the page reads them from
// env(safe-area-inset-*)): the start screen, the match's HUD and the end panel, for looking at,
// not a test. The match plays to its end (about 90 s of wall time).
//   node web/test/shots.mjs BUILD_DIR OUT_DIR [WIDTH HEIGHT RATIO TOP BOTTOM]
import { serveFolder } from './serve.mjs';
import { readFileSync, mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const dir = resolve(process.argv[2] || 'build-web');
const out = resolve(process.argv[3] || join(dir, 'shots'));
const [w, h, ratio, top, bottom] = (process.argv.length > 8 ? process.argv.slice(4, 9) : [390, 844, 3, 47, 34])
  .map(Number);
mkdirSync(out, { recursive: true });
const server = await serveFolder(dir);
const browser = await chromium.launch({ executablePath: process.env.HEWN_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'] });
try {
  const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: ratio,
    isMobile: true, hasTouch: true });
  // Headless Chromium has no notch: the insets the page would read from env() are set on its probe.
  await context.addInitScript(([t, b]) => {
    document.addEventListener('DOMContentLoaded', () => {
      const s = document.createElement('style');
      s.textContent = `#safe { padding: ${t}px 0 ${b}px 0 !important; }`;
      document.head.appendChild(s);
    });
  }, [top, bottom]);
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html?args=--level%200%20--seed%201`);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.gameTime > 2.5, null,
    { timeout: 180000, polling: 100 });
  const shot = async (name) => {
    // The notch and the home indicator, drawn over the picture where a phone has them.
    await page.evaluate(([t, b]) => {
      for (const [edge, px] of [['top', t], ['bottom', b]]) {
        const d = document.createElement('div');
        d.className = 'hewn-shot-mark';
        d.style.cssText = `position:fixed;left:0;right:0;${edge}:0;height:${px}px;` +
          'background:repeating-linear-gradient(45deg,rgba(0,0,0,.35) 0 6px,rgba(0,0,0,0) 6px 12px);' +
          'pointer-events:none;z-index:9';
        document.body.appendChild(d);
      }
    }, [top, bottom]);
    await page.screenshot({ path: join(out, `${name}.png`) });
    await page.evaluate(() => document.querySelectorAll('.hewn-shot-mark').forEach((d) => d.remove()));
    console.log(join(out, `${name}.png`));
  };
  await shot('start');
  const cdp = await context.newCDPSession(page);
  const touch = async (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type,
    touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  await touch('touchStart', w / 2, h * 0.4);
  await touch('touchEnd');
  // A few steps west and north, as a player starts.
  await touch('touchStart', w / 2, h * 0.6);
  for (let i = 1; i <= 20; ++i) {
    await touch('touchMove', w / 2 - 3 * i, h * 0.6 - 2 * i);
    await page.waitForTimeout(50);
  }
  await page.waitForTimeout(2000);
  await shot('match');
  await touch('touchEnd');
  await page.waitForFunction(() => Module.gameTime > 95, null, { timeout: 300000, polling: 500 });
  await shot('end');
  await context.close();
} finally {
  await browser.close();
  server.close();
}
