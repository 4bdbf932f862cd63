// SPDX-License-Identifier: GPL-3.0-or-later
// Packs an issue folder's res2/ for a page opened from file:// (where
// fetch() cannot read files): node pack-issue.mjs ISSUE OUT.js
// OUT.js sets KormalintaIssue = {"files":{"res2/NAME":"<base64>","res2/SUB/":"",...}}
// (a name ending in "/" is a folder). What the reader can open, by its
// rules, and byte for byte as magtool export html writes it: a path below
// res2/ of at most 12 characters with its folders, printable ASCII; links
// that stay in res2/; plain files of at most 64 MB. Folders and files in
// name order, each folder's entries after it.
import { lstatSync, readdirSync, readFileSync, realpathSync, statSync, writeFileSync } from 'node:fs';
import { join, sep } from 'node:path';

const [issue, out] = process.argv.slice(2);
if (!issue || !out) {
  console.error('usage: node pack-issue.mjs ISSUE OUT.js');
  process.exit(2);
}
const maxBytes = 64 * 1024 * 1024;
const readerPath = path => path.length <= 12 && /^[!-~]+$/.test(path) && !/[\\:"]/.test(path);
const byBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));
const inside = (path, root) => path === root || path.startsWith(root + sep);

// res2 itself, or else the first in name order that is res2 but for case.
function dataFolder() {
  if (lstatExists(join(issue, 'res2'))) return join(issue, 'res2');
  const found = readdirSync(issue).filter(n => n.toLowerCase() === 'res2').sort(byBytes);
  return found.length ? join(issue, found[0]) : null;
}
function lstatExists(path) {
  try { lstatSync(path); return true; } catch { return false; }
}

const files = {};
function pack(folder, below, root) {
  let names;
  try { names = readdirSync(folder).sort(byBytes); } catch { return; }
  for (const name of names) {
    const path = below ? below + '/' + name : name;
    if (!readerPath(path)) continue;
    let real, info;
    try { real = realpathSync(join(folder, name)); info = statSync(real); } catch { continue; }
    if (!inside(real, root)) continue;  // a link out of res2/
    if (info.isDirectory()) {
      files['res2/' + path + '/'] = '';
      pack(join(folder, name), path, root);
    } else if (info.isFile() && info.size <= maxBytes) {
      files['res2/' + path] = readFileSync(real).toString('base64');
    }
  }
}
const data = dataFolder();
if (data !== null) {
  try {
    const root = realpathSync(data);
    if (inside(root, realpathSync(issue))) pack(data, '', root);
  } catch { /* no data folder the reader can enter */ }
}
writeFileSync(out, 'var KormalintaIssue = ' + JSON.stringify({ files }) + ';\n');
