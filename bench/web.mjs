// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of bench/web: node web.mjs SITE NATIVE_BUILD ISSUE
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(join(process.env.NODE_PATH, 'x'));
const { chromium } = require('playwright-core');
const [site, native, issue] = process.argv.slice(2);
const magview = join(native, 'apps', 'magview');
const magtool = join(native, 'tools', 'magtool', 'magtool');

function figure(name, value, unit, goal, met) {
  let line = `${name}: ${value} ${unit}`.trimEnd();
  if (goal !== undefined) line += `  [goal ${goal}: ${met ? 'met' : 'not met'}]`;
  console.log(line);
}

// Bytes of every file under `dir` (the pages of one program: all of it but
// the other program's), raw and each file gzipped at level 9.
function bytes(dir, skip = () => false) {
  let raw = 0, gz = 0;
  const walk = d => {
    for (const name of readdirSync(d)) {
      const path = join(d, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (!skip(name)) {
        const data = readFileSync(path);
        raw += data.length;
        gz += gzipSync(data, { level: 9 }).length;
      }
    }
  };
  walk(dir);
  return { raw, gz };
}
const kb = n => (n / 1024).toFixed(0);

// Site bytes: the reader's page with the issue (index.html and what it
// loads), the whole site, and magtool export html's site of the same issue,
// against the recording export that it replaced (measured on 2026-12-25 with
// that export's defaults, 120 s of music: it exists no more to measure).
const recording = { raw: 12382859, gz: 10986440 };
const reader = bytes(site, n => ['twister.html', 'folder.html', 'folder.js'].includes(n));
const whole = bytes(site);
figure('web site, magview page + issue (raw)', kb(reader.raw), 'KiB', 'under 1 MB', reader.raw < 1e6);
figure('web site, magview page + issue (gzip)', kb(reader.gz), 'KiB');
figure('web site, everything with twister (raw / gzip)', `${kb(whole.raw)} / ${kb(whole.gz)}`, 'KiB');
try {
  const work = mkdtempSync(join(tmpdir(), 'web-bench-'));
  execFileSync(magtool, ['export', 'html', issue, join(work, 'export')], { stdio: 'ignore' });
  const exported = bytes(join(work, 'export'));
  const page = bytes(join(work, 'export'), n => n === 'twister.html');
  figure('magtool export html, the whole site (raw / gzip)', `${kb(exported.raw)} / ${kb(exported.gz)}`, 'KiB',
    'under 1 MB', exported.raw < 1e6);
  figure('magtool export html, index.html and what it loads (raw / gzip)', `${kb(page.raw)} / ${kb(page.gz)}`, 'KiB');
  figure('the recording export it replaced (raw / gzip, measured 2026-12-25)', `${kb(recording.raw)} / ${kb(recording.gz)}`, 'KiB');
  figure('magtool export html against the recording export (raw / gzip)',
    `${(recording.raw / exported.raw).toFixed(1)} / ${(recording.gz / exported.gz).toFixed(1)}`, 'x smaller');
  rmSync(work, { recursive: true, force: true });
} catch (e) {
  console.log('magtool export html: not measured (' + e.message.split('\n')[0] + ')');
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required'],
});
const url = (file, query) => pathToFileURL(join(site, file)).href + '?' + new URLSearchParams(query);

// Navigation to the first screen: the page's own clock starts at navigation.
{
  const times = [], ready = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(url('index.html', { autostart: 1 }));
    await page.waitForFunction(() => window.kormalinta.firstFrameMs !== null);
    times.push(await page.evaluate(() => window.kormalinta.firstFrameMs));
    await page.close();
    const prompt = await browser.newPage();
    await prompt.goto(url('index.html', {}));
    await prompt.waitForFunction(() => window.kormalinta.ready === true);
    ready.push(await prompt.evaluate(() => performance.now()));
    await prompt.close();
  }
  times.sort((a, b) => a - b);
  ready.sort((a, b) => a - b);
  figure('navigation to the first screen (median of 5, file://)', times[2].toFixed(0), 'ms', 'under 300 ms', times[2] < 300);
  figure('navigation to the click-to-start screen (median of 5)', ready[2].toFixed(0), 'ms');
}

// The first screen after the click that starts the program (with the
// sound: the audio context and its worklet open first, and the first frame
// waits for the audio path's latency), and how far apart program time 0
// leaves the page in the picture and in the sound (the audio context's
// output timestamps), 5 runs each.
{
  const first = [], offsets = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(url('index.html', {}));
    await page.waitForFunction(() => window.kormalinta.ready === true);
    await page.evaluate(() => document.getElementById('stage').addEventListener('pointerdown', e => { window.clickedAt = e.timeStamp; }, true));
    await page.click('#stage');
    await page.waitForFunction(() => window.kormalinta.sync && window.kormalinta.sync.offsetMs !== null, null, { timeout: 10000 });
    const got = await page.evaluate(() => ({ first: window.kormalinta.firstFrameMs - window.clickedAt, offset: window.kormalinta.sync.offsetMs }));
    first.push(got.first);
    offsets.push(got.offset);
    await page.close();
  }
  first.sort((a, b) => a - b);
  const worst = Math.max(...offsets.map(Math.abs));
  figure('first screen after the click (median of 5, with sound)', first[2].toFixed(0), 'ms');
  figure('picture to sound, page (5 runs: sample 0 after the first frame)', offsets.map(o => o.toFixed(1)).join(' '), 'ms',
    'within 20 ms', worst <= 20);
  figure('picture to sound, window host', 'not measured', '(SDL2 gives no output timestamp)');
}

