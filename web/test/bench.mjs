// The web build's frame rate at two phone sizes in headless Chromium (SwiftShader), on the
// wall clock: a benchmark, not a test. A tap starts the match (the rivals run and chop), the
// drawing scale is left to settle, then the frames drawn are counted. Prints frames a second
// and the drawing resolution, and the CPU time a frame costs each of the browser's processes (the
// GPU process's is SwiftShader drawing: steadier on a shared machine than the frame rate);
// --calls also counts the WebGL calls of a frame, by name.
//   node web/test/bench.mjs BUILD_DIR [SECONDS] [--calls]
import { serveFolder } from './serve.mjs';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

// CPU seconds so far of this process's descendants, by Chromium's process type.
function cpuByType(root) {
  const children = {};
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const type = (/--type=([a-z-]+)/.exec(readFileSync(`/proc/${d}/cmdline`, 'utf8')) || [, 'browser'])[1];
      (children[f[1]] = children[f[1]] || []).push({ pid: d, type, cpu: (Number(f[11]) + Number(f[12])) / 100 });
    } catch {}  // gone meanwhile
  }
  const out = {};
  const walk = (pid) => {
    for (const c of children[pid] || []) {
      out[c.type] = (out[c.type] || 0) + c.cpu;
      walk(c.pid);
    }
  };
  walk(String(root));
  return out;
}
const { chromium } = require('playwright-core');
const dir = resolve(process.argv[2] || 'build-web');
const calls = process.argv.includes('--calls');
const seconds = Number(process.argv.slice(3).find((a) => !a.startsWith('--')) || 8);
const server = await serveFolder(dir);
const browser = await chromium.launch({ executablePath: process.env.HEWN_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'] });
try {
  for (const [w, h, ratio] of [[390, 844, 3], [1024, 1366, 2]]) {
    const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: ratio,
      isMobile: true, hasTouch: true });
    if (calls)
      await context.addInitScript(() => {
        const counts = (window.hewnGlCalls = {});
        const proto = WebGL2RenderingContext.prototype;
        for (const name of Object.getOwnPropertyNames(proto)) {
          const d = Object.getOwnPropertyDescriptor(proto, name);
          if (typeof d.value !== 'function') continue;
          const f = d.value;
          proto[name] = function (...a) { counts[name] = (counts[name] || 0) + 1; return f.apply(this, a); };
        }
      });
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
    if (calls) await page.evaluate(() => { for (const k in window.hewnGlCalls) delete window.hewnGlCalls[k]; });
    const cpu0 = cpuByType(process.pid);
    const [n0, t0] = [await count(), Date.now()];
    await page.waitForTimeout(seconds * 1000);
    const [n1, t1] = [await count(), Date.now()];
    const cpu1 = cpuByType(process.pid);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, Module.hewnDrawingScale || 1]);
    console.log(`${w} x ${h} at ${ratio}x: ${((n1 - n0) / ((t1 - t0) / 1000)).toFixed(1)} frames a second, ` +
      `drawn at ${canvas[0]} x ${canvas[1]} (scale ${canvas[2].toFixed(2)}); CPU ms a frame: ` +
      ['gpu-process', 'renderer', 'browser'].map((k) =>
        `${k} ${(((cpu1[k] || 0) - (cpu0[k] || 0)) * 1000 / Math.max(1, n1 - n0)).toFixed(1)}`).join(', '));
    if (calls) {
      const counted = await page.evaluate(() => ({ ...window.hewnGlCalls }));
      const frames = Math.max(1, n1 - n0);
      const list = Object.entries(counted).sort((a, b) => b[1] - a[1]);
      const total = list.reduce((t, [, n]) => t + n, 0);
      console.log(`  ${(total / frames).toFixed(0)} WebGL calls a frame: ` +
        list.map(([k, n]) => `${k} ${(n / frames).toFixed(1)}`).join(', '));
    }
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
