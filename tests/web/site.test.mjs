// SPDX-License-Identifier: GPL-3.0-or-later
// magtool export site's site in headless Chromium, opened from file://: the
// shelf (both sample issues with covers and article titles, the unreadable
// one marked, keyboard and phone), the search (loaded on first use, accent
// folded, exactly the pages of a word), the address of an issue page
// following the reader (Down, Up, Esc), and nothing loaded from outside.
// A search result opens the reader at its page, the screen as
// `magview --goto A:P --png` draws it, pixel for pixel, and Esc from there
// shows the contents as natively.
// node site.test.mjs SITE MAGVIEW EXAMPLES WORK
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { check, finish, launch, pageUrl } from './checks.mjs';
import { decodePng } from './png.mjs';

const [site, magview, examples, work] = process.argv.slice(2);
const browser = await launch();
const inSite = url => url.startsWith(pageUrl(site, '').replace(/\?$/, '').replace(/[^/]*$/, ''));

// The titles of an issue's index, from its UTF-8 source.
function indexTitles(issue) {
  const lines = readFileSync(join(examples, issue + '-src', 'kormalin.ini'), 'utf8').split(/\r?\n/);
  const from = lines.indexOf('[articulos]') + 1, to = lines.indexOf('[fin_articulos]');
  return lines.slice(from, to).map(l => l.slice(0, l.indexOf('<') - 1));
}

