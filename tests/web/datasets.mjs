// SPDX-License-Identifier: GPL-3.0-or-later
// One table of issue folders, each run natively and in the page (from
// folder.html, one folder after another in the same page, and from an
// index.html whose issue-data.js pack-issue.mjs wrote): the exit code, the
// closing screen and the lines for a person must be the native ones.
import { cpSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync, spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { check, pageUrl } from './checks.mjs';

const here = new URL('.', import.meta.url).pathname;
const keys = 'wait:9000 enter esc esc';

// The index with its first article's file name replaced by `name`.
function firstArticle(dir, name) {
  const path = join(dir, 'res2', 'kormalin.ini');
  const lines = readFileSync(path, 'latin1').split('\n');
  const at = lines.findIndex(l => l.trim().toLowerCase() === '[articulos]') + 1;
  const old = lines[at].split('<')[1].trim();
  lines[at] = lines[at].split('<')[0] + '<' + name + (lines[at].endsWith('\r') ? '\r' : '');
  writeFileSync(path, lines.join('\n'), 'latin1');
  return readdirSync(join(dir, 'res2')).find(n => n.toUpperCase() === old.toUpperCase());
}

// name -> how the copy of the sample issue is changed. In this order:
// "missing" comes after a folder that has the file it lacks.
const table = [
  ['subfolder', dir => {  // articles in res2\SUB\, the data folder spelt Res2
    const file = firstArticle(dir, 'Sub\\Art.Txt');
    mkdirSync(join(dir, 'res2', 'SUB'));
    renameSync(join(dir, 'res2', file), join(dir, 'res2', 'SUB', 'ART.TXT'));
    renameSync(join(dir, 'res2'), join(dir, 'Res2'));
  }],
  ['falta', dir => cpSync(join(dir, 'res2', firstArticle(dir, 'FALTA.TXT')), join(dir, 'res2', 'FALTA.TXT'))],
  ['missing', dir => { firstArticle(dir, 'FALTA.TXT'); }],
  ['empty-name', dir => { firstArticle(dir, ''); }],
  // (A folder with a file in it: a browser's folder picker lists files only.)
  ['folder-as-article', dir => { firstArticle(dir, 'SUB'); mkdirSync(join(dir, 'res2', 'SUB')); writeFileSync(join(dir, 'res2', 'SUB', 'A.TXT'), 'a'); }],
  ['no-index', dir => rmSync(join(dir, 'res2', 'kormalin.ini'))],
];

// The table's folders under WORK/sets, made from ISSUE: [{name, dir}].
export function makeDataSets(issue, work) {
  return table.map(([name, change]) => {
    const dir = join(work, 'sets', name);
    rmSync(dir, { recursive: true, force: true });
    cpSync(join(issue, 'res2'), join(dir, 'res2'), { recursive: true });
    change(dir);
    return { name, dir };
  });
}

function native(magview, dir) {
  const run = spawnSync(magview, ['--display=none', '-C', dir, '--keys', keys], { encoding: 'utf8' });
  // The line for a person names the folder the page's files are in.
  const lines = run.stderr.trim().split('\n').filter(Boolean).map(l => l.split(dir).join('/issue'));
  return { code: run.status, screen: run.stdout, lines };
}

function compare(what, ended, expected) {
  const lines = [ended.report, ended.detail].filter(Boolean);
  check(ended.code === expected.code && ended.screen === expected.screen &&
    lines.join('\n') === expected.lines.join('\n'),
    `${what}: exit ${ended.code} (native ${expected.code}), ` +
    (ended.screen === expected.screen ? 'the closing screen' : 'ANOTHER closing screen') +
    (lines.length ? `, "${lines.join(' / ')}"` : '') +
    (lines.join('\n') === expected.lines.join('\n') ? '' : ` (native "${expected.lines.join(' / ')}")`));
}

export async function runDataSets(browser, site, magview, issue, work) {
  const sets = makeDataSets(issue, work);
  const expected = sets.map(s => native(magview, s.dir));
  check(expected.map(e => e.code).join(' ') === '0 0 2 3 5 2',
    `the table natively: exits ${expected.map(e => e.code).join(' ')}`);

  // folder.html, every folder in turn in one page.
  const page = await browser.newPage();
  await page.goto(pageUrl(site, 'folder.html', { clock: 'virtual', keys }));
  await page.waitForFunction(() => window.kormalinta.ready === true);
  for (let i = 0; i < sets.length; ++i) {
    await page.evaluate(() => { window.kormalinta.ended = null; });  // the last folder's end
    await page.setInputFiles('#folder', sets[i].dir);
    await page.waitForFunction(() => window.kormalinta.ended !== null, null, { timeout: 30000 });
    compare(`folder.html, ${sets[i].name}`, await page.evaluate(() => window.kormalinta.ended), expected[i]);
  }
  await page.close();

  // index.html with the folder packed by pack-issue.mjs.
  const packed = join(work, 'sets-site');
  rmSync(packed, { recursive: true, force: true });
  cpSync(site, packed, { recursive: true });
  for (let i = 0; i < sets.length; ++i) {
    execFileSync('node', [join(here, process.env.PACK || '../../host/web/page/pack-issue.mjs'), sets[i].dir, join(packed, 'issue-data.js')]);
    const tab = await browser.newPage();
    await tab.goto(pageUrl(packed, 'index.html', { autostart: 1, clock: 'virtual', keys }));
    await tab.waitForFunction(() => window.kormalinta.ended !== null, null, { timeout: 30000 });
    compare(`pack-issue, ${sets[i].name}`, await tab.evaluate(() => window.kormalinta.ended), expected[i]);
    await tab.close();
  }
}
