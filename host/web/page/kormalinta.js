// SPDX-License-Identifier: GPL-3.0-or-later
// The page around a program compiled by scripts/build-web: the canvas, the
// keyboard and touch, Web Audio, the first screen that waits for a gesture,
// the end of the program. Load order: the issue's data (issue-data.js, or
// none), this file, then the program (magview.js or twister.js).
//
// URL parameters (also the options of window.kormalinta.start):
//   keys=SCRIPT        keys in the key-script syntax, at their moments
//   autostart=1        start without waiting for a click or key
//   clock=virtual      waits take no wall time (tests)
//   record=screens     keep every key-read screen (window.kormalinta.screens)
//   record-audio=MS    keep the samples of the first MS ms (window.kormalinta.samples())
//   opl=NAME, heap=BYTES, mute=1
'use strict';

(function () {
  const program = document.documentElement.dataset.program || 'magview';
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  let image = null;
  let audio = null, pulled = false, audioBuffer = 0;
  let muted = params.get('mute') === '1';
  let resolveWait = null;
  let running = false, started = false;
  let issueFiles = (typeof KormalintaIssue !== 'undefined' && KormalintaIssue.files) || null;
  // folder.html: the issue comes from the user, and the program starts then.
  const fromFolder = typeof KormalintaIssue !== 'undefined' && KormalintaIssue.fromFolder === true;

  const api = {
    program,
    screens: [],       // {key, time_ms, width, height, rgb (base64)}
    sampleChunks: [],
    ended: null,       // {code, screen, report, detail}
    frames: 0,
    firstFrameMs: null,
    start,
    type(script) { return running ? Module.ccall('kormalinta_type', 'string', ['string'], [script]) : 'not running'; },
    samples() {
      let n = 0;
      for (const c of api.sampleChunks) n += c.length;
      const all = new Int16Array(n);
      let at = 0;
      for (const c of api.sampleChunks) { all.set(c, at); at += c.length; }
      return all;
    },
    // Muted, the audio stops and nothing is rendered; the player's tick runs
    // on in the program's waits.
    setMuted(on) {
      muted = on;
      if (audio && running) { if (on) audio.suspend(); else audio.resume(); }
      updateMuteButton();
    },
    useFiles(files) { issueFiles = files; },
  };
  window.kormalinta = api;

  function wake() {
    if (resolveWait) resolveWait();
  }

  const page = {
    waitEvents(timeoutMs) {
      return new Promise(resolve => {
        let timer = null;
        resolveWait = () => {
          if (timer !== null) clearTimeout(timer);
          resolveWait = null;
          resolve();
        };
        if (timeoutMs >= 0) timer = setTimeout(resolveWait, timeoutMs);
      });
    },
    showFrame(pointer, width, height) {
      if (!image || image.width !== width || image.height !== height) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
      }
      // 0x00RRGGBB words, little-endian: bytes B, G, R, 0.
      const from = Module.HEAPU8.subarray(pointer, pointer + width * height * 4);
      const to = image.data;
      for (let i = 0; i < from.length; i += 4) {
        to[i] = from[i + 2];
        to[i + 1] = from[i + 1];
        to[i + 2] = from[i];
        to[i + 3] = 255;
      }
      context.putImageData(image, 0, 0);
      api.frames++;
      if (api.firstFrameMs === null) api.firstFrameMs = performance.now();
    },
    recordKeyScreen(pointer, width, height, key, timeMs) {
      const from = Module.HEAPU8.subarray(pointer, pointer + width * height * 4);
      const rgb = new Uint8Array(width * height * 3);
      for (let i = 0, j = 0; i < from.length; i += 4, j += 3) {
        rgb[j] = from[i + 2];
        rgb[j + 1] = from[i + 1];
        rgb[j + 2] = from[i];
      }
      let text = '';
      for (let i = 0; i < rgb.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
      }
      api.screens.push({ key, time_ms: timeMs, width, height, rgb: btoa(text) });
    },
    recordSamples(pointer, count) {
      api.sampleChunks.push(Module.HEAP16.slice(pointer >> 1, (pointer >> 1) + count));
    },
    audioRunning() {
      return audio !== null && audio.state === 'running' && pulled;
    },
    programEnded(code, screen, report, detail) {
      running = false;
      api.ended = { code, screen, report, detail };
      if (audio) audio.suspend();
      const lines = [];
      if (report) lines.push(report);
      if (detail) lines.push(detail);
      // A run-time error is shown over the screen; after a normal end the
      // closing screen stays as it is, with a way to start again.
      if (lines.length > 0) showStatus(lines.join('\n'), code !== 0, true);
      if (restartButton) restartButton.hidden = false;
    },
  };

  window.Module = {
    page,
    noInitialRun: true,
    print: line => console.log(line),
    printErr: line => console.warn(line),
    onRuntimeInitialized() {
      api.ready = true;
      if (params.get('autostart') === '1' && !fromFolder) start();
      else showStatus(document.documentElement.dataset.prompt || 'Click or press a key to start', false, false);
    },
  };

  function showStatus(text, isError, offerRestart) {
    status.hidden = false;
    status.className = isError ? 'error' : '';
    status.textContent = '';
    const message = document.createElement('pre');
    message.textContent = text;
    status.appendChild(message);
    if (offerRestart) {
      const again = document.createElement('button');
      again.textContent = 'Start again';
      again.addEventListener('click', event => { event.stopPropagation(); start(); });
      status.appendChild(again);
    }
  }

  function startAudio() {
    if (audio) { if (!muted) audio.resume(); return; }
    const rate = Module._kormalinta_sample_rate();
    try {
      audio = new AudioContext({ sampleRate: rate });
    } catch (e) {
      audio = new AudioContext();  // resampled by the browser when the rate is refused
    }
    const frames = 2048;
    audioBuffer = Module._malloc(frames * 2);
    // The callback is the sound device's: it renders the music and runs the
    // timer tick at its samples (the program's waits run it when no audio does).
    const node = audio.createScriptProcessor(frames, 0, 1);
    node.onaudioprocess = event => {
      const out = event.outputBuffer.getChannelData(0);
      if (!running) { out.fill(0); return; }
      pulled = true;
      Module._kormalinta_fill_audio(audioBuffer, out.length);
      const samples = Module.HEAP16.subarray(audioBuffer >> 1, (audioBuffer >> 1) + out.length);
      for (let i = 0; i < out.length; ++i) out[i] = samples[i] / 32768;
    };
    node.connect(audio.destination);
    if (muted) audio.suspend();
  }

  function fromBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function writeFiles() {
    const FS = Module.FS;
    const root = '/issue';
    const made = new Set();
    const mkdirs = path => {
      let at = '';
      for (const part of path.split('/').filter(Boolean)) {
        at += '/' + part;
        if (made.has(at)) continue;
        try { FS.mkdir(at); } catch (e) { /* already there */ }
        made.add(at);
      }
    };
    mkdirs(root);
    if (issueFiles) {
      for (const [name, data] of Object.entries(issueFiles)) {
        const bytes = typeof data === 'string' ? fromBase64(data) : data;
        const dir = (root + '/' + name).replace(/\/[^/]*$/, '');
        mkdirs(dir);
        FS.writeFile(root + '/' + name, bytes);
      }
    }
    // The program's own file, with no resources packed behind it.
    mkdirs('/program');
    FS.writeFile('/program/' + program + '.exe', new Uint8Array(64));
  }

  function argumentsFor(options) {
    const args = ['-C', '/issue'];
    if (options.keys) args.push('--keys', options.keys);
    if (options.clock === 'virtual') args.push('--virtual-clock');
    if (options.record === 'screens') args.push('--record-screens');
    if (options['record-audio']) args.push('--record-audio=' + options['record-audio']);
    if (options.opl) args.push('--opl=' + options.opl);
    if (options.heap) args.push('--heap', options.heap);
    return args;
  }

  function start(options) {
    if (running || !api.ready) return;
    options = options || Object.fromEntries(params.entries());
    running = true;
    started = true;
    status.hidden = true;
    if (restartButton) restartButton.hidden = true;
    api.screens = [];
    api.sampleChunks = [];
    api.ended = null;
    startAudio();
    writeFiles();
    Module.callMain(argumentsFor(options));
  }

  // Keys: the physical key and the character it types, through the BIOS
  // key table of the program.
  const browserKeys = new Set(['F5', 'F11', 'F12']);
  document.addEventListener('keydown', event => {
    if (event.target.closest && event.target.closest('.text, input, textarea')) return;
    if (!running) {
      if (api.ready && !started && !event.repeat && !fromFolder) { event.preventDefault(); start(); }
      return;
    }
    if (browserKeys.has(event.code) || event.metaKey) return;
    if (event.ctrlKey && ['KeyR', 'KeyW', 'KeyT', 'KeyN', 'KeyL', 'Tab'].includes(event.code)) return;
    event.preventDefault();
    const mods = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
      (event.altKey && event.code !== 'AltRight' && !event.getModifierState('AltGraph') ? 4 : 0) |
      (event.getModifierState('AltGraph') ? 8 : 0) |
      (event.getModifierState('NumLock') ? 16 : 0);
    const text = [...event.key].length === 1 ? event.key : '';
    const fullscreen = Module.ccall('kormalinta_key_down', 'number', ['string', 'string', 'number'],
      [event.code, text, mods]);
    if (fullscreen) toggleFullscreen();
    wake();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.getElementById('stage').requestFullscreen().catch(() => {});
  }

  function typeKeys(script) {
    if (!running) return;
    api.type(script);
    wake();
  }

  // Touch: a tap on a menu title moves the highlight there and opens it; a
  // tap elsewhere on the left or right half, or a swipe, is an arrow.
  let touchStart = null;
  canvas.addEventListener('pointerdown', event => {
    touchStart = { x: event.clientX, y: event.clientY };
  });
  canvas.addEventListener('pointerup', event => {
    if (!touchStart) return;
    if (!running) { if (!started && !fromFolder) start(); touchStart = null; return; }
    const dx = event.clientX - touchStart.x, dy = event.clientY - touchStart.y;
    touchStart = null;
    const swipe = 30;
    if (Math.abs(dx) > swipe || Math.abs(dy) > swipe) {
      if (Math.abs(dx) > Math.abs(dy)) typeKeys(dx < 0 ? 'right' : 'left');
      else typeKeys(dy < 0 ? 'down' : 'up');
      return;
    }
    const box = canvas.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) / box.width * 80);
    const row = Math.floor((event.clientY - box.top) / box.height * 25);
    const steps = menuSteps(row, column);
    if (steps !== null) {
      const moves = [];
      for (let i = 0; i < Math.abs(steps); ++i) moves.push(steps > 0 ? 'down' : 'up');
      moves.push('enter');
      typeKeys(moves.join(' '));
      return;
    }
    typeKeys(column < 40 ? 'up' : 'down');
  });

  // The contents menu highlights its current title white on red; a tap on
  // another row with a title is that many steps from it (null: not a title).
  function menuSteps(row, column) {
    if (canvas.width === 320) return null;
    const text = Module.HEAPU8.subarray(Module._kormalinta_text_screen(), Module._kormalinta_text_screen() + 4000);
    const highlighted = r => {
      let n = 0;
      for (let c = 0; c < 80; ++c) if (text[(r * 80 + c) * 2 + 1] === 0x4F) ++n;
      return n > 0;
    };
    const hasTitle = r => {
      for (let c = Math.max(0, column - 20); c < Math.min(80, column + 20); ++c) {
        const a = text[(r * 80 + c) * 2 + 1], ch = text[(r * 80 + c) * 2];
        if ((a === 0x0F || a === 0x4F) && ch !== 32 && ch !== 0) return true;
      }
      return false;
    };
    let current = -1;
    for (let r = 10; r < 25; ++r) if (highlighted(r)) { current = r; break; }
    if (current < 0 || row < 10 || !hasTitle(row)) return null;
    return row - current;
  }

  function updateMuteButton() {
    const button = document.getElementById('mute');
    if (button) {
      button.textContent = muted ? 'Sound on' : 'Mute';
      button.setAttribute('aria-pressed', muted ? 'true' : 'false');
    }
  }

  const restartButton = document.getElementById('restart');
  if (restartButton) restartButton.addEventListener('click', () => start());
  const escButton = document.getElementById('esc');
  if (escButton) escButton.addEventListener('click', () => typeKeys('esc'));
  const muteButton = document.getElementById('mute');
  if (muteButton) muteButton.addEventListener('click', () => api.setMuted(!muted));
  updateMuteButton();
  // A button clicked keeps no focus: the keyboard stays the program's.
  for (const button of document.querySelectorAll('#controls button')) {
    button.addEventListener('click', () => button.blur());
  }
  status.addEventListener('click', () => { if (!started && !fromFolder) start(); });
})();
