// The web build's frame rate at two phone sizes in headless Chromium (SwiftShader), on the
// wall clock: a benchmark, not a test. A tap starts the match (the rivals run and chop), the
// drawing scale is left to settle, then the frames drawn are counted. Prints frames a second
// and the drawing resolution.
//   node web/test/bench.mjs BUILD_DIR [SECONDS]
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { join, extname, resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const dir = resolve(process.argv[2] || 'build-web');
const seconds = Number(process.argv[3] || 8);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((req, res) => {
  const path = join(dir, decodeURIComponent(new URL(req.url, 'http://x').pathname));
  try {
    if (!path.startsWith(dir) || !statSync(path).isFile()) throw new Error();
    res.writeHead(200, { 'content-type': types[extname(path)] || 'application/octet-stream' });
    res.end(readFileSync(path));
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const browser = await chromium.launch({ executablePath: process.env.HEWN_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'] });
try {
  for (const [w, h, ratio] of [[390, 844, 3], [1024, 1366, 2]]) {
    const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: ratio,
      isMobile: true, hasTouch: true });
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html?args=--level%200%20--seed%201`);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.gameTime > 0, null,
      { timeout: 180000, polling: 100 });
    await page.waitForFunction(() => Module.gameTime > 2.5, null, { timeout: 180000, polling: 100 });
    const cdp = await context.newCDPSession(page);
    for (const type of ['touchStart', 'touchEnd'])
      await cdp.send('Input.dispatchTouchEvent', { type,
        touchPoints: type === 'touchEnd' ? [] : [{ x: w / 2, y: h / 2, id: 1 }] });
    // The drawing scale settles: the same for 3 s in a row, or 30 s at most.
    const scale = () => page.evaluate(() => Module.hewnDrawingScale || 1);
    for (let same = 0, last = await scale(), t = Date.now(); same < 3 && Date.now() - t < 30000;) {
      await page.waitForTimeout(1000);
      const now = await scale();
      same = now === last ? same + 1 : 0;
      last = now;
    }
    const count = () => page.evaluate(() => Module.hewnDrawn);
    const [n0, t0] = [await count(), Date.now()];
    await page.waitForTimeout(seconds * 1000);
    const [n1, t1] = [await count(), Date.now()];
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, Module.hewnDrawingScale || 1]);
    console.log(`${w} x ${h} at ${ratio}x: ${((n1 - n0) / ((t1 - t0) / 1000)).toFixed(1)} frames a second, ` +
      `drawn at ${canvas[0]} x ${canvas[1]} (scale ${canvas[2].toFixed(2)})`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
