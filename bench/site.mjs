// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of bench/site: node site.mjs MAGTOOL EXAMPLES
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(join(process.env.NODE_PATH, 'x'));
const { chromium } = require('playwright-core');
const [magtool, examples] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'site-bench-'));

function figure(name, value, unit, goal, met) {
  let line = `${name}: ${value} ${unit}`.trimEnd();
  if (goal !== undefined) line += `  [goal ${goal}: ${met ? 'met' : 'not met'}]`;
  console.log(line);
}
const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = n => (n / 1024).toFixed(0);

// Bytes of the files under `dir` (or of the one file), raw and each gzipped at level 9.
function bytes(path) {
  let raw = 0, gz = 0;
  const walk = p => {
    if (statSync(p).isDirectory()) { for (const name of readdirSync(p)) walk(join(p, name)); return; }
    const data = readFileSync(p);
    raw += data.length;
    gz += gzipSync(data, { level: 9 }).length;
  };
  walk(path);
  return { raw, gz };
}

// `n` issues, copies of the two samples in turn, as issue01..issueNN.
function run(n) {
  const dir = join(work, `run${n}`);
  for (let i = 1; i <= n; ++i) {
    cpSync(join(examples, `issue${(i - 1) % 2 + 1}`, 'res2'), join(dir, `issue${String(i).padStart(2, '0')}`, 'res2'), { recursive: true });
  }
  const site = join(work, `site${n}`);
  execFileSync(magtool, ['export', 'site', dir, site], { stdio: 'ignore' });
  return site;
}

const two = join(work, 'site-two');
execFileSync(magtool, ['export', 'site', join(examples, 'issue1'), join(examples, 'issue2'), two], { stdio: 'ignore' });
const twoBytes = bytes(two);
figure('export site, the two sample issues (raw / gzip)', `${kb(twoBytes.raw)} / ${kb(twoBytes.gz)}`, 'KiB');
{
  // What the third issue adds to the site, against its own res2/ (each file
  // gzipped): its data (issue-data.js), its page with its text, its cover,
  // its lines in the search index and on the shelf; the shared files (the
  // reader and the page scripts) stay as they are.
  const site2 = run(2), site3 = run(3);
  const added = bytes(site3).gz - bytes(site2).gz;
  const grown = file => bytes(join(site3, file)).gz - bytes(join(site2, file)).gz;
  const data = bytes(join(site3, 'issue03', 'issue-data.js')).gz;
  const page = bytes(join(site3, 'issue03', 'index.html')).gz;
  const cover = bytes(join(site3, 'covers', 'issue03.png')).gz;
  const res2 = bytes(join(examples, 'issue1', 'res2')).gz;
  const shared = ['magview.js', 'kormalinta.js', 'kormalinta.css', 'site.css', 'search.js', 'address.js']
    .every(f => bytes(join(site3, f)).raw === bytes(join(site2, f)).raw);
  figure('export site, one more issue (a copy of issue 1, gzip)', kb(added), 'KiB',
    'its own data and text only', shared && added === data + page + cover + grown('search-index.js') + grown('index.html'));
  figure('  its data / page and text / cover / search lines / shelf entry (gzip)',
    `${kb(data)} / ${kb(page)} / ${kb(cover)} / ${kb(grown('search-index.js'))} / ${(grown('index.html') / 1024).toFixed(1)}`, 'KiB');
  figure('  its res2/ itself, each file gzipped', kb(res2), 'KiB');
}
const fifty = run(50);
const fiftyBytes = bytes(fifty);
figure('export site, 50 issues (raw / gzip)', `${kb(fiftyBytes.raw)} / ${kb(fiftyBytes.gz)}`, 'KiB');
figure('  its search index (raw / gzip)', `${kb(bytes(join(fifty, 'search-index.js')).raw)} / ${kb(bytes(join(fifty, 'search-index.js')).gz)}`, 'KiB');

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required'],
});
const url = (site, file, hash = '', query = {}) =>
  pathToFileURL(join(site, file)).href + '?' + new URLSearchParams(query) + hash;

// The shelf's first paint (the browser's first-contentful-paint), 50 issues.
{
  const paints = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(url(fifty, 'index.html'));
    paints.push(await page.evaluate(() => new Promise(resolve => {
      const seen = () => performance.getEntriesByName('first-contentful-paint')[0];
      const poll = () => seen() ? resolve(seen().startTime) : setTimeout(poll, 5);
      poll();
    })));
    await page.close();
  }
  figure('shelf first paint, 50 issues (median of 5, file://)', median(paints).toFixed(0), 'ms');
}

// Search over 50 issues: keystroke (the input event's time) to the results
// in the page, for the last letter of each word typed; the index loaded
// when the box took the focus, as for a person.
{
  const page = await browser.newPage();
  await page.goto(url(fifty, 'index.html'));
  await page.focus('#search');
  await page.waitForFunction(() => window.kormalintaSearch.loaded);
  const times = [];
  for (const word of ['paleta', 'camion', 'memoria', 'tracker', 'la', 'modo x', 'plasma']) {
    await page.fill('#search', '');
    await page.keyboard.type(word);
    await page.waitForFunction(w => window.kormalintaSearch.last && window.kormalintaSearch.last.query === w, word);
    const last = await page.evaluate(() => window.kormalintaSearch.last);
    times.push(last.ms);
    figure(`  search "${word}" over 50 issues`, `${last.ms.toFixed(1)} ms, ${last.hits}`, 'lines');
  }
  figure('search over 50 issues, keystroke to results (median of 7 words)', median(times).toFixed(1), 'ms',
    'under 50 ms', median(times) < 50);
  figure('search over 50 issues, the slowest word', Math.max(...times).toFixed(1), 'ms');
  await page.close();
}

// A deep link (issue 2, article 4 page 2) to the first frame of its page:
// navigation start to the first frame the page draws (the walk there draws
// none), started without the click a person gives.
{
  const times = [], where = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(url(two, 'issue2/index.html', '#4/2', { autostart: 1 }));
    await page.waitForFunction(() => window.kormalinta.firstFrameMs !== null, null, { timeout: 30000 });
    times.push(await page.evaluate(() => window.kormalinta.firstFrameMs));
    await page.waitForTimeout(200);
    where.push(await page.evaluate(() => window.kormalinta.address));
    await page.close();
  }
  const there = where.every(w => w === '4/2');
  figure('deep link to the first frame of its page (median of 5, file://)', median(times).toFixed(0), 'ms',
    'under 300 ms, on the page', median(times) < 300 && there);
  if (!there) figure('  the page reached', where.join(' '), '');
}

await browser.close();
rmSync(work, { recursive: true, force: true });
