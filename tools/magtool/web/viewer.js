// The reader's screens in a canvas: each screen is the 4000 bytes of the
// text screen, drawn with the issue's font and the VGA's colours in 9-dot
// cells (the 9th column repeats the 8th for characters C0h-DFh), 720x400
// pixels, as magview draws them. Arrows, Enter and Esc work as in the
// reader; the mouse chooses titles and turns pages.
(function () {
  'use strict';
  const issue = window.KORMALINTA;
  const COLS = 80, ROWS = 25, CELL_W = 9, CELL_H = 16;
  const WIDTH = COLS * CELL_W, HEIGHT = ROWS * CELL_H;

  function bytes(base64) {
    const s = atob(base64);
    const out = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) out[i] = s.charCodeAt(i);
    return out;
  }
  // 6-bit DAC intensity to 8 bits, rounded as the renderer rounds it.
  function expand(c) { return Math.floor(((c & 63) * 255 + 31) / 63); }

  const looks = issue.looks.map(function (look) {
    const dac = bytes(look.dac);
    const colours = look.map.map(function (index) {
      const i = (index & 63) * 3;
      return [expand(dac[i]), expand(dac[i + 1]), expand(dac[i + 2])];
    });
    return { font: bytes(look.font), colours: colours };
  });
  const screens = issue.screens.map(function (s) {
    const cells = bytes(s.cells);
    let blinks = false;
    for (let i = 1; i < cells.length; i += 2) if (cells[i] & 0x80) blinks = true;
    return { look: looks[s.look], cells: cells, text: s.text, blinks: blinks };
  });

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(WIDTH, HEIGHT);
  const status = document.getElementById('now');
  const intro = document.getElementById('intro');
  let shown = -1, blinkOn = true, blinkTimer = null;

  function draw(index) {
    const screen = screens[index];
    const font = screen.look.font, colours = screen.look.colours, cells = screen.cells;
    const px = picture.data;
    for (let row = 0; row < ROWS; ++row) {
      for (let col = 0; col < COLS; ++col) {
        const ch = cells[2 * (row * COLS + col)], attr = cells[2 * (row * COLS + col) + 1];
        const bg = colours[(attr >> 4) & 7];
        const fg = (attr & 0x80) && !blinkOn ? bg : colours[attr & 15];
        const ninth = ch >= 0xC0 && ch <= 0xDF;
        for (let line = 0; line < CELL_H; ++line) {
          const bits = font[ch * CELL_H + line];
          let at = ((row * CELL_H + line) * WIDTH + col * CELL_W) * 4;
          for (let x = 0; x < CELL_W; ++x, at += 4) {
            const on = x < 8 ? (bits >> (7 - x)) & 1 : ninth && (bits & 1);
            const c = on ? fg : bg;
            px[at] = c[0]; px[at + 1] = c[1]; px[at + 2] = c[2]; px[at + 3] = 255;
          }
        }
      }
    }
    context.putImageData(picture, 0, 0);
    shown = index;
    // Blinking characters blink as on the VGA, 16 frames on and 16 off.
    if (screen.blinks && !blinkTimer) {
      blinkTimer = setInterval(function () { blinkOn = !blinkOn; draw(shown); }, 16000 / 70);
    } else if (!screen.blinks && blinkTimer) {
      clearInterval(blinkTimer);
      blinkTimer = null;
      blinkOn = true;
    }
  }

  function say(text) { if (status) status.textContent = text; }

  // Integer scales where the window allows, so each pixel stays square.
  function fit() {
    const room = Math.min((window.innerWidth - 32) / WIDTH, (window.innerHeight - 140) / HEIGHT);
    const scale = room >= 1 ? Math.floor(room) : Math.max(room, 0.25);
    for (const el of document.querySelectorAll('.screen canvas, .screen img')) {
      el.style.width = WIDTH * scale + 'px';
      el.style.height = HEIGHT * scale + 'px';
    }
  }
  window.addEventListener('resize', fit);
  fit();

  function cellAt(event) {
    const r = canvas.getBoundingClientRect();
    return {
      col: Math.floor((event.clientX - r.left) * WIDTH / r.width / CELL_W),
      row: Math.floor((event.clientY - r.top) * HEIGHT / r.height / CELL_H),
      right: event.clientX - r.left >= r.width / 2,
    };
  }

  const music = document.getElementById('music');
  function toggleMusic() {
    if (!music) return;
    if (music.paused) music.play(); else music.pause();
  }

  let handleKey = function () { return false; };
  const view = document.body.dataset.view;

  if (view === 'menu') {
    const entries = issue.menu;
    let mode = 'menu', current = 1;
    function showMenu(k) {
      mode = 'menu';
      if (intro) intro.hidden = true;
      canvas.parentElement.hidden = false;
      if (entries.length === 0) {
        draw(issue.emptyMenu);
        say('Sumario: sin artículos');
        history.replaceState(null, '', '#menu');
        return;
      }
      current = Math.min(Math.max(k, 1), entries.length);
      draw(entries[current - 1].screen);
      const title = entries[current - 1].title || '(sin título)';
      say('Sumario: ' + current + ' de ' + entries.length + ', ' + title);
      canvas.setAttribute('aria-label', 'El sumario; elegido: ' + title);
      history.replaceState(null, '', '#menu-' + current);
    }
    function showClosing() {
      mode = 'closing';
      draw(issue.closing);
      say('Fin. Pulsa una tecla para volver al sumario.');
      canvas.setAttribute('aria-label', screens[issue.closing].text);
      history.replaceState(null, '', '#fin');
    }
    function showIntro() {
      mode = 'intro';
      intro.hidden = false;
      canvas.parentElement.hidden = true;
      say('La imagen de entrada. Pulsa una tecla para ir al sumario.');
      setTimeout(function () { if (mode === 'intro') showMenu(1); }, 6100);
    }
    function open(k) { window.location.href = entries[k - 1].href; }
    handleKey = function (key) {
      if (mode === 'intro' || mode === 'closing') { showMenu(1); return true; }
      const n = entries.length;
      if (key === 'Escape') { showClosing(); return true; }
      if (n === 0) return false;
      if (key === 'ArrowDown' || key === 'ArrowRight') { showMenu(current + 1 > n ? 1 : current + 1); return true; }
      if (key === 'ArrowUp' || key === 'ArrowLeft') { showMenu(current - 1 < 1 ? n : current - 1); return true; }
      if (key === 'Enter') { open(current); return true; }
      return false;
    };
    function entryAt(event) {
      const cell = cellAt(event);
      for (let k = 0; k < entries.length; ++k) {
        for (const span of entries[k].hit) {
          if (span[0] === cell.row && cell.col >= span[1] && cell.col < span[2]) return k + 1;
        }
      }
      return 0;
    }
    canvas.addEventListener('mousemove', function (event) {
      if (mode !== 'menu') return;
      const k = entryAt(event);
      canvas.style.cursor = k ? 'pointer' : 'default';
      if (k && k !== current) showMenu(k);
    });
    canvas.addEventListener('click', function (event) {
      if (mode !== 'menu') { showMenu(1); return; }
      const k = entryAt(event);
      if (k) open(k);
    });
    if (intro) intro.addEventListener('click', function () { showMenu(1); });
    const hash = window.location.hash;
    const chosen = /^#menu-(\d+)$/.exec(hash);
    if (chosen) showMenu(parseInt(chosen[1], 10));
    else if (hash === '#menu') showMenu(1);
    else if (hash === '#fin') showClosing();
    else if (issue.intro && intro) showIntro();
    else showMenu(1);
  } else if (view === 'article') {
    const number = parseInt(document.body.dataset.article, 10);
    const pages = issue.articles[number - 1].pages;
    let page = 1;
    function showPage(p) {
      page = Math.min(Math.max(p, 1), pages.length);
      draw(pages[page - 1]);
      say('Página ' + page + ' de ' + pages.length);
      for (const section of document.querySelectorAll('section.page')) {
        section.classList.toggle('current', section.id === 'texto-' + page);
      }
      history.replaceState(null, '', '#p' + page);
    }
    handleKey = function (key) {
      if (key === 'ArrowDown' || key === 'ArrowRight' || key === 'PageDown') { showPage(page + 1); return true; }
      if (key === 'ArrowUp' || key === 'ArrowLeft' || key === 'PageUp') { showPage(page - 1); return true; }
      if (key === 'Home') { showPage(1); return true; }
      if (key === 'End') { showPage(pages.length); return true; }
      // As in the reader: back to the menu, which starts on its first entry.
      if (key === 'Escape') { window.location.href = 'index.html#menu'; return true; }
      return false;
    };
    canvas.addEventListener('click', function (event) { showPage(page + (cellAt(event).right ? 1 : -1)); });
    canvas.addEventListener('wheel', function (event) {
      event.preventDefault();
      if (event.deltaY) showPage(page + (event.deltaY > 0 ? 1 : -1));
    }, { passive: false });
    const wanted = /^#p(\d+)$/.exec(window.location.hash);
    showPage(wanted ? parseInt(wanted[1], 10) : 1);
  }

  document.addEventListener('keydown', function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    if (event.target instanceof HTMLAudioElement) return;
    if (event.key === 'm' || event.key === 'M') { toggleMusic(); return; }
    if (handleKey(event.key)) event.preventDefault();
  });
  for (const button of document.querySelectorAll('button[data-key]')) {
    button.addEventListener('click', function () { handleKey(button.dataset.key); });
  }
  window.kormalintaShown = function () { return shown; };
})();
