// SPDX-License-Identifier: GPL-3.0-or-later
// The page as a user meets it: real key presses, clicks and taps (not only
// ?keys=), full screen, Esc, Start again, picture and sound in time on the
// real clock, sharp scaling at scales that are not whole, and a page that
// warns of nothing and asks for nothing missing.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { check, compareScreens, menuShown, nativeScreens, pageUrl } from './checks.mjs';

const isFullScreen = page => page.evaluate(() => document.fullscreenElement !== null);
const screensRead = page => page.evaluate(() => window.kormalinta.screens.length);

// A walk by real key presses, on the virtual clock: each key changes the
// screen as natively, and none switches full screen.
export async function keyboardWalk(browser, site, magview, issue, work) {
  const walk = [['ArrowDown', 'down'], ['Enter', 'enter'], ['PageDown', 'pgdn'], ['ArrowDown', 'down'],
    ['Escape', 'esc'], ['ArrowUp', 'up'], ['Enter', 'enter'], ['Escape', 'esc'], ['Escape', 'esc']];
  const page = await browser.newPage();
  await page.goto(pageUrl(site, 'index.html', { clock: 'virtual', record: 'screens' }));
  await page.waitForFunction(() => window.kormalinta.ready === true);
  await page.evaluate(() => {
    window.fullScreenChanges = 0;
    document.addEventListener('fullscreenchange', () => { window.fullScreenChanges += 1; });
  });
  await page.keyboard.press('Space');  // the first screen: a key starts the program
  await page.waitForFunction(menuShown, null, { timeout: 30000 });
  let fullScreen = false;
  for (const [key] of walk) {
    const before = await screensRead(page);
    await page.keyboard.press(key);
    await page.waitForFunction(n => window.kormalinta.screens.length > n || window.kormalinta.ended !== null,
      before, { timeout: 30000 });
    if (await isFullScreen(page)) fullScreen = true;
  }
  await page.waitForFunction(() => window.kormalinta.ended !== null, null, { timeout: 30000 });
  const got = await page.evaluate(() => ({ screens: window.kormalinta.screens, ended: window.kormalinta.ended, changes: window.fullScreenChanges }));
  // The moments differ (a person presses later than a script types).
  compareScreens('magview by real keys', got.screens,
    nativeScreens(magview, ['-C', issue], walk.map(k => k[1]).join(' '), join(work, 'keyboard')), false);
  check(!fullScreen && got.changes === 0 && got.ended.code === 0,
    `real keys: the page never entered full screen (${got.changes} changes), exit ${got.ended.code}`);
  await page.close();
}

// Full screen by the button and by Alt+Enter; Esc in full screen reaches
// the magazine; Start again is clickable in full screen.
export async function fullScreen(browser, site) {
  const page = await browser.newPage();
  await page.goto(pageUrl(site, 'index.html', { clock: 'virtual', record: 'screens' }));
  await page.waitForFunction(() => window.kormalinta.ready === true);
  await page.click('#stage');  // the first screen: a click starts the program
  await page.waitForFunction(menuShown, null, { timeout: 30000 });
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  const element = await page.evaluate(() => document.fullscreenElement.id);
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  check(element === 'player', `full screen: by its button and Alt+Enter, on the ${element} (screen and buttons)`);
  // Down then Esc: Esc leaves the menu, the magazine's end.
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => window.kormalinta.screens.length >= 1, null, { timeout: 30000 });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.kormalinta.ended !== null, null, { timeout: 30000 });
  const keys = await page.evaluate(() => window.kormalinta.screens.map(s => s.key).join(' '));
  const still = await isFullScreen(page);
  check(keys === 'down esc' && still, `full screen: Down and Esc reach the magazine (${keys}), still in full screen: ${still}`);
  // A real click, where the button is on the screen (the click fails if
  // anything covers it).
  await page.click('#restart', { timeout: 5000 });
  await page.waitForFunction(() => window.kormalinta.ended === null && window.kormalinta.frames > 0, null, { timeout: 30000 });
  check(await isFullScreen(page), 'full screen: Start again clicked, the program runs again');
  await page.close();
}