// The shelf.
{
  const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
  const requests = [], errors = [];
  page.on('request', r => requests.push(r.url()));
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(pageUrl(site, 'index.html'));
  await page.waitForLoadState('load');
  const shelf = await page.evaluate(() => [...document.querySelectorAll('.shelf > li')].map(li => ({
    title: li.querySelector('h2').textContent, lang: li.querySelector('h2').lang,
    unreadable: li.classList.contains('unreadable'),
    cover: li.querySelector('img') ? li.querySelector('img').naturalWidth : 0,
    articles: [...li.querySelectorAll('.articles a')].map(a => ({ text: a.textContent, href: a.getAttribute('href') })),
    error: li.querySelector('.error') ? li.querySelector('.error').textContent : '',
  })));
  check(shelf.length === 3, `shelf: ${shelf.length} issues`);
  for (const [i, n] of [[0, 1], [1, 2]]) {
    const want = indexTitles('issue' + n);
    const got = shelf[i].articles.map(a => a.text);
    check(shelf[i].title === `KORMALINTA #${n}` && shelf[i].lang === 'es' && !shelf[i].unreadable,
      `shelf: issue ${n} titled "${shelf[i].title}" (lang ${shelf[i].lang})`);
    check(shelf[i].cover === 160, `shelf: issue ${n} has its cover (${shelf[i].cover} pixels wide)`);
    check(JSON.stringify(got) === JSON.stringify(want), `shelf: issue ${n} lists its index's ${want.length} titles`);
    check(shelf[i].articles.every((a, k) => a.href === `issue${n}/index.html#${k + 1}/1`),
      `shelf: issue ${n}'s titles link to their first pages`);
  }
  check(shelf[2].unreadable && shelf[2].error.includes('Runtime error 002') && shelf[2].error.includes('kormalin.ini'),
    `shelf: the unreadable issue is marked with the reader's error: "${shelf[2].error}"`);
  check(!requests.some(u => u.endsWith('search-index.js')), 'search: the index is not loaded before the box is used');

  // The keyboard: the first Tab reaches the search box, the next ones links.
  await page.keyboard.press('Tab');
  const first = await page.evaluate(() => document.activeElement.id);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  const then = await page.evaluate(() => document.activeElement.tagName + ' ' + document.activeElement.getAttribute('href'));
  check(first === 'search' && then === 'A issue1/index.html#1/1', `keyboard: Tab reaches the search box, then "${then}"`);

  // A search typed as a person types it: a word of one article of issue 2,
  // without its accent.
  await page.focus('#search');
  const search = async (text) => {
    await page.fill('#search', '');
    await page.keyboard.type(text);
    await page.waitForFunction(t => window.kormalintaSearch.last && window.kormalintaSearch.last.query === t, text);
    return page.evaluate(() => ({
      hrefs: [...document.querySelectorAll('#results a')].map(a => a.getAttribute('href')),
      marks: [...document.querySelectorAll('#results mark')].map(m => m.textContent),
      headings: [...document.querySelectorAll('#results h2, #results h3')].map(h => h.textContent),
      ms: window.kormalintaSearch.last.ms,
    }));
  };
  const camion = await search('camion');
  check(JSON.stringify(camion.hrefs) === JSON.stringify(['issue2/index.html#5/1', 'issue2/index.html#5/2']),
    `search "camion": the two pages of issue 2's letters (${camion.hrefs.join(' ')})`);
  check(camion.marks.length === 2 && camion.marks.every(m => m === 'camión'), `search "camion": marks ${camion.marks.join(' ')}`);
  check(camion.headings.join('|') === 'KORMALINTA #2|5. Cartas', `search: grouped by issue and article (${camion.headings.join(' | ')})`);
  const both = await search('CAMIÓN jugu');
  check(JSON.stringify(both.hrefs) === JSON.stringify(['issue2/index.html#5/2']), `search "CAMIÓN jugu": every word on the line (${both.hrefs.join(' ')})`);
  const none = await search('zzzz');
  check(none.hrefs.length === 0, 'search "zzzz": nothing');
  check(requests.some(u => u.endsWith('search-index.js')), 'search: the index loaded when the box was used');
  check(errors.length === 0, 'shelf: no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
  check(requests.every(inSite), `shelf: ${requests.length} requests, all in the site's folder`);

  // On a phone: nothing wider than the screen.
  await page.setViewportSize({ width: 360, height: 740 });
  const wide = await page.evaluate(() => document.scrollingElement.scrollWidth);
  check(wide <= 360, `phone: the shelf is ${wide} pixels wide on a 360-pixel screen`);
  await page.close();
}

// The last screen of `magview ISSUE --goto A:P [--keys KEYS] --png`.
function nativeLast(issue, goTo, keys) {
  const dir = join(work, 'native');
  rmSync(dir, { recursive: true, force: true });
  const args = ['--display=none', join(examples, issue), '--goto', goTo, '--snapshots', dir, '--png'];
  if (keys) args.push('--keys', keys);
  spawnSync(magview, args, { stdio: 'ignore' });
  const last = keys ? '0002.png' : '0001.png';
  return decodePng(readFileSync(join(dir, last)));
}

// The screens the page recorded at the program's key reads (record=screens,
// drawn as a snapshot draws them), against native pictures.
async function sameAsNative(page, natives, what) {
  await page.waitForFunction(n => window.kormalinta.screens.length >= n, natives.length, { timeout: 10000 }).catch(() => {});
  const screens = await page.evaluate(() => window.kormalinta.screens);
  for (const [i, native] of natives.entries()) {
    const shown = screens[i];
    let differ = -1;
    if (shown && shown.width === native.width && shown.height === native.height) {
      const rgb = Buffer.from(shown.rgb, 'base64');
      differ = 0;
      for (let k = 0; k < rgb.length; ++k) if (rgb[k] !== native.rgb[k]) ++differ;
    }
    check(differ === 0, `${what[i]}: the screen is magview's, pixel for pixel` +
      (differ !== 0 ? ` (${shown ? shown.width + 'x' + shown.height : 'none recorded'}, ${differ} values differ; ` +
        `recorded: ${screens.map(r => r.key).join(' ')})` : ''));
  }
}

// Each result of a search opens the reader at its page (a person's click on
// the link, then a key to start, as browsers want a gesture for sound).
{
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(pageUrl(site, 'index.html'));
  await page.focus('#search');
  await page.keyboard.type('camion');
  await page.waitForFunction(() => window.kormalintaSearch.last && window.kormalintaSearch.last.query === 'camion');
  const links = await page.evaluate(() => [...document.querySelectorAll('#results a')].map(a => a.getAttribute('href')));
  for (const [i, href] of links.entries()) {
    if (i > 0) {
      await page.goto(pageUrl(site, 'index.html'));
      await page.focus('#search');
      await page.keyboard.type('camion');
      await page.waitForFunction(() => window.kormalintaSearch.last && window.kormalintaSearch.last.query === 'camion');
    }
    await page.click(`#results a[href="${href}"]`);
    await page.waitForFunction(() => window.kormalinta && window.kormalinta.ready);
    await page.keyboard.press('Space');
    const [, a, p] = /#(\d+)\/(\d+)$/.exec(href);
    await page.waitForFunction(w => window.kormalinta.frames > 0 && window.kormalinta.address === w, `${a}/${p}`, { timeout: 20000 })
      .catch(() => {});
    const address = await page.evaluate(() => location.hash);
    check(address === `#${a}/${p}`, `result ${href}: the reader opened at ${address}`);
    // The same address, recording the screens: the one at the first key
    // read (Esc) is the page; the one at the next (Down) the contents Esc
    // went back to.
    await page.goto(pageUrl(site, 'issue2/index.html', { record: 'screens' }) + `#${a}/${p}`);
    await page.waitForFunction(() => window.kormalinta.ready);
    await page.keyboard.press('Space');
    await page.waitForFunction(w => window.kormalinta.frames > 0 && window.kormalinta.address === w, `${a}/${p}`,
      { timeout: 20000 }).catch(() => {});
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.kormalinta.address === '' && window.kormalinta.screens.length === 1,
      null, { timeout: 10000 }).catch(() => {});
    await page.keyboard.press('ArrowDown');
    await sameAsNative(page, [nativeLast('issue2', `${a}:${p}`), nativeLast('issue2', `${a}:${p}`, 'esc')],
      [`result ${href}`, `Esc from ${href}`]);
  }
  // Past the last page: the last one, and the page says so.
  await page.goto(pageUrl(site, 'issue2/index.html', { autostart: '1' }) + '#2/7');
  await page.waitForFunction(() => window.kormalinta.address === '2/2', null, { timeout: 20000 }).catch(() => {});
  const note = await page.evaluate(() => (document.querySelector('.goto-note') || {}).textContent || '');
  check(note === '--goto 2:7: article 2 has 2 pages; showing the last', `past the last page: "${note}"`);
  check(errors.length === 0, 'deep links: no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
  await page.close();
}

// An issue page's address follows the reader, with the keys a person presses.
{
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(pageUrl(site, 'issue2/index.html', { autostart: '1', clock: 'virtual' }));
  await page.waitForFunction(() => window.kormalinta.ready && window.kormalinta.address === '' && window.kormalinta.frames > 2);
  const hashAfter = async (key, want) => {
    await page.keyboard.press(key);
    try {
      await page.waitForFunction(w => location.hash === w, want, { timeout: 5000 });
    } catch (e) { /* reported below */ }
    return page.evaluate(() => location.hash);
  };
  const before = await page.evaluate(() => history.length);
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown']) await page.keyboard.press(key);
  const steps = [['Enter', '#5/1'], ['ArrowDown', '#5/2'], ['ArrowUp', '#5/1'], ['Escape', '']];
  for (const [key, want] of steps) {
    const got = await hashAfter(key, want);
    check(got === want, `address: after ${key}, "${got}" (want "${want}")`);
  }
  const length = await page.evaluate(() => history.length);
  check(length === before, `address: replaced, not pushed (history length ${before}, then ${length})`);
  check(errors.length === 0, 'issue page: no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
  await page.close();
}

await finish(browser);
