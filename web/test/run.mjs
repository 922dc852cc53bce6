// The web build in headless Chromium, played by touch under the phone's autoplay rule: the page
// loads, a tap starts the match, a held finger drags the player west to a tree and north into it
// (cutting, picking up), then south-east home, where letting go delivers and starts the sound.
// The page is hidden (game and sound stop; back, the pause panel holds the game until Resume is
// tapped) and its GL context is lost for the rest of the match (which runs on undrawn) and given
// back (drawing goes on). The trace, read from the console, must show the delivered logs as
// score and the match's end with a board that ranks as the winner rule says. On pages of their
// own: two tabs each buy a card and both purchases are kept (one save failing first, told and
// retried), storage switched off plays and says so, a failed download and a browser without
// WebGL 2 show the reason, and after one visit the game starts again offline from its worker's
// cache. Only touch is used.
// Prints the download size and the first frame's time; saves a screenshot.
//   node web/test/run.mjs BUILD_DIR [SCREENSHOT.png]
import { serveFolder } from './serve.mjs';
import { readFileSync, mkdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, resolve, dirname } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const dir = resolve(process.argv[2] || 'build-web');
const shotPath = resolve(process.argv[3] || join(dir, 'test', 'screenshot.png'));
const failures = [];
let passed = 0;
const check = (ok, what) => {
  if (ok) passed++; else failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
};

// Every wait is bounded: past its time it fails, saying what it waited for. A loaded machine
// draws slowly, so the bounds are generous; a run that works takes a fraction of them.
const STEP_MS = 120000;
const timedOut = (what, ms) => new Error(`${what}: not within ${ms / 1000} s`);
const waitUntil = (page, what, fn, arg, ms = STEP_MS, polling = 100) =>
  page.waitForFunction(fn, arg, { timeout: ms, polling }).then(() => true, (e) => {
    throw /Timeout/.test(String(e)) ? timedOut(what, ms) : e;
  });
// The same wait as a yes or no, for a check that the test goes on after.
const waitsUntil = (...args) => waitUntil(...args).then(() => true, () => false);
const within = (ms, what, promise) => {
  let timer;
  const late = new Promise((_, fail) => { timer = setTimeout(() => fail(timedOut(what, ms)), ms); });
  promise.catch(() => {});  // once late, its own failure no longer matters
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
};