// On the real clock, five runs: program time 0 leaves the page in the
// picture (the frame the browser paints) and in the sound (the sample's
// output time, from the audio context's output timestamps) within 20 ms.
export async function pictureAndSound(browser, site) {
  const offsets = [];
  let latency = 0;
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(pageUrl(site, 'index.html', {}));
    await page.waitForFunction(() => window.kormalinta.ready === true);
    await page.click('#stage');
    await page.waitForFunction(() => window.kormalinta.sync && window.kormalinta.sync.offsetMs !== null, null, { timeout: 10000 });
    const sync = await page.evaluate(() => window.kormalinta.sync);
    offsets.push(sync.offsetMs);
    latency = (sync.outputLatency + sync.baseLatency) * 1000;
    await page.close();
  }
  check(offsets.every(o => Number.isFinite(o) && Math.abs(o) <= 20),
    `picture and sound: sample 0 leaves ${offsets.map(o => o.toFixed(1)).join(', ')} ms after the first frame ` +
    `(within 20 ms; the audio path's latency ${latency.toFixed(0)} ms)`);
}

// At device scales 1.9 and 1.33 every picture column (row) covers the same
// number of device pixels within 0.02, the blended ones counted by their
// share, as WebGL draws it and as the 2D canvas does where there is none;
// the nearest pixel makes some a pixel wider than others.
export async function sharpScaling(browser, site) {
  for (const scale of [1.9, 1.33]) {
    const context = await browser.newContext({ viewport: { width: 1010, height: 800 }, deviceScaleFactor: scale });
    for (const [scaling, drawer] of [['sharp', 'webgl'], ['sharp', '2d'], ['nearest', 'webgl']]) {
      const page = await context.newPage();
      await page.goto(pageUrl(site, 'twister.html', { scaling, canvas: drawer }));
      await page.waitForFunction(() => window.kormalinta.ready === true);
      const got = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const box = canvas.getBoundingClientRect();
        const sizes = (width, height, columns, period) => {
          const rgb = new Uint8Array(width * height * 3);
          for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) if ((columns ? x : y) % period === 0) rgb.fill(255, (y * width + x) * 3, (y * width + x) * 3 + 3);
          }
          window.kormalinta.showPicture(width, height, rgb);
          const along = columns ? canvas.width : canvas.height, lines = columns ? width : height;
          // What the canvas shows, whatever draws it.
          const copy = document.createElement('canvas');
          copy.width = canvas.width;
          copy.height = canvas.height;
          const copyContext = copy.getContext('2d');
          copyContext.drawImage(canvas, 0, 0);
          const data = copyContext.getImageData(0, 0, columns ? along : 1, columns ? 1 : along).data;
          const out = [];
          for (let p = 0; p < lines; p += period) {
            let sum = 0;
            for (let o = Math.floor((p - 1) * along / lines); o <= Math.floor((p + 2) * along / lines); ++o) {
              if (o >= 0 && o < along) sum += data[o * 4 + 1] / 255;
            }
            out.push(sum);
          }
          return { want: along / lines, sizes: out };
        };
        return {
          drawer: window.kormalinta.drawer, device: [canvas.width, canvas.height], css: [box.width * devicePixelRatio, box.height * devicePixelRatio],
          columns: sizes(720, 400, true, 3), rows: sizes(720, 400, false, 3), graphics: sizes(320, 200, true, 3),
        };
      });
      const whole = Math.abs(got.device[0] - got.css[0]) <= 1 && Math.abs(got.device[1] - got.css[1]) <= 1;
      check(got.drawer === drawer, `${scaling} at ${scale}x: drawn by ${got.drawer} (${drawer} asked for)`);
      for (const what of ['columns', 'rows', 'graphics']) {
        const { want, sizes } = got[what];
        const worst = Math.max(...sizes.map(s => Math.abs(s - want)));
        const spread = Math.max(...sizes) - Math.min(...sizes);
        if (scaling === 'sharp') {
          check(whole && worst <= 0.02, `sharp (${drawer}) at ${scale}x, ${what}: each ${want.toFixed(3)} device pixels within ${worst.toFixed(3)} ` +
            `(canvas ${got.device.join('x')} device pixels, its box ${got.css.map(v => v.toFixed(1)).join('x')})`);
        } else {
          check(Math.abs(spread - 1) < 0.01, `nearest at ${scale}x, ${what}: some a device pixel wider than others (${spread.toFixed(2)})`);
        }
      }
      await page.close();
    }
    await context.close();
  }
}

