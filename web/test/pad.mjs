// The web build in headless Chromium, played without a pointer: the keyboard's Tab, Enter and
// Escape open and close the settings from the start screen and its arrows and Enter buy the
// income card; then a gamepad (the page's Gamepad API, here a stand-in pad the test moves) buys
// the cutting card and opens and closes the settings with the d-pad, A and B, starts the match
// with its stick, pauses with Start, goes back with B, and is pulled out. The match runs on to
// its end in long frames; Enter claims the lose panel's reward, the pad plugged in again presses
// Continue with A, and Enter starts the next match. The trace, read from the console, must show
// each click, both purchases, both matches running and the pause on and off.
//   node web/test/pad.mjs BUILD_DIR
import { serveFolder } from './serve.mjs';
import { resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const dir = resolve(process.argv[2] || 'build-web');
const failures = [];
let passed = 0;
const check = (ok, what) => {
  if (ok) passed++; else failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
};

const server = await serveFolder(dir);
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
    window.hewnFrameMs = 1000 / 60;
    // A hold at a trace line: the frame that writes a line holding this text is the last.
    window.hewnHoldOn = null;
    const log = console.log.bind(console);
    console.log = (...args) => {
      if (window.hewnHoldOn !== null && String(args[0]).includes(window.hewnHoldOn)) {
        window.hewnHoldOn = null;
        window.hewnHeld = true;
      }
      log(...args);
    };
    window.hewnRealFrames = (n) => new Promise((done) => {
      const next = () => (n-- > 0 ? raf(next) : done());
      next();
    });
    performance.now = () => now;
    window.requestAnimationFrame = (f) => raf(function tick(real) {
      if (window.hewnHeld) return raf(tick);
      if (real !== lastReal) { lastReal = real; now += window.hewnFrameMs; }
      f(now);
      if (window.hewnHoldAt !== null && typeof Module !== 'undefined' &&
          Module.gameTime >= window.hewnHoldAt) {
        window.hewnHoldAt = null;
        window.hewnHeld = true;
      }
    });
    // Coins for both cards, as the touch test gives them.
    if (localStorage.getItem('hewn/prefs.json') === null)
      localStorage.setItem('hewn/prefs.json', JSON.stringify({ version: 1, values: { price: 1000 } }));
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
  await page.goto(`http://127.0.0.1:${port}/index.html?trace=1&args=--level%2011%20--seed%201`);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.gameTime > 0, null,
    { timeout: 180000, polling: 50 });

  const heldAt = async (t, what) => {
    await page.evaluate((t) => { window.hewnHoldAt = t; }, t);
    await page.waitForFunction(() => window.hewnHeld, null, { timeout: 600000, polling: 50 });
    await what();
    await page.evaluate(() => window.hewnRealFrames(2));
    await page.evaluate(() => { window.hewnHeld = false; });
  };
  const heldOn = async (text, what) => {
    await page.evaluate((text) => { window.hewnHoldOn = text; }, text);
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
  const A = 0, B = 1, START = 9, UP = 12, RIGHT = 15;

  // The keyboard: Tab to the gear, Enter opens the settings, Escape closes them; the arrow down
  // puts the ring on the income card and Enter buys it.
  await key(2.5, 'Tab');
  await key(2.7, 'Enter');
  await key(3.0, 'Escape');
  await key(3.2, 'ArrowDown');
  await key(3.4, 'Enter');
  // The pad: plugged in, the d-pad right to the cutting card and A buys it; up to the gear, A,
  // then B closes.
  await pad(3.6, 'window.hewnPad.connected = true');
  await tap(3.8, RIGHT);
  await tap(4.0, A);
  await tap(4.2, UP);
  await tap(4.4, A);
  await tap(4.8, B);
  // The stick starts the match and walks the player; Start pauses, B goes back.
  await pad(5.2, 'window.hewnPad.axes[1] = -1');
  await pad(6.2, 'window.hewnPad.axes[1] = 0');
  // Paused, the game's time stands: these taps go by the page's frames.
  const tapNow = async (i) => {
    await page.evaluate(button(i, true));
    await page.evaluate(() => window.hewnRealFrames(4));
    await page.evaluate(button(i, false));
    await page.evaluate(() => window.hewnRealFrames(4));
  };
  await heldAt(6.4, async () => {});
  await tapNow(START);
  await page.evaluate(() => window.hewnRealFrames(10));
  await tapNow(B);
  await pad(7.0, 'window.hewnPad.connected = false');

  // On to the match's end in frames of 0.1 s (the longest the window loop steps at once).
  await page.evaluate(() => { window.hewnFrameMs = 100; });
  // The line that held the game, once its console message is in.
  const last = async (test) => {
    for (let i = 0; i < 50 && !trace.some(test); ++i) await page.waitForTimeout(100);
    return trace.filter(test).pop();
  };
  await heldOn('"state":"ended"', async () => {});
  const ended = await last((e) => e.ev === 'match' && e.state === 'ended');
  // The lose panel puts the ring on Claim: Enter claims; once the coins land, the pad plugged in
  // again presses Continue with A; on the next start screen Enter starts the next match.
  await key(ended.t + 1.5, 'Enter');
  await pad(ended.t + 5.0, 'window.hewnPad.connected = true');
  await tap(ended.t + 5.5, A);
  await heldOn('"state":"waiting"', async () => {});
  const waiting = await last((e) => e.ev === 'match' && e.state === 'waiting' &&
    e.t > ended.t);
  await key(waiting.t + 0.3, 'Enter');
  await page.waitForFunction((t) => Module.gameTime >= t, waiting.t + 1, { timeout: 600000,
    polling: 'raf' });
  const clicks = trace.filter((e) => e.ev === 'click').map((e) => e.path);
  const want = ['Canvas/Settings', 'Canvas/SettingsPanel/Close', 'Canvas/Cards/Income',
    'Canvas/Cards/Cutting', 'Canvas/Settings', 'Canvas/SettingsPanel/Close',
    'Canvas/LosePanel/Claim', 'Canvas/LosePanel/Continue'];
  check(JSON.stringify(clicks) === JSON.stringify(want), `keys then the pad: ${JSON.stringify(clicks)}`);
  const bought = (key) => trace.some((e) => e.ev === 'pref' && e.key === key && e.value === 1);
  check(bought('pricelevel'), 'the keys bought the income card');
  check(bought('fastcuttinglevel'), 'the pad bought the cutting card');
  const running = trace.filter((e) => e.ev === 'match' && e.state === 'running');
  check(running.length === 2 && running[0].t > 5.1 && running[0].t < 5.4,
    `the stick started the match (at ${running[0] && running[0].t}) and Enter the next one`);
  check(ended.result === 'lose', `the match ended: ${ended.result}`);
  const pauses = trace.filter((e) => e.ev === 'pause').map((e) => e.on);
  check(JSON.stringify(pauses) === '[true,false]', `Start paused and B went back: ${JSON.stringify(pauses)}`);
  code = failures.length === 0 ? 0 : 1;
  console.log(`${passed} passed, ${failures.length} failed`);
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
