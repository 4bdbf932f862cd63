// SPDX-License-Identifier: GPL-3.0-or-later
// folder.html: an issue folder chosen or dropped by the user, read in the
// page (nothing leaves the computer), then the reader runs on it.
'use strict';

(function () {
  // The files of res2/ as the program's data: "res2/NAME" -> bytes. A folder
  // with res2/ somewhere in it, or res2/ itself (it holds kormalin.ini).
  async function issueFiles(entries) {
    const files = {};
    for (const { path, file } of entries) {
      const parts = path.split('/').filter(Boolean);
      const at = parts.findIndex(p => p.toLowerCase() === 'res2');
      let inside = null;
      if (at >= 0 && parts.length === at + 2) inside = parts[at + 1];
      if (inside !== null) files['res2/' + inside] = new Uint8Array(await file.arrayBuffer());
    }
    if (Object.keys(files).length === 0) {
      // res2/ itself: its files at the top of what was chosen.
      for (const { path, file } of entries) {
        const parts = path.split('/').filter(Boolean);
        if (parts.length <= 2) files['res2/' + parts[parts.length - 1]] = new Uint8Array(await file.arrayBuffer());
      }
      if (!Object.keys(files).some(n => n.toLowerCase() === 'res2/kormalin.ini')) return null;
    }
    return files;
  }

  function run(files) {
    const status = document.getElementById('status');
    if (!files) {
      status.hidden = false;
      status.textContent = 'That folder has no res2/ with kormalin.ini in it.';
      return;
    }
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
