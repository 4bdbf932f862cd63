// The web export against magview: every screen the browser shows is
// compared, pixel for pixel, with the picture magview --png takes at the
// same point of the same walk through the issue.
import { execFileSync } from 'node:child_process';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const [magtool, magview, issue, work] = process.argv.slice(2);

// A PNG as RGB triples: 8-bit RGB, RGBA or palette pictures, not interlaced.
function decodePng(bytes) {
  let at = 8, width = 0, height = 0, type = 0, palette = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
      type = body[9];
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[type];
  if (!channels) throw new Error('PNG colour type ' + type);
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * channels);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let p;
      switch (filter) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; break; }
        default: throw new Error('PNG filter ' + filter);
      }
      pixels[y * stride + x] = (v + p) & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    for (let k = 0; k < 3; ++k) {
      rgb[3 * i + k] = type === 3 ? palette[3 * pixels[i] + k] : pixels[i * channels + k];
    }
  }
  return { width, height, rgb };
}

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
  if (!ok) failures += 1;
}

function samePicture(actualPng, expectedPath, what) {
  const actual = decodePng(actualPng), expected = decodePng(readFileSync(expectedPath));
  if (actual.width !== expected.width || actual.height !== expected.height) {
    check(false, `${what}: ${actual.width}x${actual.height}, magview's is ${expected.width}x${expected.height}`);
    return;
  }
  let differ = 0, first = -1;
  for (let i = 0; i < actual.rgb.length; i += 3) {
    if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] ||
        actual.rgb[i + 2] !== expected.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      differ += 1;
    }
  }
  check(differ === 0, `${what}: same as ${expectedPath.split('/').slice(-1)[0]}` +
    (differ ? ` (${differ} pixels differ, the first at x=${first % actual.width} y=${Math.floor(first / actual.width)})` : ''));
}

const site = join(work, 'site'), snaps = join(work, 'snaps');
execFileSync(magtool, ['export', 'html', issue, site, '--music-seconds', '3'], { stdio: 'inherit' });
// magview's walk: menu (entry 1), down to entry 2, Enter, page 1, down to
// page 2, Esc back to the menu, Esc out. A snapshot at every key it reads.
try {
  execFileSync(magview, ['--display=none', '-C', issue, '--keys', 'down enter down esc esc',
    '--snapshots', snaps, '--png'], { stdio: ['ignore', 'ignore', 'inherit'] });
} catch (e) {
  throw new Error('magview failed: ' + e.message);
}
const snap = (n) => join(snaps, String(n).padStart(4, '0') + '.png');
for (let n = 1; n <= 5; ++n) if (!existsSync(snap(n))) throw new Error('magview wrote no ' + snap(n));

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM, headless: true,
  args: ['--no-sandbox', '--force-color-profile=srgb', '--disable-gpu'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 900 }, deviceScaleFactor: 1 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const canvas = page.locator('#screen');
  const shot = () => canvas.screenshot({ animations: 'disabled' });

  await page.goto(pathToFileURL(join(site, 'index.html')).href + '#menu');
  samePicture(await shot(), snap(1), 'the menu, entry 1');
  await page.keyboard.press('ArrowDown');
  samePicture(await shot(), snap(2), 'ArrowDown: entry 2');
  await Promise.all([page.waitForURL(/articulo-02\.html/), page.keyboard.press('Enter')]);
  await page.waitForLoadState('load');
  samePicture(await shot(), snap(3), 'Enter: article 2, page 1');
  await page.keyboard.press('ArrowDown');
  samePicture(await shot(), snap(4), 'ArrowDown: page 2');
  check(page.url().endsWith('#p2'), 'the page number is in the address: ' + page.url());
  const text = await page.locator('#texto-2 pre').innerText();
  check(text.trim().length > 100, 'the page\'s text is in the page for search and screen readers');
  await Promise.all([page.waitForURL(/index\.html/), page.keyboard.press('Escape')]);
  await page.waitForLoadState('load');
  samePicture(await shot(), snap(5), 'Esc: back to the menu');

  // The mouse: a click on the third title opens the third article.
  const box = await canvas.boundingBox();
  const hit = await page.evaluate(() => window.KORMALINTA.menu[2].hit[0]);
  check(Array.isArray(hit), 'the third title has a place on the screen');
  if (Array.isArray(hit)) {
    const [row, col] = hit;
    await page.mouse.move(box.x + col * 9 + 4, box.y + row * 16 + 8);
    await Promise.all([page.waitForURL(/articulo-03\.html/),
      page.mouse.click(box.x + col * 9 + 4, box.y + row * 16 + 8)]);
    check(true, 'a click on the third title opens articulo-03.html');
    await page.waitForLoadState('load');
    const before = await page.evaluate(() => window.kormalintaShown());
    await page.mouse.click(box.x + box.width * 0.75, box.y + box.height / 2);
    const after = await page.evaluate(() => window.kormalintaShown());
    check(before !== after && page.url().endsWith('#p2'), 'a click on the right half turns the page');
  }
  check(errors.length === 0, 'no errors in the page' + (errors.length ? ': ' + errors.join('; ') : ''));
} finally {
  await browser.close();
}
if (failures) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
