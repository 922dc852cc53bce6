// The web build in headless Chromium, played by touch: the page loads, a tap starts the match,
// a held finger drags the player west to a tree and north into it (cutting, picking up), then
// south-east home, where letting go delivers. The trace, read from the console, must show the
// delivered logs as score and the match's end with a board that ranks as the winner rule says.
// Prints the download size, the first frame's time and the frame rate; saves a screenshot.
//   node web/test/run.mjs BUILD_DIR [SCREENSHOT.png]
import { createServer } from 'node:http';
import { readFileSync, statSync, mkdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, extname, resolve, dirname } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const dir = resolve(process.argv[2] || 'build-web');
const shotPath = resolve(process.argv[3] || join(dir, 'test', 'screenshot.png'));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };
const failures = [];
let passed = 0;
const check = (ok, what) => {
  if (ok) passed++; else failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
};

// What a phone downloads, compressed as a server would send it.
let download = 0;
for (const f of ['index.html', 'hewn.js', 'hewn.wasm', 'hewn.data', 'recast/core.js', 'recast/wasm.js'])
  download += gzipSync(readFileSync(join(dir, f)), { level: 6 }).length;
console.log(`download: ${(download / 1048576).toFixed(2)} MB compressed`);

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
  // The phone's autoplay rule stays on, as on a phone: sound may only start from a gesture.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
