// SPDX-License-Identifier: GPL-3.0-or-later
// Packs an issue folder's res2/ for a page opened from file:// (where
// fetch() cannot read files): node pack-issue.mjs ISSUE OUT.js
// OUT.js sets KormalintaIssue = { files: { "res2/NAME": "<base64>", ... } }.
import { readdirSync, readFileSync, writeFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

const [issue, out] = process.argv.slice(2);
if (!issue || !out) {
  console.error('usage: node pack-issue.mjs ISSUE OUT.js');
  process.exit(2);
}
const files = {};
for (const name of readdirSync(join(issue, 'res2')).sort()) {
  const path = join(issue, 'res2', name);
  if (statSync(path).isFile()) files['res2/' + name] = readFileSync(path).toString('base64');
}
writeFileSync(out, 'var KormalintaIssue = ' + JSON.stringify({ files }) + ';\n');