// CPU of the page in the menu over 10 s, from the browser's own task
// accounting: the music playing, muted from the start, muted by the Mute
// button after the intro, and a blank page for comparison.
const metric = async cdp => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map(m => [m.name, m.value]));
const blank = await (async () => {
  const page = await browser.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto('data:text/html,<title>blank</title>');
  await page.waitForTimeout(1000);
  const before = await metric(cdp);
  await page.waitForTimeout(10000);
  const after = await metric(cdp);
  await page.close();
  return (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp) * 100;
})();
figure('blank page CPU over 10 s', blank.toFixed(2), '% of a core');
for (const [what, query] of [['music playing', {}], ['muted from the start', { mute: 1 }], ['after Mute', {}]]) {
  const page = await browser.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto(url('index.html', { autostart: 1, ...query }));
  await page.waitForTimeout(9500);  // the intro is over: the menu waits for a key
  if (what === 'after Mute') {
    await page.click('#mute');
    await page.waitForTimeout(500);
  }
  // The frames are read outside the 10 s: a command run in the page is
  // task time of the page (it was most of the 0.03 % once measured here).
  const frames = await page.evaluate(() => window.kormalinta.frames);
  const before = await metric(cdp);
  await page.waitForTimeout(10000);
  const after = await metric(cdp);
  const framesAfter = await page.evaluate(() => window.kormalinta.frames);
  const share = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp) * 100;
  const muted = what !== 'music playing';
  figure(`page CPU in the menu over 10 s, ${what}`, share.toFixed(2), '% of a core',
    muted ? 'as a blank page' : undefined, share <= blank + 0.02);
  figure(`frames drawn in the menu over 10 s, ${what}`, framesAfter - frames, 'frames');
  await page.close();
}

// Main-thread time per frame drawn: a frame of the program (as it hands
// them over) in each of 120 animation frames, the page's task time over them
// less that of the same loop drawing nothing, and the JavaScript of the
// draw alone; at device scales 1 and 1.9, with what the page chose to draw
// with here (WebGL only on a GPU) and with WebGL forced.
for (const canvasKind of [undefined, 'webgl']) {
  for (const [file, w, h, scale] of [['index.html', 720, 400, 1], ['index.html', 720, 400, 1.9], ['twister.html', 320, 200, 1.9]]) {
    const context = await browser.newContext({ viewport: { width: 1010, height: 800 }, deviceScaleFactor: scale });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await page.goto(url(file, canvasKind ? { canvas: canvasKind } : {}));
    await page.waitForFunction(() => window.kormalinta.ready === true);
    const loop = draw => page.evaluate(([w, h, draw]) => new Promise(resolve => {
      const n = w * h * 4;
      const p = Module._malloc(n * 2);
      for (let i = 0; i < n * 2; ++i) Module.HEAPU8[p + i] = (i * 2654435761 >>> 24) & 0xff;
      let f = 0, js = 0;
      const step = () => {
        if (draw) {
          const t0 = performance.now();
          Module.page.showFrame(p + (f % 2) * n, w, h);
          js += performance.now() - t0;
        }
        if (++f < 120) requestAnimationFrame(step);
        else { Module._free(p); resolve(js / 120); }
      };
      requestAnimationFrame(step);
    }), [w, h, draw]);
    const timed = async draw => {
      const before = await metric(cdp);
      const js = await loop(draw);
      const after = await metric(cdp);
      return { task: (after.TaskDuration - before.TaskDuration) * 1000 / 120, js };
    };
    await timed(true);
    const idle = await timed(false), drawn = await timed(true);
    const drawer = await page.evaluate(() => window.kormalinta.drawer);
    figure(`main thread per ${w}x${h} frame at ${scale}x, sharp (${drawer})`,
      `${(drawn.task - idle.task).toFixed(1)} (its JavaScript ${drawn.js.toFixed(1)})`, 'ms');
    await context.close();
  }
}

// The player's x real time: the whole run of `wait:60000 esc` (the menu
// waits until 60 s of program time, then the ending) on the virtual clock in
// WebAssembly, and natively with --audio, with each emulator of the page.
// The run's program time is the length of the native WAV (one sample per
// 1/49716 s from program time 0 to the end).
{
  const keys = 'wait:60000 esc';
  for (const opl of ['nuked', 'portable']) {
    const work = mkdtempSync(join(tmpdir(), 'web-bench-'));
    const wav = join(work, 'a.wav');
    const t0 = process.hrtime.bigint();
    execFileSync(magview, ['--display=none', '-C', issue, '--keys', keys, '--opl=' + opl, '--audio', wav], { stdio: 'ignore' });
    const s = Number(process.hrtime.bigint() - t0) / 1e9;
    const program = (statSync(wav).size - 44) / 2 / 49716;
    rmSync(work, { recursive: true, force: true });
    const page = await browser.newPage();
    await page.goto(url('index.html', { clock: 'virtual', keys, opl }));
    await page.waitForFunction(() => window.kormalinta.ready === true);
    const wall = await page.evaluate(() => new Promise(resolve => {
      const t0 = performance.now();
      window.kormalinta.start();
      const poll = () => window.kormalinta.ended ? resolve(performance.now() - t0) : setTimeout(poll, 5);
      poll();
    }));
    await page.close();
    const speed = program / (wall / 1000);
    figure(`player in WebAssembly (${opl} OPL2, virtual clock, ${program.toFixed(1)} s)`, speed.toFixed(1), 'x real time',
      opl === 'nuked' ? 'at least 20x' : 'at least 10x', speed >= (opl === 'nuked' ? 20 : 10));
    figure(`player natively (${opl} OPL2, --audio)`, (program / s).toFixed(1), 'x real time');
  }
}
await browser.close();
