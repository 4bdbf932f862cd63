// SPDX-License-Identifier: GPL-3.0-or-later
// magtool export html's site in headless Chromium, opened from file://: the
// magview walk and twister's stages of checks.mjs, pixel for pixel against
// the native programs; the packed issue as pack-issue.mjs packs it; the text
// of every screen beside the canvas.
// node export.test.mjs SITE MAGVIEW TWISTER ISSUE WORK MAGTOOL
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { check, finish, launch, magviewWalk, pageUrl, twisterStages } from './checks.mjs';
import { makeDataSets } from './datasets.mjs';

const [site, magview, twister, issue, work, magtool] = process.argv.slice(2);
const here = new URL('.', import.meta.url).pathname;

const packed = join(work, 'issue-data.js');
execFileSync('node', [join(here, '../../host/web/page/pack-issue.mjs'), issue, packed]);
check(readFileSync(packed).equals(readFileSync(join(site, 'issue-data.js'))),
  'issue-data.js: the issue\'s res2/ as pack-issue.mjs packs it');

// The same on datasets.mjs's folders (subfolders, a data folder spelt
// Res2, an article the reader stops on); the one without an index is refused.
for (const set of makeDataSets(issue, work)) {
  const run = spawnSync(magtool, ['export', 'html', set.dir, join(work, 'site-' + set.name)], { encoding: 'utf8' });
  if (set.name === 'no-index') {
    check(run.status === 1, `export ${set.name}: exit ${run.status}, refused`);
    continue;
  }
  execFileSync('node', [join(here, '../../host/web/page/pack-issue.mjs'), set.dir, join(work, set.name + '.js')]);
  check(run.status === 0 && readFileSync(join(work, set.name + '.js')).equals(readFileSync(join(work, 'site-' + set.name, 'issue-data.js'))),
    `export ${set.name}: exit ${run.status}, issue-data.js as pack-issue.mjs packs it`);
}

const browser = await launch();
await magviewWalk(browser, site, magview, issue, work);
await twisterStages(browser, site, twister, work);

// The text beside the canvas: the menu, each article with each of its pages
// (the page's own counter "Pag : P/N" in order), the closing screen; nothing
// loaded from anywhere but the site's folder.
{
  const page = await browser.newPage();
  const requests = [];
  page.on('request', r => requests.push(r.url()));
  await page.goto(pageUrl(site, 'index.html'));
  await page.waitForFunction(() => window.kormalinta.ready === true);
  const text = await page.evaluate(() => ({
    label: document.getElementById('screen').getAttribute('aria-label'),
    menu: document.querySelector('#text-menu pre').textContent,
    // The page's language, and that of what is not in the magazine's words.
    lang: document.documentElement.lang,
    controls: [...document.querySelectorAll('#controls button, #status, #text h1, #text h2, #text h3')]
      .map(e => e.closest('[lang]').lang),
    articles: [...document.querySelectorAll('#text details')].map(d => ({
      summary: d.querySelector('summary').textContent,
      title: d.querySelector('summary [lang="es"]') && d.querySelector('summary [lang="es"]').textContent,
      pages: [...d.querySelectorAll('pre')].map(p => ({ lang: p.lang, text: p.textContent })),
    })),
    closing: document.querySelector('#text-closing pre').textContent,
  }));
  const ini = readFileSync(join(issue, 'res2', 'kormalin.ini'), 'latin1').split(/\r?\n/);
  const listed = ini.slice(ini.findIndex(l => l.trim().toLowerCase() === '[articulos]') + 1,
    ini.findIndex(l => l.trim().toLowerCase() === '[fin_articulos]')).filter(l => l.includes('<')).length;
  check(text.articles.length === listed && listed === 12, `text: ${text.articles.length} articles (the index lists ${listed})`);
  const counted = text.articles.every(a => a.pages.length > 0 && a.pages.every((p, i) =>
    p.lang === 'es' && p.text.includes(`Pag : ${i + 1}/${a.pages.length}`)));
  check(counted, 'text: every page of every article, in order (' +
    text.articles.map(a => a.pages.length).join(' ') + ' pages)');
  const has = (what, s) => check(s.includes(what.text), `text: ${what.where} holds "${what.text}"`);
  has({ where: 'the menu', text: 'Música FM' }, text.menu);
  has({ where: 'article 1', text: 'Editorial' }, text.articles[0].summary);
  has({ where: 'article 1 page 1', text: 'bienvenidos al primer número' }, text.articles[0].pages[0].text);
  has({ where: 'article 1 page 2', text: 'Cómo se lee esta revista' }, text.articles[0].pages[1].text);
  has({ where: 'the last article', text: 'Hasta el número 2' }, text.articles[11].summary);
  has({ where: 'the closing screen', text: 'KORMALINTA #2' }, text.closing);
  check(text.lang === 'en' && text.controls.every(l => l === 'en') &&
    text.articles.every(a => a.title && a.summary.startsWith(a.summary.split('.')[0] + '. ' + a.title + ' (')),
    `languages: the page ${text.lang}, its ${text.controls.length} controls and headings en, ` +
    'every article title (and page) es');
  check(text.label.includes('text is below'), `the canvas: aria-label "${text.label}"`);
  const elsewhere = requests.filter(u => !u.startsWith(pageUrl(site, '').replace(/\?$/, '').replace(/[^/]*$/, '')));
  check(requests.length > 0 && elsewhere.length === 0, `file://: ${requests.length} requests, all in the site's folder` +
    (elsewhere.length ? ': ' + elsewhere.join(' ') : ''));
  await page.close();
}

// On a phone the text keeps its 80 columns: each screen's box scrolls
// sideways, no line wraps, and the page itself does not scroll sideways.
{
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, deviceScaleFactor: 3 });
  const page = await context.newPage();
  await page.goto(pageUrl(site, 'index.html'));
  await page.waitForFunction(() => window.kormalinta.ready === true);
  const got = await page.evaluate(() => {
    const pre = document.querySelector('#text-menu pre');
    const lines = pre.textContent.replace(/\n$/, '').split('\n').length;
    const lineHeight = parseFloat(getComputedStyle(pre).lineHeight);
    return { lines, rows: Math.round(pre.clientHeight / lineHeight), scrolls: pre.scrollWidth > pre.clientWidth,
      page: document.documentElement.scrollWidth };
  });
  check(got.rows === got.lines && got.scrolls && got.page <= 390,
    `phone: the menu's text ${got.lines} lines in ${got.rows} rows, its box scrolls sideways, the page ${got.page} px wide`);
  await context.close();
}

await finish(browser);
