// SPDX-License-Identifier: GPL-3.0-or-later
// An issue page of a site made by `magtool export site`: its address says
// where the reader is (ISSUE/index.html#ARTICLE/PAGE), and opening such an
// address starts the reader there (magview's --goto, the host's deep
// start). Load order: the page's screens (KormalintaPages), kormalinta.js,
// this file, magview.js.
//
// The page does not model the reader: it reads the text screen the program
// shows and looks it up among the screens the reader itself drew for every
// page when the site was made (KormalintaPages: FNV-1a of the 4000 bytes of
// text memory -> "A/P", "" for the contents menu). A screen it does not
// know (a menu entry other than the first, the intro) leaves the address as
// it is. The address changes with history.replaceState, so Back leaves the
// issue rather than stepping through pages.
'use strict';

(function () {
  const reader = window.kormalinta;
  if (!reader) return;
  const pages = window.KormalintaPages || {};
  const asked = /^#(\d{1,4})\/(\d{1,4})$/.exec(location.hash);
  if (asked) reader.extraArguments = ['--goto', asked[1] + ':' + asked[2]];
  // What the deep start says (past the last article or page) is shown on
  // the page too, as natively on standard error.
  const printErr = Module.printErr;
  Module.printErr = line => {
    if (/^magview: --goto /.test(line)) {
      const note = document.createElement('p');
      note.className = 'goto-note';
      note.setAttribute('role', 'status');
      note.textContent = line.replace(/^magview: /, '');
      (document.querySelector('nav.site') || document.body).append(note);
    }
    printErr(line);
  };
  // A link to another page of this issue changes only the hash: start there.
  window.addEventListener('hashchange', () => location.reload());

  function screenHash() {
    const at = Module._kormalinta_text_screen();
    const bytes = Module.HEAPU8.subarray(at, at + 4000);
    let h = 2166136261;
    for (let i = 0; i < bytes.length; ++i) h = Math.imul(h ^ bytes[i], 16777619) >>> 0;
    return h.toString(16).padStart(8, '0');
  }

  let seen = -1;
  reader.address = asked ? asked[1] + '/' + asked[2] : '';
  function follow() {
    const canvas = document.getElementById('screen');
    if (reader.ready && reader.frames !== seen && canvas.width !== 320) {
      seen = reader.frames;
      const where = pages[screenHash()];
      if (where !== undefined && where !== reader.address) {
        reader.address = where;
        history.replaceState(history.state, '',
          location.pathname + location.search + (where ? '#' + where : ''));
      }
    }
    requestAnimationFrame(follow);
  }
  requestAnimationFrame(follow);
})();