// Where an element of the shipped layout is on the page, in CSS pixels: the scene's UI
// rectangles (anchors, pivot, position, size) on the canvas's reference resolution, scaled as
// the game scales it (width and height blended) in the portrait view (9:16 to 9:21), in its
// safe area above the banner's strip.
const scene = JSON.parse(readFileSync(new URL('../../assets/scenes/Game.json', import.meta.url)));
function sceneObject(path) {
  let list = scene.objects, found = null;
  const chain = [];
  for (const name of path.split('/')) {
    found = (list || []).find((o) => o.name === name);
    if (!found) throw new Error(`the shipped scene has no ${path}`);
    chain.push(found);
    list = found.children;
  }
  return chain;
}
const componentOf = (o, type) => (o.components || []).find((c) => c.type === type);
async function uiPoint(page, path) {
  const [canvas, ...rects] = sceneObject(path);
  const c = componentOf(canvas, 'Canvas');
  const [W, H, cssW, safe] = await page.evaluate(() => {
    const s = getComputedStyle(document.getElementById('safe'));
    return [Module.canvas.width, Module.canvas.height, Module.canvas.clientWidth,
      ['paddingLeft', 'paddingRight', 'paddingTop', 'paddingBottom'].map((k) => parseFloat(s[k]) || 0)];
  });
  const ratio = W / cssW;
  const vw = W * 16 > H * 9 ? Math.floor((H * 9 + 8) / 16) : W;
  const vh = W * 16 > H * 9 ? H : Math.min(H, Math.floor((W * 21 + 4) / 9));
  const vx = Math.floor((W - vw) / 2), vy = Math.floor((H - vh) / 2);
  // The page's insets less what the bars take, in the view's pixels.
  const [left, right, top, bottom] = [vx, W - vx - vw, H - vy - vh, vy].map((bar, i) =>
    Math.min(Math.max(0, safe[i] * ratio - bar), i < 2 ? vw / 2 : vh / 2));
  // The banner's strip, as the ad overlay sizes it for this screen (160 dots an inch is 1).
  const dpi = 96 * ratio;
  const inset = bottom + (c.keepAboveBanner ? Math.min((vh > 720 ? 90 : vh > 400 ? 50 : 32) * dpi / 160, vh / 2) : 0);
  const aw = vw - left - right, ah = vh - inset - top;
  const [rw, rh] = c.referenceResolution;
  const s = 2 ** (Math.log2(aw / rw) + (Math.log2(ah / rh) - Math.log2(aw / rw)) * c.matchWidthOrHeight);
  // Down the chain in the canvas's units: each rectangle is placed in its parent's.
  let parent = { x: -aw / s / 2, y: -ah / s / 2, w: aw / s, h: ah / s };
  let at = { x: 0, y: 0 };  // the parent's pivot
  let centre = at;
  for (const o of rects) {
    const r = componentOf(o, 'RectTransform');
    const size = { w: (r.anchorMax[0] - r.anchorMin[0]) * parent.w + r.sizeDelta[0],
      h: (r.anchorMax[1] - r.anchorMin[1]) * parent.h + r.sizeDelta[1] };
    const lo = { x: parent.x + parent.w * r.anchorMin[0], y: parent.y + parent.h * r.anchorMin[1] };
    const hi = { x: parent.x + parent.w * r.anchorMax[0], y: parent.y + parent.h * r.anchorMax[1] };
    at = { x: at.x + lo.x + (hi.x - lo.x) * r.pivot[0] + r.anchoredPosition[0],
      y: at.y + lo.y + (hi.y - lo.y) * r.pivot[1] + r.anchoredPosition[1] };
    centre = { x: at.x + (0.5 - r.pivot[0]) * size.w, y: at.y + (0.5 - r.pivot[1]) * size.h };
    parent = { x: -r.pivot[0] * size.w, y: -r.pivot[1] * size.h, ...size };
  }
  // Screen pixels from the view's bottom left, then CSS pixels from the page's top left.
  const px = left + aw / 2 + centre.x * s, py = inset + ah / 2 + centre.y * s;
  return { x: (vx + px) / ratio, y: (H - vy - py) / ratio };
}

// What a phone downloads, compressed as a server would send it.
let download = 0;
for (const f of ['index.html', 'hewn.js', 'hewn.wasm', 'hewn.data', 'recast/core.js', 'recast/wasm.js'])
  download += gzipSync(readFileSync(join(dir, f)), { level: 6 }).length;
console.log(`download: ${(download / 1048576).toFixed(2)} MB compressed`);

const server = await serveFolder(dir);
const port = server.address().port;

// Distinct colours in a PNG, counted by a page: a black or blank picture has a handful.
async function distinctColours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

