// The web build under Node plays the first session's input file (press, drag to the tree, cut,
// carry home, release) headless, as the desktop build does, and the two traces are compared:
// the web run must write the trace to the host's file, score the delivered logs, and give the
// player the same score events as the desktop; other lines that differ are counted and the first
// is printed.
//   node web/test/node.mjs BUILD_DIR DESKTOP_HEWN
import { execFileSync } from 'node:child_process';
import { readFileSync, mkdtempSync, existsSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';

const dir = resolve(process.argv[2] || 'build-web');
const desktop = process.argv[3] ? resolve(process.argv[3]) : '';
const input = join(dirname(fileURLToPath(import.meta.url)), 'first-session.jsonl');
const scratch = mkdtempSync(join(tmpdir(), 'hewn-web-node-'));
const args = (trace, prefs) => ['--headless', '--level', '0', '--seed', '1', '--seconds', '14',
  '--input', input, '--trace', trace, '--prefs', prefs];

const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
};
// "-0.000" and "0.000" are the same position; the sign of a zero is rounding, not play.
const lines = (file) => readFileSync(file, 'utf8').split('\n').filter(Boolean)
  .map((l) => l.replace(/-(0\.0+)(?![0-9])/g, '$1'));
const scores = (ls) => ls.filter((l) => l.includes('"ev":"score"'));
const players = (ls) => scores(ls).filter((l) => l.includes('"row":0'));

const webTrace = join(scratch, 'web.jsonl');
execFileSync('node', ['--no-experimental-fetch', join(dir, 'hewn.js'),
  ...args(webTrace, join(scratch, 'web-prefs.json'))], { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
check(existsSync(webTrace), 'the web run wrote its trace to the host file it was given');
const web = existsSync(webTrace) ? lines(webTrace) : [];
const player = players(web).map((l) => JSON.parse(l).points);
check(player.length > 0 && player[player.length - 1] >= 5,
  `the input file's delivery scored on the web: ${player[player.length - 1] || 0} points`);

if (desktop && existsSync(desktop)) {
  const deskTrace = join(scratch, 'desktop.jsonl');
  execFileSync(desktop, args(deskTrace, join(scratch, 'desktop-prefs.json')),
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const desk = lines(deskTrace);
  // The player's own play is the same; rivals may path apart where the two navigation
  // libraries differ (docs/web.md).
  check(players(web).join('\n') === players(desk).join('\n'),
    `the player's score events match the desktop's (${players(desk).length} of them)`);
  let differ = 0, first = -1;
  for (let i = 0; i < Math.max(web.length, desk.length); ++i) {
    if (web[i] === desk[i]) continue;
    ++differ;
    if (first < 0) first = i;
  }
  console.log(`trace: ${desk.length} lines on the desktop, ${web.length} on the web, ${differ} differ`);
  if (first >= 0) {
    console.log(`  first at line ${first + 1}:\n  desktop ${(desk[first] || '').slice(0, 200)}\n` +
      `  web     ${(web[first] || '').slice(0, 200)}`);
  }
} else {
  console.log('no desktop build given: the traces are not compared');
}
console.log(failures.length === 0 ? 'node run passed' : `node run: ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
