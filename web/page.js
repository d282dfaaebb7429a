// page.js - the page around the game: one WebAssembly instance per game, the
// keyboard, taps, gamepads, focus and visibility as events for the game's
// queue, the picture's size, the player's own data files, messages,
// screenshots, recordings and links that replay a game, and the offline copy.
'use strict';

(function () {
  const EventKeyDown = 1, EventKeyUp = 2, EventBlur = 3, EventHide = 4, EventShow = 5;
  const Shift = 1, Ctrl = 2, Alt = 4, CapsLock = 8, NumLock = 16;  // host/web/web_keys.h
  const DataFiles = ['zeiger.scx', 'kanal.scx', 'gfx2.pal'];
  const PadControls = 17;          // host/gamepad.h: the standard mapping's buttons
  const RecordingMax = 16 << 20;   // bytes of a recording file or of a link's text
  const LinkKey = 'rec=';          // the address's fragment: #rec=...

  const $ = id => document.getElementById(id);
  const canvas = $('screen'), stage = $('stage'), overlay = $('overlay'), ended = $('ended'), again = $('again');
  const messageBox = $('message'), messageText = $('messageText'), output = $('output');
  const defaultsButton = $('defaults'), newGameButton = $('newGame'), saveButton = $('save'), linkButton = $('link');
  // Desynchronized: the picture goes to the screen without waiting for the
  // page's own compositing, which costs the main thread less every frame.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });

  // What embedding pages and tests read: frames shown by this game, its exit code
  // (null while it runs), what it wrote, when the first game showed its first
  // frame (ms from the navigation's start), the message shown, the recording
  // being replayed (its name) and the last link made.
  const splash = window.splash = { frames: 0, exitCode: null, running: false, games: 0, output: '',
                                   firstFrameMs: null, message: '', replaying: null, link: null,
                                   offline: false };
  // Set before the page loads (or ?trace in its address): every game keeps
  // its trace lines, as splash-headless --trace writes them.
  const tracing = window.splashTrace === true || new URLSearchParams(location.search).has('trace');

  let compiled = null;     // the WebAssembly.Module, compiled once
  let game = null;         // the module object of the game that runs or ran last
  let starting = 0;        // games asked for that have not started yet
  let finished = null;     // what the last game left when it ended: {recording, trace, traceSha256}
  let pendingReplay = null;  // a replay that waits for its data files: {text, name}
  const ownFiles = {};     // data file name -> {bytes} or {rgba, width, height}, with the file's own name

  // ------------------------------------------------------------------ messages

  // Names and texts from outside, without line breaks or other control characters.
  // Outside text as every program shows it (files/quote.h): control bytes as
  // \xNN (of their UTF-8), the marks that turn text around or hide it (and a
  // lone surrogate) as \uNNNN. Backslashes stay: the game's messages come escaped.
  const printable = text => String(text).replace(
    /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069\u200e\u200f\u061c\ufeff\ud800-\udfff]/gu, c => {
      const code = c.charCodeAt(0), hex = (n, width) => n.toString(16).padStart(width, '0');
      if (code < 0x80) return '\\x' + hex(code, 2);
      if (code < 0xa0) return '\\xc2\\x' + hex(code, 2);
      return '\\u' + hex(code, 4);
    });

  // One message at a time: each new one replaces the one before. gameText is
  // what the game itself wrote, shown as it wrote it.
  function say(text, gameText = '') {
    splash.message = text;
    messageText.textContent = text;
    output.textContent = gameText;
    messageBox.hidden = !text && !gameText;
  }

  function ownList() {
    return DataFiles.filter(name => ownFiles[name]).map(name => 'your ' + printable(ownFiles[name].name));
  }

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
  if (window.ResizeObserver) new ResizeObserver(fit).observe(stage);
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

  function gameWrote(text) {
    splash.output += text + '\n';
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

  // A text the game's instance hands over (a C string in its memory).
  const textAt = (m, pointer) => pointer ? m.UTF8ToString(pointer) : null;

  // What the game keeps, taken while it still runs: its exit takes it away.
  function takeLeavings(m) {
    return { recording: textAt(m, m._SplashRecording()), trace: textAt(m, m._SplashTrace()),
             traceSha256: textAt(m, m._SplashTraceSha256()) };
  }

  function gameEnded(m, status) {
    finished = takeLeavings(m);
    splash.running = false;
    splash.exitCode = status;
    const replay = m.splashReplay;
    const what = replay ? 'The replay of ' + replay + ' has' : 'The game has';
    again.textContent = (status === 0 ? what + ' ended.' : what + ' stopped with exit code ' + status + '.') +
      ' Press a key or tap to play again.';
    ended.hidden = false;
    newGameButton.hidden = true;
    if (status !== 0 || splash.output) {
      const own = ownList();
      const on = replay ? ' replaying ' + replay : own.length ? ' playing ' + own.join(', ') : ' playing the default data';
      say((status === 0 ? 'The game ended' : 'The game stopped with exit code ' + status) + on + '.', splash.output.trimEnd());
    }
    watchPads();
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

  // Hands bytes to the game's function fn as they are (NULs too), with their
  // count; a C string out.
  function callWithBytes(m, fn, bytes) {
    const p = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, p);
    const answer = textAt(m, m[fn](p, bytes.length));
    m._free(p);
    return answer;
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

  // A game's instance with the data files in /game, ready for main; for a
  // replay, checked by the game's own reader of recordings. {m} or {error}.
  async function makeGame(replay) {
    const module = await compile();
    const m = {
      noInitialRun: true,
      splashEvents: [],
      splashPaint: paint,
      splashEnded: status => gameEnded(m, status),
      splashPads: padLevels,
      splashReplay: replay ? replay.name : null,
      print: gameWrote,
      printErr: gameWrote,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then(instance => receive(instance, module));
        return {};
      },
    };
    await createSplash(m);
    m.FS.mkdir('/game');
    const fileOf = name => ownFiles[name] && ownFiles[name].bytes ? ownFiles[name].bytes
                                                                 : m.FS.readFile('/default/' + name);
    const palette = fileOf('gfx2.pal');
    for (const name of DataFiles) {
      const own = ownFiles[name];
      const bytes = own && own.rgba ? mapPicture(m, own, palette) : fileOf(name);
      m.FS.writeFile('/game/' + name, bytes);
    }
    m.FS.chdir('/game');
    if (tracing) m._SplashTraceOn();
    if (replay) {
      const error = callWithBytes(m, '_SplashPrepareReplay', replay.bytes);
      if (error) return { error };
    }
    return { m };
  }

  // The game that runs is dropped; it never wakes again.
  function dropGame() {
    if (game && splash.running) {
      finished = takeLeavings(game);
      splash.running = false;
      game.splashStopped = true;
      game.splashPaint = () => {};
      game.splashEnded = () => {};
    }
  }

  // A fresh game, or the replay {text, name} of a recording, after the games
  // asked for before. A replay that cannot start leaves the game that runs as
  // it is and says why; the answer is then false. The message shown stays
  // when keepMessage is set.
  let queue = Promise.resolve();
  function start(replay = null, keepMessage = false) {
    starting++;
    const run = queue.then(() => startNow(replay, keepMessage)).finally(() => { starting--; });
    queue = run.catch(() => {});
    return run;
  }

  // A fresh game by a key, a tap or a pad after the end; one for many.
  function startAgain() {
    if (!starting) start();
  }

  async function startNow(replay, keepMessage) {
    if (location.protocol === 'file:') {
      say(printable(decodeURIComponent(location.pathname.split('/').pop() || 'index.html')) +
          ' was opened as a file: the game runs only when the page comes from a web server ' +
          '(scripts/web.sh serve, then http://127.0.0.1:8000/).');
      return false;
    }
    let made;
    try {
      made = await makeGame(replay);
    } catch (e) {
      say('splash.wasm did not load: ' + printable(e.message) + '. Reload the page to try again.');
      return false;
    }
    if (made.error) {
      const wait = /are not the recording's/.test(made.error);
      pendingReplay = wait ? replay : null;
      say(replay.name + ': ' + printable(made.error) + (wait
        ? '. Drop those files on the page (or pick them with Open…), and it plays.'
        : '.'));
      return false;
    }
    const m = made.m;
    dropGame();
    if (!replay && location.hash) history.replaceState(null, '', location.pathname + location.search);
    splash.exitCode = null;
    splash.output = '';
    splash.replaying = replay ? replay.name : null;
    splash.games++;
    finished = null;
    ended.hidden = true;
    newGameButton.hidden = !replay;
    if (!keepMessage) say('');
    game = m;
    splash.running = true;
    try {
      m.callMain([]);
    } catch (e) {
      if (!(e && e.name === 'ExitStatus') && e !== 'unwind') throw e;
    }
    return true;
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
          splash.exitCode !== null) startAgain();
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

  // ------------------------------------------------------------------ focus, clicks and taps

  canvas.addEventListener('blur', () => {
    send(EventBlur, '', 0);
    overlay.hidden = false;
  });
  canvas.addEventListener('focus', () => { overlay.hidden = true; });
  overlay.addEventListener('pointerdown', e => { e.preventDefault(); canvas.focus({ preventScroll: true }); });

  // A tap of a finger or a pen on the picture is a press of Space, for a
  // phone; a mouse click only gives the picture the keyboard. After the end,
  // either starts a fresh game.
  let tapping = null;  // the pointer whose tap holds Space
  function pointerDown(e) {
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    if (!splash.running) {
      if (splash.exitCode !== null) startAgain();
      return;
    }
    if (e.target !== canvas || e.pointerType === 'mouse' || tapping !== null) return;
    tapping = e.pointerId;
    send(EventKeyDown, 'Space', 0);
  }
  function pointerUp(e) {
    if (tapping === null || e.pointerId !== tapping) return;
    tapping = null;
    send(EventKeyUp, 'Space', 0);
  }
  canvas.addEventListener('pointerdown', pointerDown);
  ended.addEventListener('pointerdown', pointerDown);
  window.addEventListener('pointerup', pointerUp);
  window.addEventListener('pointercancel', pointerUp);

  document.addEventListener('visibilitychange', () => send(document.hidden ? EventHide : EventShow, '', 0));

  // ------------------------------------------------------------------ gamepads

  // The game polls the pads once a frame, where it takes its keys; which
  // control does what is the game's (host/gamepad.h). Pads the browser
  // does not map as standard are read in the standard order all the same.
  let padsSeen = false;
  function padLevels() {
    if (!padsSeen || !navigator.getGamepads) return null;
    let levels = null;
    for (const pad of navigator.getGamepads()) {
      if (!pad || pad.connected === false) continue;
      levels = levels || new Array(PadControls).fill(0);
      for (let i = 0; i < PadControls && i < pad.buttons.length; i++) {
        const b = pad.buttons[i];
        const level = Math.round(Math.min(1, b.value || (b.pressed ? 1 : 0)) * 1000);
        if (level > levels[i]) levels[i] = level;
      }
    }
    return levels;
  }

  // After the end, a press of any control starts a fresh game, as a key does.
  let watching = false;
  function watchPads() {
    if (watching || !padsSeen || splash.running) return;
    watching = true;
    let before = padLevels();
    const look = () => {
      if (splash.running) { watching = false; return; }
      const now = padLevels();
      if (now && splash.exitCode !== null && now.some((v, i) => v > 0 && !(before && before[i] > 0))) {
        watching = false;
        startAgain();
        return;
      }
      before = now;
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }
  window.addEventListener('gamepadconnected', () => {
    padsSeen = true;
    watchPads();
  });

  // ------------------------------------------------------------------ buttons

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    canvas.focus({ preventScroll: true });
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // 1600 x 1200: 4:3 with whole factors on both axes (5 across, 6 down).
  $('screenshot').addEventListener('click', () => {
    const shot = document.createElement('canvas');
    shot.width = 1600;
    shot.height = 1200;
    const c = shot.getContext('2d');
    c.imageSmoothingEnabled = false;
    c.drawImage(canvas, 0, 0, 1600, 1200);
    shot.toBlob(blob => download(blob, 'splash.png'), 'image/png');
    canvas.focus({ preventScroll: true });
  });

  // The game played so far (or the last one, once it has ended), as splash --record writes it.
  function recording() {
    if (splash.running && game) return textAt(game, game._SplashRecording());
    return finished ? finished.recording : null;
  }

  saveButton.addEventListener('click', () => {
    const text = recording();
    canvas.focus({ preventScroll: true });
    if (!text) return;
    const stamp = new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-');
    download(new Blob([text], { type: 'text/plain' }), 'splash-' + stamp + '.rec');
  });

  // base64url without padding, and back.
  function toBase64Url(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  async function squeeze(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return toBase64Url(new Uint8Array(await new Response(stream).arrayBuffer()));
  }

  // The link's recording, as bytes; at most RecordingMax of them are made.
  // The packed bytes go in by pieces of LinkPiece, each of which inflates to
  // at most about a thousand times its size, and the inflated ones are
  // counted as they come: the reading stops near the limit, whatever the
  // link would inflate to.
  const LinkPiece = 1024;
  async function unsqueeze(packed) {
    const bytes = fromBase64Url(packed);
    const inflate = new DecompressionStream('deflate-raw');
    const writer = inflate.writable.getWriter(), reader = inflate.readable.getReader();
    const feeding = (async () => {
      for (let at = 0; at < bytes.length; at += LinkPiece) await writer.write(bytes.subarray(at, at + LinkPiece));
      await writer.close();
    })();
    feeding.catch(() => {});  // its failure is the reader's too
    const parts = [];
    let size = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > RecordingMax) throw new Error('it holds more than ' + (RecordingMax >> 20) + ' MB');
        parts.push(value);
      }
      await feeding;
    } catch (e) {
      reader.cancel().catch(() => {});
      writer.abort().catch(() => {});
      throw e;
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  // The page's address with the recording in its fragment.
  async function linkFor(text) {
    return location.origin + location.pathname + location.search + '#' + LinkKey + await squeeze(text);
  }

  linkButton.addEventListener('click', async () => {
    canvas.focus({ preventScroll: true });
    const text = recording();
    if (!text) return;
    const link = await linkFor(text);
    history.replaceState(null, '', link);
    splash.link = link;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) {
      // No clipboard here: the address bar has it.
    }
    say((copied ? 'Link copied' : 'The link is in the address bar') + ' (' + link.length + ' characters): ' +
        'opened anywhere, it replays this game as played so far.');
  });

  // A link's game, from the address's fragment.
  async function openLink() {
    if (!location.hash.startsWith('#' + LinkKey)) return false;
    let bytes;
    try {
      bytes = await unsqueeze(location.hash.slice(1 + LinkKey.length));
    } catch (e) {
      say('This link holds no game the page can read (' + printable(e.message || e.name) + ').');
      return false;
    }
    return start({ bytes, name: 'This link' });
  }
  window.addEventListener('hashchange', () => {
    if (location.hash.startsWith('#' + LinkKey) && location.href !== splash.link) openLink();
  });

  newGameButton.addEventListener('click', () => {
    start();
    canvas.focus({ preventScroll: true });
  });

  defaultsButton.addEventListener('click', () => {
    for (const name of Object.keys(ownFiles)) delete ownFiles[name];
    defaultsButton.hidden = true;
    start();
    canvas.focus({ preventScroll: true });
  });

  // ------------------------------------------------------------------ the player's files

  // Which data file a dropped file replaces: by its name; a PNG is a picture,
  // the channel unless its name says zeiger. A .rec is a recording to replay.
  function dataFileFor(name) {
    const lower = name.toLowerCase();
    if (lower.endsWith('.rec')) return 'recording';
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

  // Data files first, so that a recording dropped with them plays on them.
  async function takeFiles(files) {
    const refused = [];
    let taken = 0, replay = null;
    for (const file of files) {
      const target = dataFileFor(file.name);
      const name = printable(file.name);
      if (!target) { refused.push(name); continue; }
      try {
        if (target === 'recording') {
          if (file.size > RecordingMax) throw new Error('larger than ' + (RecordingMax >> 20) + ' MB');
          replay = { bytes: new Uint8Array(await file.arrayBuffer()), name };
        } else {
          const own = file.name.toLowerCase().endsWith('.png') ? await decodePng(file)
                                                               : { bytes: new Uint8Array(await file.arrayBuffer()) };
          own.name = name;
          ownFiles[target] = own;
          taken++;
        }
      } catch (e) {
        refused.push(name + ' (' + printable(e.message || e.name).replace(/\.$/, '') + ')');
      }
    }
    if (taken) defaultsButton.hidden = false;
    replay = replay || (taken ? pendingReplay : null);
    let started = false;
    if (replay) started = await start(replay);
    if (!started && taken) await start(null, replay !== null);
    if (started) pendingReplay = null;
    if (refused.length) {
      say('Not used: ' + refused.join(', ') + '. The page takes kanal.scx, zeiger.scx, gfx2.pal, a PNG, ' +
          'or a .rec recording.');
    }
    canvas.focus({ preventScroll: true });
  }

  $('pick').addEventListener('change', e => {
    takeFiles(Array.from(e.target.files));
    e.target.value = '';
  });
  document.addEventListener('dragover', e => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', e => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files.length) takeFiles(Array.from(e.dataTransfer.files));
  });

  // ------------------------------------------------------------------ for tests and embedding pages

  splash.takeFiles = takeFiles;
  splash.restart = () => start();
  splash.recording = recording;
  splash.linkFor = linkFor;
  // The trace lines of the game that runs (or ran last), when games keep them.
  splash.trace = () => {
    const text = splash.running && game ? textAt(game, game._SplashTrace()) : finished && finished.trace;
    return text === null || text === undefined ? null : text.split('\n').slice(0, -1);
  };
  splash.traceSha256 = () => splash.running && game ? textAt(game, game._SplashTraceSha256())
                                                    : finished && finished.traceSha256;

  // ------------------------------------------------------------------ offline

  // The page's own files are kept by sw.js; after the first visit the page
  // loads and plays without the network.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(() => {
      splash.offline = true;
    }).catch(() => {});
  }

  canvas.focus({ preventScroll: true });
  openLink().then(opened => { if (!opened && !splash.running) start(null, true); });
})();