const phone = { viewport: { width: 180, height: 320 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const gameUrl = () => `http://127.0.0.1:${port}/index.html?args=--level%200%20--seed%201`;
const firstFrame = (page) => waitUntil(page, 'the game\'s first seconds',
  () => typeof Module !== 'undefined' && Module.gameTime > 2.5, null, 180000);
const tap = async (page, { x, y }) => {
  const cdp = await page.context().newCDPSession(page);
  const pt = [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: pt });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
};
const stored = (page) => page.evaluate(() => {
  try { return JSON.parse(localStorage.getItem('hewn/prefs.json')).values; } catch { return {}; }
});
const shown = (page, id) => page.evaluate((id) => {
  const e = document.getElementById(id);
  return e && !e.classList.contains('gone') ? e.textContent : null;
}, id);

// Two tabs of one browser: the second says the game is open in the first and offers to play
// here; taken over, the first saves and stops. Each buys a card (the second's save fails at
// first, is told and retried) and both purchases are kept, each paid for once.
async function twoTabs(open) {
  const context = await open(phone);
  await context.addInitScript(() => {
    if (localStorage.getItem('hewn/prefs.json') === null)
      localStorage.setItem('hewn/prefs.json', JSON.stringify({ version: 1, values: { price: 1000 } }));
  });
  const a = await context.newPage();
  await a.goto(gameUrl());
  await firstFrame(a);
  await tap(a, await uiPoint(a, 'Canvas/Cards/Income'));
  const bought = (page, key) => waitsUntil(page, `the ${key} purchase in storage`, (key) => {
    try { return JSON.parse(localStorage.getItem('hewn/prefs.json')).values[key] >= 1; } catch { return false; }
  }, key, 60000);
  check(await bought(a, 'pricelevel'), 'the first tab bought the income card');
  const afterA = (await stored(a)).price;
  const b = await context.newPage();
  await b.goto(gameUrl());
  await waitsUntil(b, 'the second tab\'s notice', () => !document.getElementById('elsewhere').classList.contains('gone'),
    null, 30000);
  check((await shown(b, 'elsewhere')) !== null && !(await b.evaluate(() => typeof FS !== 'undefined')),
    `the second tab says the game is open elsewhere: "${await shown(b, 'elsewhere-text')}"`);
  await b.tap('#elsewhere-here');
  await waitsUntil(a, 'the first tab\'s notice', () => !document.getElementById('elsewhere').classList.contains('gone'),
    null, 30000);
  check((await shown(a, 'elsewhere')) !== null, `the first tab, taken over, stopped: "${await shown(a, 'elsewhere-text')}"`);
  await firstFrame(b);
  // Storage refuses the next save (full): the player is told, and the save is tried again.
  await b.evaluate(() => {
    window.hewnSetItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
  });
  await tap(b, await uiPoint(b, 'Canvas/Cards/Cutting'));
  const told = await waitsUntil(b, 'the save failure\'s notice',
    () => !document.getElementById('notice').classList.contains('gone'), null, 30000);
  check(told, `a failed save is told: "${await shown(b, 'notice')}"`);
  await b.evaluate(() => { Storage.prototype.setItem = window.hewnSetItem; });
  check(await bought(b, 'fastcuttinglevel'), 'the save was retried and the second tab\'s card kept');
  const kept = await stored(b);
  check(kept.pricelevel === 1 && kept.fastcuttinglevel === 1 && afterA < 1000 && kept.price < afterA,
    `both purchases kept, each paid once: ${JSON.stringify(kept)}`);
  check((await shown(b, 'notice')) === null, 'the notice went once the save succeeded');
  await context.close();
}

// Storage switched off: the game plays from its defaults and says progress will not be kept.
// The page is a tall phone's (9:19.5, a notch and a home indicator, set on the page's probe as
// headless Chromium has none): the view fills it and a tap on the gear, placed in the safe
// area, opens the settings.
async function storageOff(open) {
  const context = await open({ ...phone, viewport: { width: 180, height: 390 } });
  await context.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('off', 'SecurityError'); } });
    document.addEventListener('DOMContentLoaded', () => {
      const s = document.createElement('style');
      s.textContent = '#safe { padding: 24px 0 17px 0 !important; }';
      document.head.appendChild(s);
    });
  });
  const page = await context.newPage();
  const clicks = [];
  page.on('console', (m) => { if (/"click"/.test(m.text())) clicks.push(m.text()); });
  await page.goto(gameUrl().replace('?', '?trace=1&'));
  // The notice shows for a while from the first frame on; the first is when it must be up.
  const plays = await waitsUntil(page, 'the first frame', () => typeof Module !== 'undefined' &&
    Module.gameTime > 0, null, 180000);
  check(plays && (await shown(page, 'notice')) !== null,
    `storage switched off: it plays and says "${await shown(page, 'notice')}"`);
  const [w, h] = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await waitsUntil(page, 'taps taken', () => Module.gameTime > 2.5, null, 60000);
  const gear = await uiPoint(page, 'Canvas/Settings');
  await tap(page, gear);
  const opened = await waitsUntil(page, 'a frame after the tap', (n) => Module.hewnDrawn > n + 5,
    await page.evaluate(() => Module.hewnDrawn), 30000);
  check(plays && Math.abs(w / h - 180 / 390) < 0.01 && opened &&
    clicks.some((c) => c.includes('Canvas/Settings')),
    `a tall phone's page is filled (${w} x ${h}) and the gear under its notch's inset takes the tap ` +
    `at ${gear.x.toFixed(0)}, ${gear.y.toFixed(0)}`);
  await context.close();
}

