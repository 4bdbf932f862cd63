// SPDX-License-Identifier: GPL-3.0-or-later
// magtool export site's site in headless Chromium, opened from file://: the
// shelf (both sample issues with covers and article titles, the unreadable
// one marked, keyboard and phone), the search (loaded on first use, accent
// folded, exactly the pages of a word), the address of an issue page
// following the reader (Down, Up, Esc), and nothing loaded from outside.
// node site.test.mjs SITE MAGVIEW EXAMPLES WORK
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { check, finish, launch, pageUrl } from './checks.mjs';

const [site, , examples] = process.argv.slice(2);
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
