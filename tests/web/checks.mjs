// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser tests of a site share (web.test.mjs on scripts/build-web's
// site, export.test.mjs on magtool export html's): the results, the
// browser, a page run to its end, and the walks whose every key-read screen
// is compared, pixel for pixel, with the native program's `--png` pictures.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';
import { decodePng } from './png.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

let failures = 0, passes = 0;
export function check(ok, what) {
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
  if (ok) passes += 1; else failures += 1;
}

export function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM, headless: true,
    args: ['--no-sandbox', '--force-color-profile=srgb', '--disable-gpu', '--autoplay-policy=no-user-gesture-required'],
  });
}

export async function finish(browser) {
  await browser.close();
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

export const pageUrl = (site, file, query = {}) =>
  pathToFileURL(join(site, file)).href + '?' + new URLSearchParams(query);

// In the page: the contents menu is on the screen (its current title, white
// on red, in the text screen memory).
export function menuShown() {
  if (!window.Module || !Module._kormalinta_text_screen) return false;
  const base = Module._kormalinta_text_screen();
  const text = Module.HEAPU8.subarray(base, base + 4000);
  for (let i = 0; i < 4000; i += 2) if (text[i + 1] === 0x4F && text[i] > 64 && text[i] < 0x80) return true;
  return false;
}

// The native program's key-read pictures of `keys`, in order.
export function nativeScreens(program, args, keys, dir) {
  rmSync(dir, { recursive: true, force: true });
  spawnSync(program, ['--display=none', ...args, '--keys', keys, '--snapshots', dir, '--png'],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const screens = [];
  for (const name of readdirSync(dir).filter(n => n.endsWith('.json')).sort()) {
    const meta = JSON.parse(readFileSync(join(dir, name), 'utf8'));
    const picture = () => decodePng(readFileSync(join(dir, name.replace('.json', '.png'))));
    // The last one, at the end of the run, is the closing screen's.
    if (meta.exit_code !== undefined) screens.closing = picture();
    else if (meta.event === 'key') screens.push({ key: meta.key, time_ms: meta.time_ms, ...picture() });
  }
  return screens;
}

// Pixels of a page's picture (rgb in base64) unlike a native one's; -1 for
// another size. With the first that differs.
export function pixelsDiffer(a, b) {
  if (!a || !b || a.width !== b.width || a.height !== b.height) return { differ: -1, first: -1 };
  const rgb = Buffer.from(a.rgb, 'base64');
  let differ = 0, first = -1;
  for (let p = 0; p < rgb.length; p += 3) {
    if (rgb[p] !== b.rgb[p] || rgb[p + 1] !== b.rgb[p + 1] || rgb[p + 2] !== b.rgb[p + 2]) {
      if (first < 0) first = p / 3;
      differ += 1;
    }
  }
  return { differ, first };
}

// Every key-read screen; with `sameTime` also at the same program time.
export function compareScreens(what, web, native, sameTime = true) {
  check(web.length === native.length && web.length > 0,
    `${what}: ${web.length} key-read screens, magview/twister ${native.length}`);
  for (let i = 0; i < Math.min(web.length, native.length); ++i) {
    const a = web[i], b = native[i];
    const { differ, first } = pixelsDiffer(a, b);
    check(a.key === b.key && (!sameTime || a.time_ms === b.time_ms) && differ === 0,
      `${what} screen ${i + 1} (${a.key} at ${a.time_ms} ms, native ${b.key} at ${b.time_ms} ms)` +
      (differ ? `: ${differ} pixels differ` + (first >= 0 ? `, the first at x=${first % a.width} y=${Math.floor(first / a.width)}` : '') : ''));
  }
}

// Opens SITE/FILE (from file://) with `query` and waits for `done` (the
// program's end); what it recorded and how it ended.
export async function run(page, site, file, query, done = () => window.kormalinta.ended !== null) {
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(pageUrl(site, file, query));
  await page.waitForFunction(done, null, { timeout: 60000 });
  check(errors.length === 0, `${file}: no script errors` + (errors.length ? ': ' + errors.join('; ') : ''));
  return page.evaluate(() => ({ screens: window.kormalinta.screens, ended: window.kormalinta.ended }));
}

// magview: a walk through the whole issue, on the virtual clock; every
// key-read screen and the closing screen against the native run.
export async function magviewWalk(browser, site, magview, issue, work) {
  const keys = 'down enter pgdn down down esc up enter wait:2000 esc esc';
  const page = await browser.newPage();
  const got = await run(page, site, 'index.html', { autostart: 1, clock: 'virtual', record: 'screens', keys });
  const native = nativeScreens(magview, ['-C', issue], keys, join(work, 'magview'));
  compareScreens('magview', got.screens, native);
  const closing = execFileSync(magview, ['--display=none', '-C', issue, '--keys', keys], { encoding: 'utf8' });
  check(got.ended.code === 0 && got.ended.screen === closing, 'magview: exit 0 and the closing screen of the native run');
  // What stays on the canvas: the closing screen as --png draws it (no cursor).
  const { differ } = pixelsDiffer(await page.evaluate(() => window.kormalinta.picture()), native.closing);
  check(differ === 0, `magview: the picture left on the page is the closing screen's of --png (${differ} pixels differ)`);
  await page.close();
}

// twister: the frame at the key read of each of the three stages.
export async function twisterStages(browser, site, twister, work) {
  const keys = 'wait:1500 space wait:1000 space wait:1000 space';
  const page = await browser.newPage();
  const got = await run(page, site, 'twister.html', { autostart: 1, clock: 'virtual', record: 'screens', keys });
  compareScreens('twister', got.screens, nativeScreens(twister, [], keys, join(work, 'twister')));
  await page.close();
}
