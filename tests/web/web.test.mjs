// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition in headless Chromium against the native programs: every
// key-read screen of magview and twister, pixel for pixel, against
// `--png` pictures of the same key script (checks.mjs); the music sample for
// sample; the phone viewport; taps on the menu; an issue with a missing
// article.
// node web.test.mjs SITE MAGVIEW TWISTER ISSUE WORK
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, readFileSync, readdirSync, rmSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { fullScreen, keyBeforeReady, keyboardWalk, pictureAndSound, quietPages, sharpScaling } from './user.mjs';
import { check, finish, launch, magviewWalk, menuShown, run as runPage, twisterStages } from './checks.mjs';
import { runDataSets } from './datasets.mjs';

const [site, magview, twister, issue, work] = process.argv.slice(2);
const here = new URL('.', import.meta.url).pathname;
const browser = await launch();
const run = (page, file, query, done) => runPage(page, site, file, query, done);

await magviewWalk(browser, site, magview, issue, work);
await keyboardWalk(browser, site, magview, issue, work);
await fullScreen(browser, site);
await pictureAndSound(browser, site);
await sharpScaling(browser, site);
await quietPages(browser, site);
await keyBeforeReady(browser, site);

// The music: the samples the page's player rendered over the first 20 s of
// program time, against magview --audio: the page's default against the
// native default (Nuked, the same code in both), and the portable emulator
// that the page also has.
for (const opl of [undefined, 'portable']) {
  const keys = 'wait:20000 esc';
  const wav = join(work, 'music.wav');
  const choice = opl ? ['--opl=' + opl] : [];
  execFileSync(magview, ['--display=none', '-C', issue, '--keys', keys, ...choice, '--audio', wav], { stdio: 'ignore' });
  const native = readFileSync(wav);
  const page = await browser.newPage();
  await run(page, 'index.html', { autostart: 1, clock: 'virtual', 'record-audio': 20000, keys, ...(opl ? { opl } : {}) });
  const samples = await page.evaluate(() => Array.from(window.kormalinta.samples()));
  const expected = 20 * 49716;
  let differ = 0, first = -1, loud = 0;
  for (let i = 0; i < samples.length; ++i) {
    const n = native.readInt16LE(44 + 2 * i);
    if (samples[i] !== n) { if (first < 0) first = i; differ += 1; }
    if (Math.abs(n) > 1000) loud += 1;
  }
  check(samples.length === expected && differ === 0 && loud > 49716,
    `music (${opl ?? 'default'} emulator): ${samples.length} samples (of ${expected}), ${differ} differ from magview --audio` +
    (first >= 0 ? `, the first at sample ${first}` : ''));
  await page.close();
}

await twisterStages(browser, site, twister, work);

// A phone: the whole screen in the width, 4:3; a tap on a menu title opens it.
{
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
  const page = await context.newPage();
  await page.goto(pathToFileURL(join(site, 'index.html')).href + '?' + new URLSearchParams({ autostart: 1, clock: 'virtual', record: 'screens', keys: 'wait:9000' }));
  await page.waitForFunction(() => window.kormalinta.frames > 0 && performance.now() > 0);
  const box = await page.locator('#screen').boundingBox();
  const esc = await page.locator('#esc').boundingBox();
  check(box.x >= 0 && box.y >= 0 && Math.abs(box.x + box.width - 390) < 1 && box.y + box.height <= 844 &&
    Math.abs(box.width * 3 / 4 - box.height) < 1 && esc && esc.y + esc.height <= 844,
    `phone: the screen ${box.width}x${box.height} at ${box.x},${box.y} fits 390x844 in 4:3, Esc visible`);
  // The menu shows once the script's wait is over (its current title white
  // on red); the third title is on row 13.
  await page.waitForFunction(menuShown, null, { timeout: 30000 });
  await page.waitForTimeout(300);
  await page.touchscreen.tap(box.x + box.width * 27 / 80, box.y + box.height * 12.5 / 25);
  await page.waitForFunction(() => window.kormalinta.screens.length >= 3, null, { timeout: 30000 });
  const keys = await page.evaluate(() => window.kormalinta.screens.map(s => s.key));
  check(keys.join(' ') === 'down down enter', `phone: a tap on the third title types ${keys.join(' ')}`);
  // In the article: a swipe to the left turns to the next page, a tap on the
  // left half goes back, the Esc button leaves.
  const swipe = async (fromX, toX) => {
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + fromX, y);
    await page.mouse.down();
    await page.mouse.move(box.x + toX, y, { steps: 4 });
    await page.mouse.up();
  };
  await swipe(300, 100);
  await page.waitForFunction(() => window.kormalinta.screens.length >= 4, null, { timeout: 30000 });
  await page.touchscreen.tap(box.x + 40, box.y + box.height / 2);
  await page.waitForFunction(() => window.kormalinta.screens.length >= 5, null, { timeout: 30000 });
  await page.locator('#esc').tap();
  await page.waitForFunction(() => window.kormalinta.screens.length >= 6, null, { timeout: 30000 });
  const more = await page.evaluate(() => window.kormalinta.screens.slice(3).map(s => s.key).join(' '));
  check(more === 'right up esc', `phone: a swipe to the left, a tap on the left half and the Esc button type ${more}`);
  await context.close();
}