let code = 1;
try {
  // A phone in portrait: 360 x 640 CSS pixels at 2 device pixels each, the game's 720 x 1280.
  const context = await browser.newContext({ viewport: { width: 360, height: 640 },
    deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  // Fixed frame times, no wall clock: every animation frame is 1/60 s on the page's clock, so
  // the game steps as a headless run does whatever this machine's drawing speed. A hold keeps
  // the game waiting for its next frame from a given game time on, so that a touch lands at
  // that time however slowly this machine draws.
  await context.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    let now = 0, lastReal = -1;
    window.hewnFrameMs = 1000 / 60;
    window.hewnHoldAt = null;
    window.hewnHeld = false;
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
  });
  const page = await context.newPage();
  const trace = [];
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('{')) {
      try { trace.push(JSON.parse(text)); } catch { failures.push('a trace line is not JSON: ' + text); }
    } else {
      if (m.type() === 'error' || /error/i.test(text)) console.log('page: ' + text);
    }
  });
  page.on('pageerror', (e) => failures.push('page error: ' + e.message));
  const loadStart = Date.now();
  await page.goto(`http://127.0.0.1:${port}/index.html?trace=1&args=--level%200%20--seed%201`);
  const loaded = Date.now();
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.gameTime > 0, null,
    { timeout: 180000, polling: 50 });
  console.log(`first frame: ${Date.now() - loaded} ms after load (${loaded - loadStart} ms to load)`);
  check(await page.evaluate(() => !!Module.hewnRecast), 'the navigation library loaded by the first frame');

  const cdp = await context.newCDPSession(page);
  const send = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type,
    touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  // What the test does at game time t (a touch, a new page size): the game is held there, it is
  // done (and given two real frames to reach the page), then the game goes on. So every run
  // plays the same frames.
  const heldAt = async (t, what) => {
    await page.evaluate((t) => { window.hewnHoldAt = t; }, t);
    await page.waitForFunction(() => window.hewnHeld, null, { timeout: 600000, polling: 50 });
    await what();
    await page.evaluate(() => window.hewnRealFrames(2));
    await page.evaluate(() => { window.hewnHeld = false; });
  };
  const finger = (t, type, x, y) => heldAt(t, () => send(type, x, y));
  const until = (t) => page.waitForFunction((t) => Module.gameTime >= t, t,
    { timeout: 600000, polling: 'raf' });
  const centre = { x: 90, y: 160 };
  const drag = 55;  // CSS pixels: well past the joystick ring, full speed
  const toward = (east, north) => ({ x: centre.x + east * drag, y: centre.y - north * drag });

  // The frame rate at 720 x 1280, over the start-up screen.
  await page.evaluate(() => {
    window.hewnFrames = 0;
    const count = () => { window.hewnFrames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  const rateStart = [Date.now(), await page.evaluate(() => window.hewnFrames)];
  await until(1.5);
  const rateEnd = [Date.now(), await page.evaluate(() => window.hewnFrames)];
  const fps = (rateEnd[1] - rateStart[1]) / ((rateEnd[0] - rateStart[0]) / 1000);
  console.log(`frame rate: ${fps.toFixed(1)} frames a second at 720 x 1280, so ` +
    `${(fps / 60).toFixed(2)} game seconds a second (aim: 60 and 1.00)`);
  // The session on a smaller phone page (the same 9:16 view), so that the software rasteriser
  // of a CI machine keeps the test short; positions below are fractions of the page.
  await heldAt(1.6, () => page.setViewportSize({ width: 180, height: 320 }));

  // Taps are taken from 2 s on; the tap beside the cards starts the match and is held.
  await finger(3.5, 'touchStart', centre.x, centre.y);
  let p = toward(-1, 0);
  await finger(4.5, 'touchMove', p.x, p.y);  // west, level with the tree
  p = toward(0, 1);
  await finger(5.1, 'touchMove', p.x, p.y);  // north into the trunk: cut, pick up
  p = toward(0.51, -0.86);
  await finger(8.5, 'touchMove', p.x, p.y);  // south-east, home
  await finger(10.2, 'touchEnd');  // standing in the house zone delivers
  // The picture at the phone's full size, a few frames after it is back.
  await heldAt(12.0, () => page.setViewportSize({ width: 360, height: 640 }));
  // The rest of the match then runs to its clock on a smaller page still, in frames of 0.1 s
  // (the longest the window loop steps at once).
  await heldAt(12.1, async () => {
    mkdirSync(dirname(shotPath), { recursive: true });
    await page.screenshot({ path: shotPath });
    console.log(`screenshot: ${shotPath}`);
    await page.setViewportSize({ width: 72, height: 128 });
    await page.evaluate(() => { window.hewnFrameMs = 100; });
  });
  const deadline = Date.now() + 900000;
  while (!trace.some((e) => e.ev === 'match' && e.state === 'ended') && Date.now() < deadline)
    await page.waitForTimeout(250);

  const running = trace.find((e) => e.ev === 'match' && e.state === 'running');
  check(running && Math.abs(running.t - 3.5) < 0.1, `the tap started the match (at ${running && running.t})`);
  const ended = trace.find((e) => e.ev === 'match' && e.state === 'ended');
  check(!!ended, 'the match ended');
  const last = {};
  let player = 0, steps = true;
  for (const e of trace) {
    if (e === ended) break;
    if (e.ev !== 'score') continue;
    if (e.row === 0 && e.points > 0) steps = steps && e.points === (last[0] || 0) + 1 && e.t > 8.5;
    last[e.row] = e.points;
    if (e.row === 0) player = e.points;
  }
  check(player >= 5 && player % 5 === 0, `the delivered logs scored: ${player} points, five a log`);
  check(steps, 'the score climbed a tile at a time, after walking home');
  if (ended) {
    const board = ended.board;
    let ranked = board.length === Object.keys(last).length;
    for (let i = 0; i < board.length; ++i) {
      ranked = ranked && board[i].points === last[board[i].row];
      if (i > 0) ranked = ranked && (board[i - 1].points > board[i].points ||
        (board[i - 1].points === board[i].points && board[i - 1].row < board[i].row));
    }
    check(ranked, 'the board ranks every row by its last score: ' +
      board.map((b) => `${b.row}:${b.points}`).join(' '));
    // The player wins by leading the board with a point at least.
    const wins = board.length > 0 && board[0].row === 0 && board[0].points >= 1;
    check(ended.result === (wins ? 'win' : 'lose'), `the result follows the board: ${ended.result}`);
  }
  code = failures.length === 0 ? 0 : 1;
  console.log(`${passed} passed, ${failures.length} failed`);
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