// A failed download and a browser without WebGL 2 end the loading screen with the reason.
async function failures_shown(open) {
  const context = await open(phone);
  const page = await context.newPage();
  // The data file under its content name (web/package.py) fails on the way.
  await page.route('**/hewn.*.data', (r) => r.abort());
  await page.goto(gameUrl());
  const why = () => waitUntil(page, 'the failure screen',
    () => !document.getElementById('failure').classList.contains('gone'), null, 60000).then(() =>
    page.evaluate(() => document.getElementById('failure-text').textContent), () => null);
  const data = await why();
  check(!!data && /download/.test(data), `a failed download says so: "${data}"`);
  await page.unroute('**/hewn.*.data');
  await page.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (t, a) { return t === 'webgl2' ? null : get.call(this, t, a); };
  });
  await page.goto(gameUrl());
  const gl = await why();
  check(!!gl && /WebGL 2/.test(gl), `no WebGL 2 says so: "${gl}"`);
  await context.close();
}

// One visit installs the app's worker; with the server gone, the game starts again from its cache.
async function offline(open) {
  const context = await open(phone);
  const page = await context.newPage();
  await page.goto(gameUrl());
  await firstFrame(page);
  const installed = await within(60000, 'the offline worker\'s install',
    page.evaluate(() => navigator.serviceWorker.ready.then(() => true))).catch(() => false);
  const manifest = await within(30000, 'the app manifest',
    page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()))).catch(() => null);
  check(!!manifest && manifest.display === 'standalone' && manifest.orientation === 'portrait' &&
    manifest.icons.some((i) => i.sizes === '512x512' && i.purpose === 'maskable') &&
    manifest.icons.some((i) => i.sizes === '192x192'), 'the app manifest offers an installable app');
  server.close();
  server.closeAllConnections();
  await within(60000, 'the page\'s reload from the cache', page.reload());
  const plays = await firstFrame(page).then(() => true, () => false);
  check(installed && plays, 'with the server gone, the game starts again from the offline cache');
  await context.close();
}

