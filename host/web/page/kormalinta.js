// SPDX-License-Identifier: GPL-3.0-or-later
// The page around a program compiled by scripts/build-web: the canvas and
// its scaling, the keyboard and touch, the sound (an AudioWorklet in time
// with the picture), full screen, the first screen that waits for a
// gesture, the end of the program. Load order: the issue's data
// (issue-data.js, or none), this file, then the programs (magview.js:
// magview and twister in one, the page's data-program picks which runs).
//
// URL parameters (also the options of window.kormalinta.start):
//   keys=SCRIPT        keys in the key-script syntax, at their moments
//   autostart=1        start without waiting for a click or key
//   clock=virtual      waits take no wall time (tests)
//   record=screens     keep every key-read screen (window.kormalinta.screens)
//   record-audio=MS    keep the samples of the first MS ms (window.kormalinta.samples())
//   scaling=sharp|nearest|smooth   how the picture fills the canvas (sharp)
//   canvas=webgl|2d   what draws it (WebGL where there is a GPU, else 2D)
//   opl=NAME, heap=BYTES, mute=1
'use strict';

(function () {
  const root = document.documentElement;
  const program = root.dataset.program || 'magview';
  // twister has no sound: its page opens no audio context.
  const hasSound = root.dataset.sound !== 'none';
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const player = document.getElementById('player');
  let muted = params.get('mute') === '1';
  let resolveWait = null;
  let running = false, started = false, starting = false, startWanted = false;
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
    // Picture and sound: when program time 0 left the page in each (ms of
    // performance.now()), and the audio's latencies (s), see sound below.
    sync: null,
    start,
    type(script) { return running ? callWithString(Module._kormalinta_type, script) : 'not running'; },
    samples() {
      let n = 0;
      for (const c of api.sampleChunks) n += c.length;
      const all = new Int16Array(n);
      let at = 0;
      for (const c of api.sampleChunks) { all.set(c, at); at += c.length; }
      return all;
    },
    // Muted, the audio context is closed (nothing runs for it); the
    // player's tick runs on in the program's waits.
    setMuted(on) {
      muted = on;
      if (running && hasSound && !virtualClock()) { if (on) sound.close(); else sound.open().then(sound.follow); }
      updateButtons();
    },
    useFiles(files) { issueFiles = files; },
    // The picture on the canvas now, at the program's size: {width, height,
    // rgb (base64)}, as screens keeps them.
    picture() { return screen.picture(newest); },
    // Draws `rgb` (width x height RGB triples) as a frame of the program (tests).
    showPicture(width, height, rgb) {
      const bgrx = new Uint8Array(width * height * 4);
      for (let i = 0, j = 0; j < width * height * 3; i += 4, j += 3) {
        bgrx[i] = rgb[j + 2];
        bgrx[i + 1] = rgb[j + 1];
        bgrx[i + 2] = rgb[j];
      }
      screen.show({ width, height, bgrx });
    },
  };
  window.kormalinta = api;

  const virtualClock = () => currentOptions && currentOptions.clock === 'virtual';
  let currentOptions = null;

  // Calls `fn` with its strings in the program's memory, synchronously:
  // Module.ccall gives a Promise while the program sleeps (Asyncify).
  function callWithString(fn, ...args) {
    const strings = [];
    const pointers = args.map(s => {
      if (typeof s !== 'string') return s;
      const bytes = new TextEncoder().encode(s);
      const p = Module._malloc(bytes.length + 1);
      Module.HEAPU8.set(bytes, p);
      Module.HEAPU8[p + bytes.length] = 0;
      strings.push(p);
      return p;
    });
    try {
      const result = fn(...pointers);
      return fn === Module._kormalinta_type ? Module.UTF8ToString(result) : result;
    } finally {
      strings.forEach(p => Module._free(p));
    }
  }

  function wake() {
    if (resolveWait) resolveWait();
  }

  // ---- The picture: the program's frames on a canvas of device pixels. ----
  // A frame is {width, height, bgrx}: the program's 0x00RRGGBB words,
  // little-endian (bytes B, G, R, 0).
  // sharp (the default): each picture pixel a whole number of device pixels
  // and the fraction shared, as the window's sharp scaling: every device
  // pixel blends the at most two picture pixels (per axis) it covers, each
  // by its share. nearest: the nearest picture pixel. smooth: bilinear.
  // A canvas smaller than the picture is drawn smooth. WebGL draws it (one
  // pass on the GPU; the main thread only hands over the frame); without a
  // GPU, or WebGL, the 2D canvas does, the blends across computed in
  // JavaScript. canvas=webgl|2d chooses (tests).
  const screen = (() => {
    const scaling = ['nearest', 'smooth'].includes(params.get('scaling')) ? params.get('scaling') : 'sharp';
    let device = { width: canvas.width, height: canvas.height };
    let image = null;  // the last frame, as drawn again after a resize
    const modeFor = frame => (scaling === 'sharp' && (device.width < frame.width || device.height < frame.height) ? 'smooth' : scaling);
    const fitCanvas = () => {
      if (canvas.width !== device.width || canvas.height !== device.height) {
        canvas.width = device.width;
        canvas.height = device.height;
      }
    };
    // Chosen at the first frame, or before it while the program compiles
    // (the WebGL probe takes 10-30 ms).
    let drawer = null, drawerName = null;
    const use = () => {
      if (!drawer) {
        const webgl = params.get('canvas') !== '2d' ? webglDrawer(params.get('canvas') === 'webgl') : null;
        drawer = webgl || canvas2dDrawer();
        drawerName = webgl ? 'webgl' : '2d';
      }
      return drawer;
    };
    setTimeout(use, 0);

    // The WebGL drawer: load() hands the frame to a texture, draw() draws it
    // at the device size. Each device pixel takes the picture pixel it starts
    // in and the next one (per axis) by their shares, in whole numbers of
    // device x picture pixels (exact in single precision).
    function webglDrawer(evenInSoftware) {
      // WebGL drawn by the CPU (SwiftShader, llvmpipe: no GPU) costs more
      // than the 2D canvas, the frames read back for a compositor that has
      // no GPU either; a canvas once WebGL's cannot be 2D, so a probe asks.
      if (!evenInSoftware) {
        const probe = document.createElement('canvas').getContext('webgl');
        if (!probe) return null;
        const info = probe.getExtension('WEBGL_debug_renderer_info');
        const renderer = String(probe.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : probe.RENDERER));
        const lose = probe.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();
        if (/swiftshader|llvmpipe|softpipe|software|basic render/i.test(renderer)) return null;
      }
      const gl = canvas.getContext('webgl', {
        alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
      });
      if (!gl) return null;
      const high = gl.getShaderPrecisionFormat(gl.FRAGMENT_SHADER, gl.HIGH_FLOAT);
      if (!high || high.precision < 23) return null;
      const vertexSource = 'attribute vec2 corner; void main() { gl_Position = vec4(corner, 0.0, 1.0); }';
      const fragmentSource = `
precision highp float;
uniform sampler2D picture;
uniform vec2 size, device;
uniform int mode;  // 0 sharp, 1 nearest, 2 smooth
vec3 at(vec2 p) { return texture2D(picture, (p + 0.5) / size).bgr; }
// Device pixel d on an axis of 'to' device pixels covers picture pixels
// [d * from / to, (d + 1) * from / to): the first one and its share.
vec2 taps(float d, float from, float to) {
  float start = d * from, end = start + from;
  float first = floor((start + 0.5) / to);
  float next = (first + 1.0) * to;
  return vec2(first, next >= end || first + 1.0 >= from ? 1.0 : (next - start) / from);
}
void main() {
  vec2 d = vec2(floor(gl_FragCoord.x), device.y - 1.0 - floor(gl_FragCoord.y));
  if (mode == 2) { gl_FragColor = vec4(texture2D(picture, (d + 0.5) / device).bgr, 1.0); return; }
  if (mode == 1) { gl_FragColor = vec4(at(floor((d + 0.5) * size / device)), 1.0); return; }
  vec2 x = taps(d.x, size.x, device.x), y = taps(d.y, size.y, device.y);
  vec3 top = mix(at(vec2(x.x + 1.0, y.x)), at(vec2(x.x, y.x)), x.y);
  vec3 bottom = mix(at(vec2(x.x + 1.0, y.x + 1.0)), at(vec2(x.x, y.x + 1.0)), x.y);
  gl_FragColor = vec4(mix(bottom, top, y.y), 1.0);
}`;
      let program = null, texture = null, where = null, loaded = { width: 0, height: 0 };
      function setUp() {
        const shader = (type, text) => {
          const s = gl.createShader(type);
          gl.shaderSource(s, text);
          gl.compileShader(s);
          return s;
        };
        program = gl.createProgram();
        gl.attachShader(program, shader(gl.VERTEX_SHADER, vertexSource));
        gl.attachShader(program, shader(gl.FRAGMENT_SHADER, fragmentSource));
        gl.linkProgram(program);
        if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
        gl.useProgram(program);
        gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
        const corner = gl.getAttribLocation(program, 'corner');
        gl.enableVertexAttribArray(corner);
        gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
        texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        where = { size: gl.getUniformLocation(program, 'size'), device: gl.getUniformLocation(program, 'device'),
                  mode: gl.getUniformLocation(program, 'mode') };
        loaded = { width: 0, height: 0 };
        return true;
      }
      if (!setUp()) return null;
      // A lost context comes back with nothing in it: set up again, draw again.
      canvas.addEventListener('webglcontextlost', event => event.preventDefault());
      canvas.addEventListener('webglcontextrestored', () => {
        if (setUp() && image) { drawer.load(image); drawer.draw(); }
      });
      return {
        load(frame) {
          if (gl.isContextLost()) return;
          if (loaded.width !== frame.width || loaded.height !== frame.height) {
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, frame.width, frame.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, frame.bgrx);
            loaded = { width: frame.width, height: frame.height };
          } else {
            gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, frame.width, frame.height, gl.RGBA, gl.UNSIGNED_BYTE, frame.bgrx);
          }
        },
        draw() {
          if (gl.isContextLost() || !image) return;
          fitCanvas();
          const mode = modeFor(image);
          const filter = mode === 'smooth' ? gl.LINEAR : gl.NEAREST;
          gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
          gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
          gl.viewport(0, 0, device.width, device.height);
          gl.uniform2f(where.size, image.width, image.height);
          gl.uniform2f(where.device, device.width, device.height);
          gl.uniform1i(where.mode, ['sharp', 'nearest', 'smooth'].indexOf(mode));
          gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        },
      };
    }

    // The 2D canvas drawer: load() composes the frame at the device size
    // (across on the CPU, each device column the blend of the two picture
    // columns it covers; down on the canvas, the nearest row, then each
    // shared device row made again), draw() puts it on the page.
    function canvas2dDrawer() {
      const context = canvas.getContext('2d', { alpha: false });
      const source = document.createElement('canvas');
      const sourceContext = source.getContext('2d', { alpha: false });
      const composedCanvas = document.createElement('canvas');  // the frame at the device size
      const composed = composedCanvas.getContext('2d', { alpha: false });
      const acrossCanvas = document.createElement('canvas');  // the picture's rows at the device width
      const acrossContext = acrossCanvas.getContext('2d', { alpha: false });
      let pixels = null;  // the frame as ImageData

      // Device pixels `to` from picture pixels `from` on one axis: for each
      // device pixel, the picture pixel it starts in and that one's share of
      // it in 256ths (the rest is the next one's).
      function taps(from, to) {
        const first = new Int32Array(to), share = new Int32Array(to);
        for (let x = 0; x < to; ++x) {
          const start = x * from / to, end = (x + 1) * from / to;
          first[x] = Math.min(from - 1, Math.floor(start + 1e-9));
          share[x] = first[x] + 1 >= end - 1e-9 || first[x] + 1 >= from ? 256 : Math.round((first[x] + 1 - start) / (end - start) * 256);
        }
        return { first, share };
      }
      let across = { key: '' };

      function sharp(frame) {
        const { width, height } = frame;
        const key = width + 'x' + height + '>' + device.width + 'x' + device.height;
        if (across.key !== key) {
          across = { key, x: taps(width, device.width), y: taps(height, device.height), image: new ImageData(device.width, height) };
          acrossCanvas.width = device.width;
          acrossCanvas.height = height;
        }
        const from = new Uint32Array(frame.data.buffer), to = new Uint32Array(across.image.data.buffer);
        const { first, share } = across.x;
        const w = device.width;
        for (let y = 0; y < height; ++y) {
          const row = y * width, out = y * w;
          for (let x = 0; x < w; ++x) {
            const a = from[row + first[x]], s = share[x];
            if (s === 256) { to[out + x] = a; continue; }
            const b = from[row + first[x] + 1], t = 256 - s;
            to[out + x] = 0xFF000000 | ((((a & 0xFF00FF) * s + (b & 0xFF00FF) * t) >>> 8) & 0xFF00FF) |
              ((((a & 0xFF00) * s + (b & 0xFF00) * t) >>> 8) & 0xFF00);
          }
        }
        acrossContext.putImageData(across.image, 0, 0);
        composed.imageSmoothingEnabled = false;
        composed.globalAlpha = 1;
        composed.drawImage(acrossCanvas, 0, 0, w, height, 0, 0, w, device.height);
        // Each shared device row: its first picture row, then the next one
        // over it by that one's share.
        const down = across.y;
        for (let y = 0; y < device.height; ++y) {
          const s = down.share[y];
          if (s === 256) continue;
          composed.globalAlpha = 1;
          composed.drawImage(acrossCanvas, 0, down.first[y], w, 1, 0, y, w, 1);
          composed.globalAlpha = (256 - s) / 256;
          composed.drawImage(acrossCanvas, 0, down.first[y] + 1, w, 1, 0, y, w, 1);
        }
        composed.globalAlpha = 1;
      }

      return {
        load(frame) {
          const { width, height } = frame;
          if (!pixels || pixels.width !== width || pixels.height !== height) pixels = new ImageData(width, height);
          const from = new Uint32Array(frame.bgrx.buffer, frame.bgrx.byteOffset, width * height);
          const to = new Uint32Array(pixels.data.buffer);
          for (let i = 0; i < to.length; ++i) {
            const v = from[i];
            to[i] = 0xFF000000 | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >>> 16) & 0xFF);
          }
          if (composedCanvas.width !== device.width || composedCanvas.height !== device.height) {
            composedCanvas.width = device.width;
            composedCanvas.height = device.height;
          }
          const mode = modeFor(frame);
          if (mode === 'sharp') {
            sharp(pixels);
          } else {
            if (source.width !== width || source.height !== height) {
              source.width = width;
              source.height = height;
            }
            sourceContext.putImageData(pixels, 0, 0);
            composed.imageSmoothingEnabled = mode === 'smooth';
            composed.drawImage(source, 0, 0, width, height, 0, 0, device.width, device.height);
          }
        },
        draw() {
          if (!image) return;
          fitCanvas();
          context.drawImage(composedCanvas, 0, 0);
        },
      };
    }

    // The canvas's size in device pixels, exactly where the browser says it.
    new ResizeObserver(entries => {
      const entry = entries[entries.length - 1];
      const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      // The browser's device pixel box, unless it disagrees with the ratio
      // (an emulated one).
      let width = Math.round(entry.contentRect.width * devicePixelRatio);
      let height = Math.round(entry.contentRect.height * devicePixelRatio);
      if (box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1) {
        width = box.inlineSize;
        height = box.blockSize;
      }
      if (width > 0 && height > 0 && (width !== device.width || height !== device.height)) {
        device = { width, height };
        if (image) {
          use().load(image);
          drawer.draw();
        }
      }
    }).observe(canvas);

    return {
      // A frame drawn at once, or made ready now and put on the page later.
      show(frame) {
        image = frame;
        use().load(frame);
        drawer.draw();
      },
      prepare(frame) {
        image = frame;
        use().load(frame);
      },
      present: () => use().draw(),
      // The frame shown, or `frame` (one that waits for the next paint).
      picture(frame) {
        const at = frame || image;
        if (!at) return null;
        const rgb = new Uint8Array(at.width * at.height * 3);
        for (let i = 0, j = 0; j < rgb.length; i += 4, j += 3) {
          rgb[j] = at.bgrx[i + 2];
          rgb[j + 1] = at.bgrx[i + 1];
          rgb[j + 2] = at.bgrx[i];
        }
        let text = '';
        for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
        return { width: at.width, height: at.height, rgb: btoa(text) };
      },
      pictureWidth: () => (image ? image.width : 720),
      device: () => device,
      drawer: () => (use(), drawerName),
    };
  })();
  // What draws the canvas: 'webgl' or '2d'.
  Object.defineProperty(api, 'drawer', { get: screen.drawer });

  // ---- The sound: an AudioWorklet that plays the program's sample n when
  // program time n / rate leaves the page in the picture. ----
  // The page renders the samples ahead (the program's sound device, with
  // the timer tick at its sample) and posts them to the worklet; the
  // worklet places each at its moment by the context's output timestamps,
  // so the latency of the audio path is taken into account.
  const workletSource = `
class KormalintaOut extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.delta = null;   // program sample = context frame * ratio + delta
    this.ratio = 1;
    this.before0 = true;
    this.reported = -1e9;
    this.port.onmessage = e => {
      if (e.data.delta !== undefined) { this.delta = e.data.delta; this.ratio = e.data.ratio; }
      if (e.data.samples) this.chunks.push(e.data);
    };
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    const n = out.length;
    let zero = null;
    for (let i = 0; i < n; ++i) {
      if (this.delta === null) { out[i] = 0; continue; }
      const s = Math.floor((currentFrame + i) * this.ratio + this.delta);
      while (this.chunks.length && this.chunks[0].first + this.chunks[0].samples.length <= s) this.chunks.shift();
      const c = this.chunks[0];
      const here = c !== undefined && s >= c.first;
      out[i] = here ? c.samples[s - c.first] / 32768 : 0;
      if (this.before0 && s >= 0) { this.before0 = false; zero = { frame: currentFrame + i, played: here && s === 0 }; }
    }
    if (zero !== null || currentFrame - this.reported >= 1024) {
      this.reported = currentFrame;
      this.port.postMessage({ frame: currentFrame + n, zero });
    }
    return true;
  }
}
registerProcessor('kormalinta-out', KormalintaOut);
`;
  const sound = (() => {
    let audio = null, node = null, opening = null, buffer = 0;
    let rendered = 0;        // samples posted to the worklet so far (the next one's number)
    let delta = null;
    let playedFrame = 0;     // the worklet's frame at its last message
    const leadMs = 70;       // samples are rendered this far ahead of the one playing
    const rate = () => Module._kormalinta_sample_rate();

    // performance.now() at which context time `t` (s) leaves the page.
    function leaves(t) {
      const stamp = audio.getOutputTimestamp();
      return stamp.performanceTime + (t - stamp.contextTime) * 1000;
    }

    // Opens the context and the worklet; resolves once the context's output
    // timestamps run (or at once if the browser refuses).
    function open() {
      if (opening) return opening;
      try {
        audio = new AudioContext({ sampleRate: rate(), latencyHint: 'interactive' });
      } catch (e) {
        audio = new AudioContext({ latencyHint: 'interactive' });  // the browser resamples
      }
      // A data: URL: a page from file:// may load no worklet from a file
      // (nor from a blob: URL there).
      const url = 'data:text/javascript;base64,' + btoa(workletSource);
      const ctx = audio;
      opening = ctx.audioWorklet.addModule(url).then(() => {
        if (audio !== ctx) return;
        node = new AudioWorkletNode(ctx, 'kormalinta-out', { numberOfInputs: 0, outputChannelCount: [1] });
        node.port.onmessage = event => heard(event.data);
        node.connect(ctx.destination);
        return new Promise(resolve => {
          const poll = () => {
            if (audio !== ctx) return resolve();
            const stamp = ctx.getOutputTimestamp();
            if (ctx.state === 'running' && stamp.performanceTime > 0 && stamp.contextTime > 0) resolve();
            else setTimeout(poll, 5);
          };
          ctx.resume().catch(() => {});
          poll();
        });
      }).catch(e => { console.warn('no sound: ' + e.message); close(); });
      return opening;
    }

    function close() {
      if (audio) audio.close().catch(() => {});
      audio = node = opening = null;
      delta = null;
      playedFrame = 0;
    }

    // How long the first frame must wait so that the sound of program time
    // 0 can leave with it: the audio path's latency and a margin.
    function startDelayMs() {
      if (!node) return 0;
      return Math.max(0, leaves(audio.currentTime) - performance.now()) + 20;
    }

    // Program sample n is to leave at origin + pictureDelay + n / rate: the
    // worklet's sample for context frame f is f * ratio + delta.
    function follow() {
      if (!node || !running || api.sync === null) return;
      const sr = audio.sampleRate, ratio = rate() / sr;
      const at = audio.currentTime;
      const frameFor0 = (at + (clock.origin + clock.pictureDelayMs - leaves(at)) / 1000) * sr;
      const d = -frameFor0 * ratio;
      // Set once, and again only when the clocks drift apart by 5 ms.
      if (delta === null || Math.abs(d - delta) > rate() * 0.005) {
        delta = d;
        node.port.postMessage({ delta, ratio });
      }
      api.sync.outputLatency = audio.outputLatency || 0;
      api.sync.baseLatency = audio.baseLatency || 0;
      pump();
    }

    // Renders the samples up to leadMs ahead of the one the worklet plays now.
    function pump() {
      if (!node || !running || delta === null) return;
      const played = Math.max(playedFrame, audio.currentTime * audio.sampleRate);
      const now = Math.floor(played * rate() / audio.sampleRate + delta);
      const target = now + Math.round(leadMs * rate() / 1000);
      if (!buffer) buffer = Module._malloc(4096 * 2);
      while (rendered < target) {
        const first = Math.max(rendered, now);
        const n = Math.min(4096, target - first);
        const from = Module._kormalinta_fill_audio_from(buffer, n, first);
        const samples = Module.HEAP16.slice(buffer >> 1, (buffer >> 1) + n);
        node.port.postMessage({ first: from, samples }, [samples.buffer]);
        rendered = from + n;
      }
    }

    let lastFollow = 0;
    function heard(message) {
      playedFrame = message.frame;
      const zero = message.zero;
      if (zero && api.sync && api.sync.soundMs === null) {
        api.sync.soundMs = zero.played ? leaves(zero.frame / audio.sampleRate) : NaN;
        if (api.sync.pictureMs !== null) api.sync.offsetMs = api.sync.soundMs - api.sync.pictureMs;
      }
      if (performance.now() - lastFollow > 1000) { lastFollow = performance.now(); follow(); }
      else pump();
    }

    return {
      open, close, follow, startDelayMs,
      reset() { rendered = 0; delta = null; },
      // The program asks: does a sound device pull samples (and run the ticks)?
      running: () => node !== null && audio.state === 'running' && delta !== null,
    };
  })();

  // The program's clock. With sound, it stands at program time 0 from the
  // start of the program until `origin`, which is set when the program
  // first sleeps: late enough for sample 0 to leave the page with the first
  // frame, which waits for it too.
  const clock = { frozen: false, base: 0, shift: 0, origin: 0, pictureDelayMs: 0 };
  clock.freeze = () => { clock.frozen = true; clock.base = performance.now(); clock.shift = 0; };
  clock.release = at => {
    clock.frozen = false;
    clock.origin = at;
    clock.shift = at - clock.base;
    if (pendingFrame) setTimeout(showPending, Math.max(0, at - performance.now()));
  };
  const holding = () => clock.frozen || performance.now() < clock.origin;

  const page = {
    now() { return clock.frozen ? clock.base : Math.max(clock.base, performance.now() - clock.shift); },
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
      const frame = { width, height, bgrx: Module.HEAPU8.slice(pointer, pointer + width * height * 4) };
      // Before program time 0 leaves the page, the latest frame waits.
      if (holding()) {
        const first = !pendingFrame;
        pendingFrame = true;
        screen.prepare(frame);
        if (first && !clock.frozen) setTimeout(showPending, Math.max(0, clock.origin - performance.now()));
        return;
      }
      pendingFrame = false;
      showNow(frame);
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
      return sound.running();
    },
    programEnded(code, screenText, report, detail) {
      running = false;
      api.ended = { code, screen: screenText, report, detail };
      sound.close();
      const lines = [];
      if (report) lines.push(report);
      if (detail) lines.push(detail);
      // A run-time error is shown over the screen; after a normal end the
      // closing screen stays as it is, with a way to start again.
      if (lines.length > 0) showStatus(lines.join('\n'), code !== 0, true);
      if (restartButton) restartButton.hidden = false;
    },
  };

  // The frame prepared while program time 0 has not left yet.
  let pendingFrame = false;
  function showPending() {
    if (pendingFrame) { pendingFrame = false; screen.present(); counted(); }
  }
  // At most one frame drawn between two paints of the page, and the newest:
  // one at once when none was since the last paint, the newest of those that
  // come faster than the display just before the next paint.
  let drawnThisFrame = false, newest = null;
  function showNow(frame) {
    if (drawnThisFrame) {
      newest = frame;
      return;
    }
    screen.show(frame);
    counted();
    drawnThisFrame = true;
    requestAnimationFrame(beforePaint);
  }
  function beforePaint() {
    drawnThisFrame = false;
    if (newest) {
      const frame = newest;
      newest = null;
      showNow(frame);
    }
  }
  function counted() {
    api.frames++;
    if (api.firstFrameMs === null) {
      api.firstFrameMs = performance.now();
      // The frame leaves the page with the next one the browser paints.
      requestAnimationFrame(painted => {
        if (api.sync && api.sync.pictureMs === null) {
          api.sync.pictureMs = Math.max(painted, api.firstFrameMs);
          if (api.sync.soundMs !== null) api.sync.offsetMs = api.sync.soundMs - api.sync.pictureMs;
        }
      });
    }
  }

  window.Module = {
    page,
    thisProgram: program,  // argv[0]: which of the programs in magview.js runs
    noInitialRun: true,
    print: line => console.log(line),
    printErr: line => console.warn(line),
    onRuntimeInitialized() {
      // A black screen, drawn as the program's will be: the canvas and the
      // scaler are ready before the first frame has to leave in time.
      screen.show({ width: 720, height: 400, bgrx: new Uint8Array(720 * 400 * 4) });
      api.ready = true;
      if ((params.get('autostart') === '1' || startWanted) && !fromFolder) start();
      else showStatus(root.dataset.prompt || 'Click or press a key to start', false, false);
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
      again.type = 'button';
      again.textContent = 'Start again';
      again.addEventListener('click', event => { event.stopPropagation(); start(); });
      status.appendChild(again);
    }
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
    // A new run starts from the issue's files alone (folder.html may have
    // given another folder before).
    const clear = path => {
      for (const name of FS.readdir(path)) {
        if (name === '.' || name === '..') continue;
        const child = path + '/' + name;
        if (FS.isDir(FS.lstat(child).mode)) { clear(child); FS.rmdir(child); } else FS.unlink(child);
      }
    };
    try { clear(root); } catch (e) { /* not there yet */ }
    mkdirs(root);
    if (issueFiles) {
      for (const [name, data] of Object.entries(issueFiles)) {
        if (name.endsWith('/')) { mkdirs(root + '/' + name); continue; }  // a folder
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
    // More host options from another script of the page (address.js: --goto).
    for (const extra of api.extraArguments || []) args.push(extra);
    return args;
  }

  // Starts the program; the audio context opens first (in the click or key
  // that starts it, as browsers ask), so that sample 0 can leave with the
  // first frame.
  function start(options) {
    if (running || starting) return;
    // A key or click while the program still loads starts it once loaded.
    if (!api.ready) { startWanted = true; return; }
    currentOptions = options || Object.fromEntries(params.entries());
    starting = true;
    started = true;
    status.hidden = true;
    if (restartButton) restartButton.hidden = true;
    const withSound = hasSound && !muted && !virtualClock();
    const ready = withSound ? sound.open() : Promise.resolve();
    ready.then(() => {
      starting = false;
      running = true;
      api.screens = [];
      api.sampleChunks = [];
      api.ended = null;
      api.firstFrameMs = null;
      sound.reset();
      clock.pictureDelayMs = withSound ? 8 : 0;  // half a frame of the display, on average
      clock.origin = clock.base = clock.shift = 0;
      api.sync = withSound ? { pictureMs: null, soundMs: null, offsetMs: null, outputLatency: 0, baseLatency: 0 } : null;
      writeFiles();
      if (withSound) clock.freeze();
      Module.callMain(argumentsFor(currentOptions));
      if (withSound) {
        clock.release(performance.now() + sound.startDelayMs());
        sound.follow();
      }
    });
  }

  // ---- Keys: the physical key and the character it types, through the
  // BIOS key table of the program; Alt+Enter switches full screen, as in
  // the window. The browser keeps its own few. ----
  const browserKeys = new Set(['F5', 'F11', 'F12']);
  document.addEventListener('keydown', event => {
    if (event.target.closest && event.target.closest('.text, input, textarea, button, label')) return;
    if (!running) {
      if (!started && !event.repeat && !fromFolder) { event.preventDefault(); start(); }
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
    if (callWithString(Module._kormalinta_key_down, event.code, text, mods) === 1) toggleFullscreen();
    wake();
  });

  // ---- Full screen: the player (screen and buttons), by its button or
  // Alt+Enter. Where the browser lets a page keep Esc in full screen
  // (Keyboard Lock), Esc stays the magazine's and holding it leaves full
  // screen; elsewhere Esc leaves full screen and the Esc button types Esc. ----
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (player.requestFullscreen) player.requestFullscreen().catch(() => {});
  }
  document.addEventListener('fullscreenchange', () => {
    const keyboard = navigator.keyboard;
    if (document.fullscreenElement && keyboard && keyboard.lock) keyboard.lock(['Escape']).catch(() => {});
    else if (keyboard && keyboard.unlock) keyboard.unlock();
    updateButtons();
  });

  function typeKeys(script) {
    if (!running) return;
    api.type(script);
    wake();
  }

  // ---- Touch: a tap on a title of the contents menu opens it; any other
  // tap is Up on the left half and Down on the right; a swipe is the arrow
  // of its direction. ----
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

  // The contents menu shows its titles white (0x0F), centred one above the
  // other, the current one white on red (0x4F). A tap on a title (the cells
  // of its text, or one beside them) is that many steps from the current
  // one; null: the tap is on no title. Text, not block graphics: the
  // pictures of a screen use the same colours.
  function menuSteps(row, column) {
    if (screen.pictureWidth() === 320 || row < 0 || row >= 25) return null;
    const base = Module._kormalinta_text_screen();
    const text = Module.HEAPU8.subarray(base, base + 4000);
    const isText = (r, c, attrs) => attrs.includes(text[(r * 80 + c) * 2 + 1]) && text[(r * 80 + c) * 2] < 0xB0;
    // The run of text in these colours on row r around column c, if it has a letter.
    const span = (r, c, attrs) => {
      if (c < 0 || c > 79 || !isText(r, c, attrs)) return null;
      let from = c, to = c;
      while (from > 0 && isText(r, from - 1, attrs)) --from;
      while (to < 79 && isText(r, to + 1, attrs)) ++to;
      for (let k = from; k <= to; ++k) if (text[(r * 80 + k) * 2] > 32) return { from, to };
      return null;
    };
    let current = null;
    for (let r = 0; r < 25 && !current; ++r) {
      for (let c = 0; c < 80 && !current; ++c) {
        const s = span(r, c, [0x4F]);
        if (s) current = { row: r, ...s };
      }
    }
    if (!current) return null;
    const centre = (current.from + current.to) / 2;
    for (const c of [column, column - 1, column + 1]) {
      const s = span(row, c, [0x0F, 0x4F]);
      if (s && Math.abs((s.from + s.to) / 2 - centre) <= 1) return row - current.row;
    }
    return null;
  }

  function updateButtons() {
    const mute = document.getElementById('mute');
    if (mute) {
      mute.textContent = muted ? 'Sound on' : 'Mute';
      mute.setAttribute('aria-pressed', muted ? 'true' : 'false');
    }
    const full = document.getElementById('fullscreen');
    if (full) {
      full.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
      full.hidden = !player.requestFullscreen;
    }
  }

  const restartButton = document.getElementById('restart');
  if (restartButton) restartButton.addEventListener('click', () => start());
  const escButton = document.getElementById('esc');
  if (escButton) escButton.addEventListener('click', () => typeKeys('esc'));
  const muteButton = document.getElementById('mute');
  if (muteButton) {
    if (hasSound) muteButton.addEventListener('click', () => api.setMuted(!muted));
    else muteButton.remove();
  }
  const fullButton = document.getElementById('fullscreen');
  if (fullButton) fullButton.addEventListener('click', toggleFullscreen);
  updateButtons();
  // A button clicked keeps no focus: the keyboard stays the program's.
  for (const button of document.querySelectorAll('#controls button')) {
    button.addEventListener('click', () => button.blur());
  }
  status.addEventListener('click', () => { if (!started && !fromFolder) start(); });
})();
