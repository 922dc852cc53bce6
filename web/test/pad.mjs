// The web build in headless Chromium, played without a pointer: the keyboard's Tab, Enter and
// Escape open and close the settings from the start screen, then a gamepad (the page's Gamepad
// API, here a stand-in pad the test moves) does the same with the d-pad, A and B, starts the
// match with its stick, pauses with Start and goes back with B, and is pulled out. The trace,
// read from the console, must show each click, the match running and the pause on and off.
//   node web/test/pad.mjs BUILD_DIR
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { join, extname, resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const dir = resolve(process.argv[2] || 'build-web');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };
const failures = [];
let passed = 0;
const check = (ok, what) => {
  if (ok) passed++; else failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
};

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
const port = server.address().port;

const browser = await chromium.launch({
  executablePath: process.env.HEWN_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
let code = 1;
try {
  const context = await browser.newContext({ viewport: { width: 180, height: 320 },
    deviceScaleFactor: 2 });
  await context.addInitScript(() => {
    // Fixed frame times, and a hold at a game time, as in the touch test.
    const raf = window.requestAnimationFrame.bind(window);
    let now = 0, lastReal = -1;
    window.hewnHoldAt = null;
    window.hewnHeld = false;
    window.hewnRealFrames = (n) => new Promise((done) => {
      const next = () => (n-- > 0 ? raf(next) : done());
      next();
    });
    performance.now = () => now;
    window.requestAnimationFrame = (f) => raf(function tick(real) {
      if (window.hewnHeld) return raf(tick);
      if (real !== lastReal) { lastReal = real; now += 1000 / 60; }
      f(now);
      if (window.hewnHoldAt !== null && typeof Module !== 'undefined' &&
          Module.gameTime >= window.hewnHoldAt) {
        window.hewnHoldAt = null;
        window.hewnHeld = true;
      }
    });
    // The stand-in pad: the standard mapping's 17 buttons and 4 axes, plugged in by the test.
    const pad = { id: 'stand-in pad', index: 0, connected: false, mapping: 'standard',
      timestamp: 0, axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.hewnPad = pad;
    navigator.getGamepads = () => [pad.connected ? pad : null, null, null, null];
  });
  const page = await context.newPage();
  const trace = [];
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('{')) {
      try { trace.push(JSON.parse(text)); } catch { failures.push('a trace line is not JSON: ' + text); }
    } else if (m.type() === 'error' || /error/i.test(text)) {
      console.log('page: ' + text);
    }
  });
  page.on('pageerror', (e) => failures.push('page error: ' + e.message));
  await page.goto(`http://127.0.0.1:${port}/index.html?trace=1&args=--level%200%20--seed%201`);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.gameTime > 0, null,
    { timeout: 180000, polling: 50 });

  const heldAt = async (t, what) => {
    await page.evaluate((t) => { window.hewnHoldAt = t; }, t);
    await page.waitForFunction(() => window.hewnHeld, null, { timeout: 600000, polling: 50 });
    await what();
    await page.evaluate(() => window.hewnRealFrames(2));
    await page.evaluate(() => { window.hewnHeld = false; });
  };
  const key = (t, code) => heldAt(t, () => page.keyboard.press(code));
  const pad = (t, change) => heldAt(t, () => page.evaluate(change));
  const button = (i, down) => `(() => { const b = window.hewnPad.buttons[${i}];
    b.pressed = ${down}; b.value = ${down ? 1 : 0}; window.hewnPad.timestamp++; })()`;
  const tap = async (t, i) => {
    await pad(t, button(i, true));
    await pad(t + 0.1, button(i, false));
  };
  const A = 0, B = 1, START = 9, UP = 12;

  // The keyboard: Tab to the gear, Enter opens the settings, Escape closes them.
  await key(2.5, 'Tab');
  await key(2.7, 'Enter');
  await key(3.0, 'Escape');
  // The pad: plugged in, the d-pad up to the gear, A, then B closes.
  await pad(3.3, 'window.hewnPad.connected = true');
  await tap(3.5, UP);
  await tap(3.8, A);
  await tap(4.2, B);
  // The stick starts the match and walks the player; Start pauses, B goes back.
  await pad(4.6, 'window.hewnPad.axes[1] = -1');
  await pad(5.6, 'window.hewnPad.axes[1] = 0');
  // Paused, the game's time stands: these taps go by the page's frames.
  const tapNow = async (i) => {
    await page.evaluate(button(i, true));
    await page.evaluate(() => window.hewnRealFrames(4));
    await page.evaluate(button(i, false));
    await page.evaluate(() => window.hewnRealFrames(4));
  };
  await heldAt(5.8, async () => {});
  await tapNow(START);
  await page.evaluate(() => window.hewnRealFrames(10));
  await tapNow(B);
  await pad(6.5, 'window.hewnPad.connected = false');
  await page.waitForFunction(() => Module.gameTime >= 7, null, { timeout: 600000, polling: 'raf' });

  const clicks = trace.filter((e) => e.ev === 'click').map((e) => e.path);
  const want = ['Canvas/Settings', 'Canvas/SettingsPanel/Close', 'Canvas/Settings',
    'Canvas/SettingsPanel/Close'];
  check(JSON.stringify(clicks) === JSON.stringify(want), `keys then the pad: ${JSON.stringify(clicks)}`);
  const running = trace.find((e) => e.ev === 'match' && e.state === 'running');
  check(running && running.t > 4.5 && running.t < 4.8, `the stick started the match (at ${running && running.t})`);
  const pauses = trace.filter((e) => e.ev === 'pause').map((e) => e.on);
  check(JSON.stringify(pauses) === '[true,false]', `Start paused and B went back: ${JSON.stringify(pauses)}`);
  code = failures.length === 0 ? 0 : 1;
  console.log(`${passed} passed, ${failures.length} failed`);
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
