// page.js - the page around the game: one WebAssembly instance per game, the
// keyboard, taps, focus and visibility as events for the game's queue, the
// picture's size, the player's own data files, screenshots.
'use strict';

(function () {
  const EventKeyDown = 1, EventKeyUp = 2, EventBlur = 3, EventHide = 4, EventShow = 5;
  const Shift = 1, Ctrl = 2, Alt = 4, CapsLock = 8, NumLock = 16;  // host/web/web_keys.h
  const DataFiles = ['zeiger.scx', 'kanal.scx', 'gfx2.pal'];

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const overlay = document.getElementById('overlay');
  const ended = document.getElementById('ended');
  const output = document.getElementById('output');
  const again = document.getElementById('again');
  const defaultsButton = document.getElementById('defaults');
  // Desynchronized: the picture goes to the screen without waiting for the
  // page's own compositing, which costs the main thread less every frame.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });

  // What embedding pages and tests read: frames shown by this game, its exit code
  // (null while it runs), what it wrote, and when the first game showed its
  // first frame (ms from the navigation's start).
  const splash = window.splash = { frames: 0, exitCode: null, running: false, games: 0, output: '',
                                   firstFrameMs: null };

  let compiled = null;     // the WebAssembly.Module, compiled once
  let game = null;         // the module object of the game that runs now
  let starting = false;
  const ownFiles = {};     // name -> Uint8Array, or {rgba, width, height} for a PNG

  // ------------------------------------------------------------------ picture size

  // The largest 4:3 box in device pixels; whole-number factors per axis (5:6
  // makes 4:3 exactly) when such a box is nearly as large.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const W = Math.floor(stage.clientWidth * dpr), H = Math.floor(stage.clientHeight * dpr);
    let w, h;
    if (W * 3 >= H * 4) { h = H; w = Math.floor(H * 4 / 3); } else { w = W; h = Math.floor(W * 3 / 4); }
    for (let fy = Math.floor(h / 200); fy >= 1; fy--) {
      const fx = Math.round(fy * 5 / 6);
      const iw = 320 * fx, ih = 200 * fy;
      if (fx < 1 || iw > W || ih > H) continue;
      if (ih < 0.85 * h) break;
      if (Math.abs(iw / ih / (4 / 3) - 1) <= 0.03) { w = iw; h = ih; break; }
    }
    canvas.style.width = (Math.max(w, 1) / dpr) + 'px';
    canvas.style.height = (Math.max(h, 1) / dpr) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  if (window.matchMedia) {
    // A change of devicePixelRatio (zoom, another monitor) fires no resize everywhere.
    let query = null;
    const watch = () => {
      if (query) query.removeEventListener('change', watch);
      query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', watch);
      fit();
    };
    watch();
  }
  fit();

  // ------------------------------------------------------------------ the game

  function send(kind, code, modifiers) {
    if (game && splash.running) game.splashEvents.push({ kind, code, modifiers, at: performance.now() });
  }

  function showText(text) {
    splash.output += text + '\n';
    output.textContent = splash.output;
  }

  // The rectangle (x, y, w, h) of the picture changed; w is 0 when nothing did.
  // The ImageData is a view of the game's memory, made again only when that moves.
  let picture = null;
  function paint(rgba, x, y, w, h, frames) {
    if (!picture || picture.data.buffer !== rgba.buffer || picture.data.byteOffset !== rgba.byteOffset)
      picture = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), 320, 200);
    if (w > 0) context.putImageData(picture, 0, 0, x, y, w, h);
    splash.frames = frames;
    if (splash.firstFrameMs === null) splash.firstFrameMs = performance.now();
  }

  function gameEnded(status) {
    splash.running = false;
    splash.exitCode = status;
    again.textContent = (status === 0 ? 'The game has ended.' : 'The game stopped with exit code ' + status + '.') +
      ' Press a key or tap to play again.';
    ended.hidden = false;
  }

  async function compile() {
    if (compiled) return compiled;
    try {
      compiled = await WebAssembly.compileStreaming(fetch('splash.wasm'));
    } catch (e) {
      // A server that does not say application/wasm.
      const bytes = await (await fetch('splash.wasm')).arrayBuffer();
      compiled = await WebAssembly.compile(bytes);
    }
    return compiled;
  }

  // A PNG in the game's colours, as png2scx makes it, with the palette the game will use.
  function mapPicture(m, picture, palette) {
    const rgba = m._malloc(picture.rgba.length), pal = m._malloc(768), size = m._malloc(4);
    m.HEAPU8.set(picture.rgba, rgba);
    m.HEAPU8.set(palette.subarray(0, 768), pal);
    const scx = m._SplashMapPicture(rgba, picture.width, picture.height, pal, size);
    const bytes = m.HEAPU8.slice(scx, scx + m.HEAPU32[size >> 2]);
    [rgba, pal, size, scx].forEach(p => m._free(p));
    return bytes;
  }

  async function start() {
    if (starting || splash.running) return;
    starting = true;
    splash.exitCode = null;
    splash.output = '';
    output.textContent = '';
    ended.hidden = true;
    splash.games++;
    let module;
    try {
      module = await compile();
    } catch (e) {
      starting = false;
      showText('The game cannot start here: ' + e.message +
               ' (the page must come from a web server, not from a file).');
      return;
    }
    const m = {
      noInitialRun: true,
      splashEvents: [],
      splashPaint: paint,
      splashEnded: gameEnded,
      print: showText,
      printErr: showText,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then(instance => receive(instance, module));
        return {};
      },
    };
    await createSplash(m);
    m.FS.mkdir('/game');
    const fileOf = name => ownFiles[name] instanceof Uint8Array ? ownFiles[name] : m.FS.readFile('/default/' + name);
    const palette = fileOf('gfx2.pal');
    for (const name of DataFiles) {
      const own = ownFiles[name];
      const bytes = own && !(own instanceof Uint8Array) ? mapPicture(m, own, palette) : fileOf(name);
      m.FS.writeFile('/game/' + name, bytes);
    }
    m.FS.chdir('/game');
    game = m;
    splash.running = true;
    starting = false;
    try {
      m.callMain([]);
    } catch (e) {
      if (!(e && e.name === 'ExitStatus') && e !== 'unwind') throw e;
    }
  }

  // An exit inside a resumed frame surfaces as an uncaught ExitStatus: it is
  // the game's normal end, already reported through splashEnded.
  window.addEventListener('error', e => {
    if (e.error && e.error.name === 'ExitStatus') e.preventDefault();
  });
  window.addEventListener('unhandledrejection', e => {
    if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
  });

  // ------------------------------------------------------------------ keyboard

  const GameKeys = /^(Key[A-Z]|Digit[0-9]|Numpad.+|F([1-46-9]|10)|Arrow(Up|Down|Left|Right)|Space|Enter|Tab|Backspace|Escape|Minus|Equal|Bracket(Left|Right)|Semicolon|Quote|Backquote|Backslash|IntlBackslash|Comma|Period|Slash|Home|End|PageUp|PageDown|Insert|Delete|Pause)$/;
  const ModifierKeys = /^(Shift|Control|Alt|Meta|OS)(Left|Right)$|^(CapsLock|NumLock|ScrollLock)$/;

  function modifiers(e) {
    return (e.shiftKey ? Shift : 0) | (e.ctrlKey ? Ctrl : 0) | (e.altKey ? Alt : 0) |
      (e.getModifierState && e.getModifierState('CapsLock') ? CapsLock : 0) |
      (e.getModifierState && e.getModifierState('NumLock') ? NumLock : 0);
  }

  // The browser keeps its combinations and F5, F11, F12 (the game still sees
  // them); the game's keys and the keys that would scroll the page go to the
  // game alone.
  function preventsDefault(e) {
    if (e.ctrlKey || e.metaKey || e.altKey) return false;
    return GameKeys.test(e.code);
  }

  function keyDown(e) {
    if (preventsDefault(e)) e.preventDefault();
    // Alt+Enter is full screen, as in the window; the game sees nothing of it
    // (host/web/web_keys.h), and only this handler may ask for full screen.
    if (e.altKey && !e.ctrlKey && !e.metaKey && (e.code === 'Enter' || e.code === 'NumpadEnter') && !e.repeat) {
      e.preventDefault();
      toggleFullscreen();
    }
    if (!splash.running) {
      if (!e.repeat && !ModifierKeys.test(e.code) && !e.ctrlKey && !e.metaKey && !/^F(5|11|12)$/.test(e.code) &&
          splash.exitCode !== null) start();
      return;
    }
    if (!e.repeat) send(EventKeyDown, e.code, modifiers(e));
  }

  function keyUp(e) {
    if (preventsDefault(e)) e.preventDefault();
    send(EventKeyUp, e.code, modifiers(e));
  }

  canvas.addEventListener('keydown', keyDown);
  canvas.addEventListener('keyup', keyUp);

  // ------------------------------------------------------------------ focus and taps

  canvas.addEventListener('blur', () => {
    send(EventBlur, '', 0);
    overlay.hidden = false;
  });
  canvas.addEventListener('focus', () => { overlay.hidden = true; });
  overlay.addEventListener('pointerdown', e => { e.preventDefault(); canvas.focus({ preventScroll: true }); });

  // A tap on the picture is a press of Space, for a phone.
  let tapping = false;
  function tapDown(e) {
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    if (!splash.running) {
      if (splash.exitCode !== null) start();
      return;
    }
    if (e.target !== canvas || tapping) return;
    tapping = true;
    send(EventKeyDown, 'Space', 0);
  }
  function tapUp() {
    if (!tapping) return;
    tapping = false;
    send(EventKeyUp, 'Space', 0);
  }
  canvas.addEventListener('pointerdown', tapDown);
  ended.addEventListener('pointerdown', tapDown);
  window.addEventListener('pointerup', tapUp);
  window.addEventListener('pointercancel', tapUp);

  document.addEventListener('visibilitychange', () => send(document.hidden ? EventHide : EventShow, '', 0));

  // ------------------------------------------------------------------ buttons

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    canvas.focus({ preventScroll: true });
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // 1600 x 1200: 4:3 with whole factors on both axes (5 across, 6 down).
  document.getElementById('screenshot').addEventListener('click', () => {
    const shot = document.createElement('canvas');
    shot.width = 1600;
    shot.height = 1200;
    const c = shot.getContext('2d');
    c.imageSmoothingEnabled = false;
    c.drawImage(canvas, 0, 0, 1600, 1200);
    shot.toBlob(blob => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'splash.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
    canvas.focus({ preventScroll: true });
  });

  defaultsButton.addEventListener('click', () => {
    for (const name of Object.keys(ownFiles)) delete ownFiles[name];
    defaultsButton.hidden = true;
    restart();
  });

  // ------------------------------------------------------------------ the player's files

  // Which data file a dropped file replaces: by its name; a PNG is a picture,
  // the channel unless its name says zeiger.
  function dataFileFor(name) {
    const lower = name.toLowerCase();
    if (lower.endsWith('.pal')) return 'gfx2.pal';
    const base = lower.startsWith('zeiger') ? 'zeiger.scx' : lower.startsWith('kanal') ? 'kanal.scx' : null;
    if (lower.endsWith('.png')) return base || 'kanal.scx';
    return base;
  }

  async function decodePng(file) {
    const bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const c = document.createElement('canvas');
    c.width = bitmap.width;
    c.height = bitmap.height;
    const g = c.getContext('2d', { willReadFrequently: true });
    g.drawImage(bitmap, 0, 0);
    const data = g.getImageData(0, 0, bitmap.width, bitmap.height);
    return { rgba: new Uint8Array(data.data.buffer), width: bitmap.width, height: bitmap.height };
  }

  async function takeFiles(files) {
    const refused = [];
    let taken = 0;
    for (const file of files) {
      const target = dataFileFor(file.name);
      if (!target) { refused.push(file.name); continue; }
      try {
        ownFiles[target] = file.name.toLowerCase().endsWith('.png') ? await decodePng(file)
                                                                    : new Uint8Array(await file.arrayBuffer());
        taken++;
      } catch (e) {
        refused.push(file.name + ' (' + e.message + ')');
      }
    }
    if (taken) {
      defaultsButton.hidden = false;
      await restart();
    }
    if (refused.length) {
      showText('Not used: ' + refused.join(', ') + '. The game reads kanal.scx, zeiger.scx and gfx2.pal, or a PNG.');
    }
    canvas.focus({ preventScroll: true });
  }

  // The running game is dropped for a fresh one on the new data.
  async function restart() {
    if (game && splash.running) {
      splash.running = false;
      game.splashStopped = true;
      game.splashPaint = () => {};
      game.splashEnded = () => {};
    }
    game = null;
    await start();
  }

  document.getElementById('pick').addEventListener('change', e => takeFiles(Array.from(e.target.files)));
  document.addEventListener('dragover', e => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', e => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files.length) takeFiles(Array.from(e.dataTransfer.files));
  });

  splash.takeFiles = takeFiles;
  splash.restart = restart;
  canvas.focus({ preventScroll: true });
  start();
})();