// A folder chosen by the user (folder.html): the reader runs on it.
{
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(site, 'folder.html')).href + '?' + new URLSearchParams({ clock: 'virtual', record: 'screens', keys: 'down enter esc esc' }));
  await page.waitForFunction(() => window.kormalinta.ready === true);
  await page.setInputFiles('#folder', issue);
  await page.waitForFunction(() => window.kormalinta.ended !== null, null, { timeout: 30000 });
  const got = await page.evaluate(() => ({ ended: window.kormalinta.ended, keys: window.kormalinta.screens.map(s => s.key).join(' ') }));
  check(got.ended.code === 0 && got.keys === 'down enter esc esc', `folder.html: the chosen folder read to the end (${got.keys}, exit ${got.ended.code})`);
  await page.close();
}

// Ctrl-Break from the keyboard, on the page's own clock after a key press
// started the program: exit 255, the screen stays.
{
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(site, 'index.html')).href);
  await page.waitForFunction(() => window.kormalinta.ready === true);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.kormalinta.frames > 2, null, { timeout: 30000 });
  await page.keyboard.press('Control+Pause');
  await page.waitForFunction(() => window.kormalinta.ended !== null, null, { timeout: 30000 });
  const code = await page.evaluate(() => window.kormalinta.ended.code);
  const restart = await page.locator('#restart').isVisible();
  check(code === 255 && restart, `Ctrl-Break: exit ${code}, Start again offered`);
  const frames = await page.evaluate(() => window.kormalinta.frames);
  await page.locator('#restart').dispatchEvent('click');
  await page.waitForFunction(n => window.kormalinta.frames > n + 2 && window.kormalinta.ended === null, frames, { timeout: 30000 });
  await page.keyboard.press('Control+Pause');
  await page.waitForFunction(() => window.kormalinta.ended !== null, null, { timeout: 30000 });
  check(await page.evaluate(() => window.kormalinta.ended.code) === 255, 'Start again: the program runs again from its start');
  await page.close();
}

// An issue whose first article is missing: the run-time error and the line
// for a person, as magview prints them, on the page.
{
  const broken = join(work, 'broken'), brokenSite = join(work, 'broken-site');
  cpSync(issue, broken, { recursive: true });
  // The file of the first entry under [articulos] ("Title <FILE").
  const ini = readFileSync(join(broken, 'res2', 'kormalin.ini'), 'latin1').split(/\r?\n/);
  const first = ini[ini.findIndex(l => l.trim().toLowerCase() === '[articulos]') + 1].split('<')[1].trim();
  const article = readdirSync(join(broken, 'res2')).find(n => n.toUpperCase() === first.toUpperCase());
  rmSync(join(broken, 'res2', article));
  mkdirSync(brokenSite, { recursive: true });
  cpSync(site, brokenSite, { recursive: true });
  execFileSync('node', [join(here, '../../host/web/page/pack-issue.mjs'), broken, join(brokenSite, 'issue-data.js')]);
  const keys = 'wait:9000 enter';
  const native = spawnSync(magview, ['--display=none', '-C', broken, '--keys', keys], { encoding: 'utf8' });
  // The line for a person names the folder the page's files are in.
  const lines = native.stderr.trim().split('\n').map(l => l.split(broken).join('/issue'));
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(brokenSite, 'index.html')).href + '?' + new URLSearchParams({ autostart: 1, clock: 'virtual', keys }));
  await page.waitForFunction(() => window.kormalinta.ended !== null, null, { timeout: 30000 });
  const ended = await page.evaluate(() => window.kormalinta.ended);
  const shown = await page.locator('#status').innerText();
  check(native.status === ended.code && ended.code !== 0 && lines.length === 2 &&
    ended.report === lines[0] && ended.detail === lines[1] && shown.includes(lines[0]) && shown.includes(lines[1]),
    `missing article: exit ${ended.code} (native ${native.status}), the page shows "${ended.report}" and "${ended.detail}"`);
  await page.close();
}

await runDataSets(browser, site, magview, issue, work);

await finish(browser);