// The site over http on a port of its own: { base, close }.
async function serve(site) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    try {
      const body = readFileSync(join(site, path));
      res.writeHead(200, { 'content-type': types[extname(path)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  return { base: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// A key pressed while the program still loads (its script held back a
// second) starts it once loaded, on both pages: a person does not wait for
// the prompt.
export async function keyBeforeReady(browser, site) {
  const { base, close } = await serve(site);
  for (const file of ['index.html', 'twister.html']) {
    const page = await browser.newPage();
    await page.route('**/magview.js', async route => {
      await new Promise(resolve => setTimeout(resolve, 1000));
      await route.continue();
    });
    await page.goto(base + file + '?mute=1', { waitUntil: 'commit' });
    await page.waitForFunction(() => window.kormalinta !== undefined);
    const early = await page.evaluate(() => window.kormalinta.ready !== true);
    await page.keyboard.press('Space');
    const started = await page.waitForFunction(() => window.kormalinta.frames > 10, null, { timeout: 30000 })
      .then(() => true, () => false);
    check(early && started, `${file}: a key pressed while loading (${early ? 'before' : 'after'} ready) starts the program`);
    await page.close();
  }
  close();
}

// Over http as from a server: no console warning or error, no request that
// fails, on the reader (through Mute and back) and on twister; twister
// opens no audio context, and Mute leaves none open.
export async function quietPages(browser, site) {
  const { base, close } = await serve(site);
  for (const file of ['index.html', 'twister.html']) {
    const page = await browser.newPage();
    const said = [];
    page.on('console', m => { if (m.type() === 'warning' || m.type() === 'error') said.push(`${m.type()}: ${m.text()}`); });
    page.on('pageerror', e => said.push('error: ' + e.message));
    page.on('response', r => { if (r.status() >= 400) said.push(`${r.status()} ${r.url()}`); });
    page.on('requestfailed', r => said.push(`failed ${r.url()}`));
    await page.addInitScript(() => {
      // Counts the audio contexts the page opens, and those still open.
      const Real = window.AudioContext;
      window.audioContexts = { opened: 0, open: 0 };
      window.AudioContext = class extends Real {
        constructor(...args) {
          super(...args);
          window.audioContexts.opened += 1;
          window.audioContexts.open += 1;
        }
        close() { window.audioContexts.open -= 1; return super.close(); }
      };
    });
    await page.goto(base + file);
    await page.waitForFunction(() => window.kormalinta.ready === true);
    await page.click('#stage');
    await page.waitForFunction(() => window.kormalinta.frames > 10, null, { timeout: 30000 });
    let contexts;
    if (file === 'index.html') {
      await page.click('#mute');
      await page.waitForTimeout(200);
      contexts = await page.evaluate(() => ({ ...window.audioContexts }));
      check(contexts.opened === 1 && contexts.open === 0, `${file}: Mute closes the audio context (${contexts.open} of ${contexts.opened} open)`);
      await page.click('#mute');
      await page.waitForTimeout(300);
    } else {
      contexts = await page.evaluate(() => ({ ...window.audioContexts }));
      check(contexts.opened === 0, `${file}: no audio context (${contexts.opened} opened)`);
    }
    check(said.length === 0, `${file} over http: no warnings, errors or failed requests` + (said.length ? ': ' + said.join('; ') : ''));
    await page.close();
  }
  close();
}
