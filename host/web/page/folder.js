// SPDX-License-Identifier: GPL-3.0-or-later
// folder.html: an issue folder chosen or dropped by the user, read in the
// page (nothing leaves the computer), then the reader runs on it.
'use strict';

(function () {
  // The reader's limits, as magtool export html keeps them: a path below
  // res2/ of at most 12 characters with its folders, printable ASCII; and
  // no file over 64 MB.
  const maxBytes = 64 * 1024 * 1024;
  const readerPath = path => path.length <= 12 && /^[!-~]+$/.test(path) && !/[\\:"]/.test(path);
  const leftOut = [];

  // The data folder among the chosen paths: the shallowest "res2" (that
  // name itself before another letter case, then in name order), as the
  // reader picks it; or else the chosen folder is res2/ itself.
  function dataFolder(paths) {
    let best = null;
    for (const parts of paths) {
      const at = parts.findIndex(p => p.toLowerCase() === 'res2');
      if (at < 0 || at === parts.length - 1) continue;
      const found = { at, name: parts[at], prefix: parts.slice(0, at + 1).join('/') + '/' };
      const exact = found.name === 'res2';
      const before = !best || at < best.at || (at === best.at &&
        (exact !== (best.name === 'res2') ? exact : found.prefix < best.prefix));
      if (before) best = found;
    }
    return best && best.prefix;
  }

  // The files and folders of res2/ as the program's data: "res2/SUB/NAME" ->
  // bytes, "res2/SUB/" -> a folder.
  async function issueFiles(entries) {
    const files = {};
    leftOut.length = 0;
    const paths = entries.map(e => e.path.split('/').filter(Boolean));
    const prefix = dataFolder(paths);
    for (let i = 0; i < entries.length; ++i) {
      const parts = paths[i], joined = parts.join('/');
      let below;
      if (prefix !== null) below = joined.startsWith(prefix) ? joined.slice(prefix.length) : null;
      else below = parts.length === 1 ? parts[0] : parts.slice(1).join('/');
      if (!below) continue;
      if (!readerPath(below)) { leftOut.push(`res2/${below} (not a name the reader can open)`); continue; }
      const file = entries[i].file;
      if (file.size > maxBytes) { leftOut.push(`res2/${below} (over 64 MB)`); continue; }
      const folders = below.split('/').slice(0, -1);
      for (let k = 1; k <= folders.length; ++k) files['res2/' + folders.slice(0, k).join('/') + '/'] = '';
      files['res2/' + below] = new Uint8Array(await file.arrayBuffer());
    }
    // Without a res2/ the chosen folder must be res2/ itself; with one, the
    // reader says what it lacks.
    if (prefix === null && !Object.keys(files).some(n => n.toLowerCase() === 'res2/kormalin.ini')) return null;
    return files;
  }

  function run(files) {
    const status = document.getElementById('status');
    if (!files) {
      status.hidden = false;
      status.textContent = 'That folder has no res2/ with kormalin.ini in it.';
      return;
    }
    const note = document.getElementById('left-out');
    note.hidden = leftOut.length === 0;
    note.textContent = 'Left out, as the reader cannot open them: ' + leftOut.join(', ');
    window.kormalinta.useFiles(files);
    window.kormalinta.start();
  }

  document.getElementById('folder').addEventListener('change', async event => {
    const entries = [...event.target.files].map(file => ({ path: file.webkitRelativePath || file.name, file }));
    run(await issueFiles(entries));
  });

  // Drag and drop: the dropped folder's tree, read through the entries API.
  function readTree(entry, path, out) {
    return new Promise(resolve => {
      if (entry.isFile) {
        entry.file(file => { out.push({ path: path + entry.name, file }); resolve(); }, () => resolve());
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        const all = [];
        const more = () => reader.readEntries(async batch => {
          if (batch.length === 0) {
            for (const child of all) await readTree(child, path + entry.name + '/', out);
            resolve();
          } else {
            all.push(...batch);
            more();
          }
        }, () => resolve());
        more();
      } else {
        resolve();
      }
    });
  }
  document.addEventListener('dragover', event => event.preventDefault());
  document.addEventListener('drop', async event => {
    event.preventDefault();
    const out = [];
    for (const item of event.dataTransfer.items) {
      const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      if (entry) await readTree(entry, '', out);
    }
    run(await issueFiles(out));
  });
})();