const browser = await chromium.launch({
  executablePath: process.env.HEWN_CHROMIUM || '/usr/bin/chromium',
  // The phone's autoplay rule stays on, as on a phone: sound may only start from a gesture.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=document-user-activation-required'],
  timeout: 600000,  // a loaded machine starts Chromium slowly
});
// The match by touch on one page, from load to the board.
async function session(open) {
  // A small phone page in portrait (the same 9:16 view as any phone's) at one device pixel a
  // CSS pixel, so that a CI machine's software rasteriser keeps the test short. The game lays
  // out and steers in its own units, so the match plays as on a denser screen.
  const context = await open({ viewport: { width: 180, height: 320 },
    deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  // Fixed frame times, no wall clock: every animation frame is 1/60 s on the page's clock, so
  // the game steps as a headless run does whatever this machine's drawing speed. (The walk
  // below is timed to these frames: a start 0.05 s late, or frames of 1/30 s, miss the logs.) A hold keeps
  // the game waiting for its next frame from a given game time on, so that a touch lands at
  // that time however slowly this machine draws.
  await context.addInitScript(() => {
    // The phone's vibration, counted: the Vibration switch is on, so haptic pulses reach it.
    window.hewnVibrations = 0;
    navigator.vibrate = () => { window.hewnVibrations += 1; return true; };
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
  page.on('console', (m) => { if (/context/.test(m.text())) console.log('page: ' + m.text()); });
  await page.goto(`http://127.0.0.1:${port}/index.html?trace=1&args=--level%200%20--seed%201`);
  const loaded = Date.now();
  await waitUntil(page, 'the first frame', () => typeof Module !== 'undefined' && Module.gameTime > 0, null,
    180000, 50);
  console.log(`first frame: ${Date.now() - loaded} ms after load (${loaded - loadStart} ms to load)`);
  check(await page.evaluate(() => !!Module.hewnRecast), 'the navigation library loaded by the first frame');

  const cdp = await context.newCDPSession(page);
  const send = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type,
    touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  // What the test does at game time t (a touch, a new page size): the game is held there, it is
  // done (and given two real frames to reach the page), then the game goes on. So every run
  // plays the same frames.
  const realFrames = (n) => within(STEP_MS, `${n} animation frames`,
    page.evaluate((n) => window.hewnRealFrames(n), n));
  const heldAt = async (t, what) => {
    await page.evaluate((t) => { window.hewnHoldAt = t; }, t);
    await waitUntil(page, `game time ${t} s`, () => window.hewnHeld, null, STEP_MS, 50);
    await what();
    await realFrames(2);
    await page.evaluate(() => { window.hewnHeld = false; });
  };
  const finger = (t, type, x, y) => heldAt(t, () => send(type, x, y));
  const until = (t, why) => waitUntil(page, `game time ${t.toFixed(2)} s (${why})`,
    (t) => Module.gameTime >= t, t, STEP_MS, 'raf');
  const audioState = () => page.evaluate(() => Module.hewnAudio && Module.hewnAudio.ctx.state);
  const waitAudio = (state) => waitsUntil(page, `sound ${state}`, (s) => Module.hewnAudio.ctx.state === s,
    state, 10000, 50);
  const setHidden = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
      get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const gameTime = () => page.evaluate(() => Module.gameTime);
  const centre = { x: 90, y: 160 };
  const drag = 55;  // CSS pixels: well past the joystick ring, full speed
  const toward = (east, north) => ({ x: centre.x + east * drag, y: centre.y - north * drag });

  // Taps are taken from 2 s on; the tap beside the cards starts the match and is held.
  await finger(3.5, 'touchStart', centre.x, centre.y);
  let p = toward(-1, 0);
  await finger(4.5, 'touchMove', p.x, p.y);  // west, level with the tree
  p = toward(0, 1);
  await finger(5.1, 'touchMove', p.x, p.y);  // north into the trunk: cut, pick up
  p = toward(0.51, -0.86);
  await finger(8.5, 'touchMove', p.x, p.y);  // south-east, home
  await finger(10.2, 'touchEnd');  // standing in the house zone delivers
  check(await waitAudio('running'), 'the first touch, lifted, started the sound');

  // Hidden mid-match: game time and sound stop at once, and frames that come while hidden
  // change nothing. Back, the pause panel holds the game until Resume is tapped.
  let hiddenAt = 0;
  // The page learns a frame's game time at the next animation frame, so the frame stepped
  // before the event is published one real frame after it: read the time after that one.
  await heldAt(11.0, () => setHidden(true));
  await realFrames(2);
  hiddenAt = await gameTime();
  check(await waitAudio('suspended'), 'hiding the page stopped the sound');
  await realFrames(20);
  const hiddenTime = await gameTime();
  check(hiddenTime === hiddenAt, `hidden, the game time stood still (${hiddenAt} to ${hiddenTime})`);
  await setHidden(false);
  await realFrames(20);
  const backTime = await gameTime();
  const pauses = trace.filter((e) => e.ev === 'pause');
  check(backTime === hiddenAt && pauses.length === 1 && pauses[0].on === true,
    `back, the game stays paused for the pause panel (at ${backTime}, ${pauses.length} pause events)`);
  const resume = await uiPoint(page, 'Canvas/PausePanel/Resume');
  await send('touchStart', resume.x, resume.y);
  await realFrames(2);
  await send('touchEnd');
  await until(hiddenAt + 0.3, 'Resume tapped');
  check(trace.some((e) => e.ev === 'pause' && e.on === false), 'tapping Resume let the game go on');

  // A lost GL context: nothing is drawn while it is gone, and the match runs on to its clock
  // undrawn, in frames of 0.1 s (the longest the window loop steps at once). Given back, every
  // GL object is made again and the frames come again: the screenshot shows the end of the match.
  await heldAt(11.6, () => page.evaluate(() => {
    window.hewnLose = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
    window.hewnLose.loseContext();
    window.hewnFrameMs = 100;
  }));
  await realFrames(2);
  const drawnLost = await page.evaluate(() => Module.hewnDrawn);
  const lostAt = await gameTime();
  const deadline = Date.now() + 2 * STEP_MS;
  while (!trace.some((e) => e.ev === 'match' && e.state === 'ended') && Date.now() < deadline)
    await page.waitForTimeout(250);
  await realFrames(10);
  check(await page.evaluate((n) => Module.hewnDrawn === n, drawnLost),
    `nothing was drawn while the context was lost (game time ${lostAt.toFixed(1)} to ${(await gameTime()).toFixed(1)} s)`);
  await page.evaluate(() => window.hewnLose.restoreContext());
  const drawsAgain = await waitsUntil(page, 'frames drawn after the context came back',
    (n) => Module.hewnDrawn > n + 5, drawnLost, 60000, 50);
  check(drawsAgain, 'the context came back and the game draws again');
  // The picture at the phone's full size, a few frames on.
  await page.setViewportSize({ width: 360, height: 640 });
  await realFrames(6);
  mkdirSync(dirname(shotPath), { recursive: true });
  const shot = await page.screenshot({ path: shotPath });
  console.log(`screenshot: ${shotPath}`);
  const colours = await distinctColours(page, shot);
  check(colours > 200, `after the lost context, the screenshot shows the game (${colours} colours)`);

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
  const buzzes = await page.evaluate(() => window.hewnVibrations);
  const pulses = trace.filter((e) => e.ev === 'haptic').length;
  check(buzzes > 0 && buzzes <= pulses, `haptic pulses buzz the phone (${buzzes} of ${pulses})`);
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
  await context.close();
}

// Each part on pages of its own, the first four side by side: one that fails (or waits past
// its bound) is told, its pages closed, and the others still run. The offline part goes last:
// it stops the server.
async function run(what, part) {
  const contexts = [];
  const open = (options) => browser.newContext(options).then((c) => (contexts.push(c), c));
  const began = Date.now();
  try {
    await part(open);
    console.log(`     (${what}: ${((Date.now() - began) / 1000).toFixed(1)} s)`);
  } catch (e) {
    check(false, `${what}: ${e.message.split('\n')[0]}`);
  } finally {
    for (const c of contexts) await c.close().catch(() => {});
  }
}
let code = 1;
try {
  await Promise.all([run('the match by touch', session), run('two tabs', twoTabs),
    run('storage switched off', storageOff), run('failures shown', failures_shown)]);
  await run('offline', offline);
  code = failures.length === 0 ? 0 : 1;
  console.log(`${passed} passed, ${failures.length} failed`);
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
