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
  const DataFileMax = 64 << 20;    // bytes of a data file a recording can name (its hash's limit)
  const LinkKey = 'rec=';          // the address's fragment: #rec=...

  const $ = id => document.getElementById(id);
  const canvas = $('screen'), stage = $('stage'), overlay = $('overlay'), ended = $('ended'), again = $('again');
  const messageBox = $('message'), messageText = $('messageText'), output = $('output');
  const messageAction = $('messageAction'), aimText = $('aim');
  const defaultsButton = $('defaults'), newGameButton = $('newGame'), saveButton = $('save'), linkButton = $('link');
  const endButton = $('endGame'), scalingButton = $('scaling');
  // The game runs in worker.js and draws on the picture's canvas from there:
  // the main thread only passes events and shows what the game says.
  // A page opened as a file has none, nor a browser without OffscreenCanvas:
  // each says why (startNow).
  const worker = location.protocol === 'file:' || !canvas.transferControlToOffscreen ? null
                                                                                     : new Worker('worker.js');
  if (worker) {
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({ type: 'canvas', canvas: offscreen }, [offscreen]);
    // The WebAssembly is compiled here, from the fetch that index.html's
    // preload began with the page's, and handed to the worker.
    WebAssembly.compileStreaming(fetch('splash.wasm'))
      .catch(() => fetch('splash.wasm').then(r => r.arrayBuffer()).then(bytes => WebAssembly.compile(bytes)))
      .then(module => worker.postMessage({ type: 'module', module }),
            e => worker.postMessage({ type: 'module', error: String(e && e.message || e) }));
  }

  // What embedding pages and tests read: frames shown by this game (as last
  // heard, a few times a second; countFrames asks), its exit code (null while
  // it runs), what it wrote, when the first game showed its first frame (ms
  // from the navigation's start), the message shown, the recording being
  // replayed (its name), the last link made, the pads connected and whether
  // the page listens for pads.
  const splash = window.splash = { frames: 0, exitCode: null, running: false, games: 0, output: '',
                                   firstFrameMs: null, message: '', replaying: null, link: null,
                                   offline: false, fill: false, aim: '', update: false,
                                   pads: 0, padsListening: false };
  // Set before the page loads (or ?trace in its address): every game keeps
  // its trace lines, as splash-headless --trace writes them.
  const tracing = window.splashTrace === true || new URLSearchParams(location.search).has('trace');

  let starting = 0;        // games asked for that have not started yet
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

  // A clause from outside, to go inside a sentence of the page's: no final period.
  const clause = text => printable(text).trim().replace(/[.\s]+$/, '');

  // One message at a time: each new one replaces the one before. gameText is
  // what the game itself wrote, shown as it wrote it. A message closes by
  // itself after a few seconds, longer for a longer one; one with an action
  // ({label, run}) waits for the player's choice.
  let messageTimer = 0;
  let swRegistration = null;
  // Reload: a waiting new version first, as the update's own Reload does.
  const reloadAction = { label: 'Reload', run: () => {
    const waiting = swRegistration && swRegistration.waiting;
    if (waiting && navigator.serviceWorker.controller) {
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
      waiting.postMessage('skipWaiting');
    } else {
      location.reload();
    }
  } };
  function say(text, gameText = '', action = null) {
    clearTimeout(messageTimer);
    splash.message = text;
    messageText.textContent = text;
    output.textContent = gameText;
    messageAction.hidden = !action;
    messageAction.textContent = action ? action.label : '';
    messageAction.onclick = action ? action.run : null;
    messageBox.hidden = !text && !gameText;
    if (!messageBox.hidden && !action) {
      const ms = Math.min(9000, 4000 + 40 * (text.length + gameText.length));
      messageTimer = setTimeout(() => say(''), ms);
    }
  }
  $('messageClose').addEventListener('click', () => {
    say('');
    canvas.focus({ preventScroll: true });
  });

  function ownList() {
    return DataFiles.filter(name => ownFiles[name]).map(name => 'your ' + printable(ownFiles[name].name));
  }

  // ------------------------------------------------------------------ picture size

  // In device pixels, as the window does (host/convert.h, WholePicture): the
  // largest whole factors across and down that fit and keep 4:3 to within a
  // 24th, so that every pixel of the game is as wide and as tall as the
  // next; where none fits, or when the player asks to fill the screen, the
  // largest 4:3 box.
  function wholeFactors(W, H) {
    for (let fy = Math.floor(H / 200); fy >= 1; fy--) {
      for (const fx of [Math.round(fy * 5 / 6), Math.floor(fy * 5 / 6), Math.ceil(fy * 5 / 6)]) {
        if (fx >= 1 && 320 * fx <= W && Math.abs(fx * 6 - fy * 5) * 24 <= fy * 5) return [fx, fy];
      }
    }
    return null;
  }
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const W = Math.floor(stage.clientWidth * dpr), H = Math.floor(stage.clientHeight * dpr);
    let w, h;
    if (W * 3 >= H * 4) { h = H; w = Math.floor(H * 4 / 3); } else { w = W; h = Math.floor(W * 3 / 4); }
    const whole = splash.fill ? null : wholeFactors(W, H);
    if (whole) { w = 320 * whole[0]; h = 200 * whole[1]; }
    canvas.style.width = (Math.max(w, 1) / dpr) + 'px';
    canvas.style.height = (Math.max(h, 1) / dpr) + 'px';
  }
  try {
    splash.fill = localStorage.getItem('splash-fill') === '1';
  } catch (e) {
    // No storage here: whole pixels.
  }
  function showScaling() {
    scalingButton.setAttribute('aria-pressed', String(splash.fill));
    scalingButton.textContent = splash.fill ? 'Whole pixels' : 'Fill screen';
  }
  showScaling();
  function toggleScaling() {
    splash.fill = !splash.fill;
    try {
      localStorage.setItem('splash-fill', splash.fill ? '1' : '0');
    } catch (e) {
      // Kept for this visit only.
    }
    showScaling();
    fit();
    canvas.focus({ preventScroll: true });
  }
  scalingButton.addEventListener('click', toggleScaling);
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

  // The worker's answers to the page's questions, by their number.
  let asked = 0;
  const answers = new Map();
  function call(type, data = {}) {
    if (!worker) return Promise.resolve({ value: null });
    return new Promise(resolve => {
      const id = ++asked;
      answers.set(id, resolve);
      worker.postMessage({ ...data, type, id });
    });
  }

  // On the page's clock from its time origin, which the worker turns into its own.
  function send(kind, code, modifiers) {
    const at = performance.timeOrigin + performance.now();
    if (splash.running) worker.postMessage({ type: 'event', kind, code, modifiers, at });
  }

  if (worker) worker.onmessage = e => {
    const msg = e.data;
    switch (msg.type) {
      case 'answer':
        answers.get(msg.id)(msg);
        answers.delete(msg.id);
        break;
      case 'frames':
        splash.frames = msg.frames;
        if (splash.firstFrameMs === null) splash.firstFrameMs = msg.at - performance.timeOrigin;
        break;
      case 'aimed':
        splash.aim = aimText.textContent = msg.text;
        break;
      case 'ended':
        splash.frames = msg.frames;
        gameEnded(msg.status, msg.output);
        break;
      case 'broken':
        broken(new Error(msg.message));
        break;
      default:
        break;
    }
  };
  if (worker) worker.onerror = e => {
    e.preventDefault();
    broken(new Error(e.message));
  };

  function gameEnded(status, text) {
    splash.running = false;
    splash.exitCode = status;
    splash.output = text;
    const replay = splash.replaying;
    const what = replay ? 'The replay of ' + replay + ' has' : 'The game has';
    again.textContent = (status === 0 ? what + ' ended.' : what + ' stopped with exit code ' + status + '.') +
      (touching ? ' Tap to play again.' : ' Press a key or click to play again.');
    ended.hidden = false;
    newGameButton.hidden = true;
    endButton.hidden = true;
    if (status !== 0 || splash.output) {
      const own = ownList();
      const on = replay ? ' replaying ' + replay : own.length ? ' playing ' + own.join(', ') : ' playing the default data';
      say((status === 0 ? 'The game ended' : 'The game stopped with exit code ' + status) + on + '.', splash.output.trimEnd());
    }
    watchPads();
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
    if (!worker) {
      say('This browser cannot run the game: it has no OffscreenCanvas (Chrome 69, Firefox 105 and ' +
          'Safari 16.4 have it).');
      return false;
    }
    const made = await call('start', { replay, files: ownFiles, tracing });
    if (made.loadError) {
      say('splash.wasm did not load: ' + clause(made.loadError) + '.', '', reloadAction);
      return false;
    }
    if (made.error) {
      const wait = /are not the recording's/.test(made.error);
      pendingReplay = wait ? replay : null;
      say((replay.link ? 'This link' : replay.name) + ': ' + clause(made.error) + (wait
        ? '. Drop those files on the page (or pick them with Open…), and it plays.'
        : '.'));
      return false;
    }
    if (!replay && location.hash) history.replaceState(null, '', location.pathname + location.search);
    splash.exitCode = null;
    splash.output = '';
    splash.replaying = replay ? replay.name : null;
    splash.games++;
    ended.hidden = true;
    newGameButton.hidden = !replay;
    endButton.hidden = !touching;
    if (!keepMessage) say('');
    splash.running = true;
    if (padsConnected) postPads();
    return true;
  }

  // Anything thrown in the game's frame loop leaves it stopped, mid-frame:
  // the page says so, and only a reload starts afresh.
  function broken(error) {
    if (!splash.running) return false;
    splash.running = false;
    ended.hidden = true;
    endButton.hidden = true;
    splash.broken = true;
    say('The game stopped on an error of the page (' + clause(error && error.message || error) + '). ' +
        'Reload the page to play again.', '', reloadAction);
    return false;
  }

  // ------------------------------------------------------------------ keyboard

  const GameKeys = /^(Key[A-Z]|Digit[0-9]|Numpad.+|F([1-46-9]|10)|Arrow(Up|Down|Left|Right)|Space|Enter|Backspace|Escape|Minus|Equal|Bracket(Left|Right)|Semicolon|Quote|Backquote|Backslash|IntlBackslash|Comma|Period|Slash|Home|End|PageUp|PageDown|Insert|Delete|Pause)$/;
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

  // Tab and Shift+Tab move the keyboard from control to control; the game never sees them.
  function keyDown(e) {
    if (e.code === 'Tab') return;
    if (preventsDefault(e)) e.preventDefault();
    // Alt+Enter is full screen, as in the window; the game sees nothing of it
    // (host/web/web_keys.h), and only this handler may ask for full screen.
    if (e.altKey && !e.ctrlKey && !e.metaKey && (e.code === 'Enter' || e.code === 'NumpadEnter') && !e.repeat) {
      e.preventDefault();
      toggleFullscreen();
    }
    // Ctrl+F11 switches the scaling, as in the window.
    if (e.ctrlKey && !e.altKey && !e.metaKey && e.code === 'F11' && !e.repeat) {
      e.preventDefault();
      toggleScaling();
    }
    if (!splash.running) {
      if (!e.repeat && !ModifierKeys.test(e.code) && !e.ctrlKey && !e.metaKey && !/^F(5|11|12)$/.test(e.code) &&
          splash.exitCode !== null) startAgain();
      return;
    }
    if (!e.repeat) send(EventKeyDown, e.code, modifiers(e));
  }

  function keyUp(e) {
    if (e.code === 'Tab') return;
    if (preventsDefault(e)) e.preventDefault();
    send(EventKeyUp, e.code, modifiers(e));
  }

  canvas.addEventListener('keydown', keyDown);
  canvas.addEventListener('keyup', keyUp);

  // ------------------------------------------------------------------ focus, clicks and taps

  // Set by the first touch, or from the start on a device whose main pointer
  // is a finger: the page then speaks of taps and shows End game.
  let touching = !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  function touchUsed() {
    if (touching) return;
    touching = true;
    document.body.classList.add('touch');
    if (splash.running) endButton.hidden = false;
    overlay.hidden = true;
  }
  if (touching) document.body.classList.add('touch');

  canvas.addEventListener('blur', () => {
    send(EventBlur, '', 0);
    overlay.hidden = touching;
  });
  canvas.addEventListener('focus', () => { overlay.hidden = true; });

  // A touch of a finger or a pen anywhere but on a control or the message
  // (the picture, the bars around it, the note, the empty half of an upright
  // phone) is a tap of Space, pressed and released at
  // once: however long the finger stays, the game sees one stroke and no
  // repeat. A mouse click only gives the picture the keyboard. After the end,
  // either starts a fresh game.
  function tap(code) {
    send(EventKeyDown, code, 0);
    send(EventKeyUp, code, 0);
  }
  function pointerDown(e) {
    if (e.target.closest('button, input, a, #message, #study')) return;
    e.preventDefault();
    const finger = e.pointerType === 'touch' || e.pointerType === 'pen';
    if (finger) touchUsed();
    else lookForPads();  // a click plays nothing: a pad's player may be about
    canvas.focus({ preventScroll: true });
    if (!splash.running) {
      if (splash.exitCode !== null) startAgain();
      return;
    }
    if (finger) tap('Space');
  }
  document.addEventListener('pointerdown', pointerDown);
  // A long press brings up no menu of the browser's.
  document.addEventListener('contextmenu', e => {
    if (touching && !e.target.closest('button, input, a, #message, #study')) e.preventDefault();
  });

  endButton.addEventListener('click', () => {
    tap('Escape');
    canvas.focus({ preventScroll: true });
  });

  document.addEventListener('visibilitychange', () => send(document.hidden ? EventHide : EventShow, '', 0));

  // ------------------------------------------------------------------ gamepads

  // The game looks at the pads once a frame, where it takes its keys, at the
  // levels the page last posted to it (on each change, while the game runs
  // and a pad is connected); which control does what is the game's
  // (host/gamepad.h). Pads the browser
  // does not map as standard are read in the standard order all the same.
  // Read only while a pad is connected: the page asks nothing of the browser's
  // gamepads before one says it is there, nor after the last is gone.
  let padsConnected = 0;
  function padLevels() {
    if (!padsConnected || !navigator.getGamepads) return null;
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

  let posting = false, posted = 'null';
  function postPads() {
    if (posting) return;
    posting = true;
    const look = () => {
      const levels = splash.running ? padLevels() : null;
      const text = JSON.stringify(levels);
      if (text !== posted) worker.postMessage({ type: 'pads', levels });
      posted = text;
      if (splash.running && padsConnected) requestAnimationFrame(look);
      else posting = false;
    };
    look();
  }

  // After the end, a press of any control starts a fresh game, as a key does.
  let watching = false;
  function watchPads() {
    if (watching || !padsConnected || splash.running) return;
    watching = true;
    let before = padLevels();
    const look = () => {
      if (splash.running || !padsConnected) { watching = false; return; }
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
  function padConnected() {
    padsConnected++;
    splash.pads = padsConnected;
    if (!padsUsedHere) {
      padsUsedHere = true;
      try {
        localStorage.setItem('splash-pads', '1');
      } catch (e) {
        // No storage here: the page looks for pads as on a first visit.
      }
    }
    watchPads();
    postPads();
  }
  function padDisconnected() {
    padsConnected = Math.max(0, padsConnected - 1);
    splash.pads = padsConnected;
  }

  // Chromium polls the pads every 16 ms for as long as a page listens for
  // them, pad or none, and from the first getGamepads() on. So the page
  // listens only where a pad may come: for PadLookMs after the page is shown
  // (it loads, comes back into view or gets the focus back), is clicked with
  // a mouse (a tap is a shot: a phone would poll all game long); and always
  // once a pad has come, in this visit or an earlier one (remembered). A pad
  // shows itself to a page at the first press of a button.
  const PadLookMs = window.splashPadLookMs || 15000;
  let padsUsedHere = false, padsListening = false, padLookTimer = 0;
  try {
    padsUsedHere = localStorage.getItem('splash-pads') === '1';
  } catch (e) {
    // No storage here: as on a first visit.
  }
  function listenForPads(on) {
    if (on === padsListening) return;
    padsListening = on;
    splash.padsListening = on;
    const how = on ? 'addEventListener' : 'removeEventListener';
    window[how]('gamepadconnected', padConnected);
    window[how]('gamepaddisconnected', padDisconnected);
  }
  function lookForPads() {
    clearTimeout(padLookTimer);
    listenForPads(true);
    padLookTimer = setTimeout(() => listenForPads(padsUsedHere), PadLookMs);
  }
  lookForPads();
  window.addEventListener('focus', lookForPads);
  document.addEventListener('visibilitychange', () => { if (!document.hidden) lookForPads(); });

  // ------------------------------------------------------------------ buttons

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().then(turnHint).catch(() => {});
    canvas.focus({ preventScroll: true });
  }

  // Full screen on an upright phone: landscape where the browser can lock
  // it, otherwise a word to turn the phone.
  const upright = () => window.innerHeight > window.innerWidth;
  async function turnHint() {
    if (!document.fullscreenElement || !upright()) return;
    try {
      await screen.orientation.lock('landscape');
    } catch (e) {
      if (document.fullscreenElement && upright()) say('Turn the phone on its side for a larger picture.');
    }
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // The moment in a file name, as the window names its captures: 20250101-120000.
  const stamp = () => {
    const d = new Date(), two = n => String(n).padStart(2, '0');
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
      two(d.getMinutes()) + two(d.getSeconds());
  };

  // 1600 x 1200: 4:3 with whole factors on both axes (5 across, 6 down).
  // The worker draws it (1600 x 1200).
  $('screenshot').addEventListener('click', async () => {
    canvas.focus({ preventScroll: true });
    const { blob } = await call('screenshot');
    download(blob, 'splash-' + stamp() + '.png');
  });

  // The game played so far (or the last one, once it has ended), as splash --record writes it.
  const recording = async () => (await call('recording')).value;

  saveButton.addEventListener('click', async () => {
    const text = await recording();
    canvas.focus({ preventScroll: true });
    if (!text) return;
    download(new Blob([text], { type: 'text/plain' }), 'splash-' + stamp() + '.rec');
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
        if (size > RecordingMax)
          throw Object.assign(new Error('it holds more than ' + (RecordingMax >> 20) + ' MB'), { tooLarge: true });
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
    const text = await recording();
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
      // The decoder's own words mean nothing to a player.
      say('This link holds no game the page can read: ' +
          (e.tooLarge ? clause(e.message) : 'it is cut short or damaged') + '.');
      return false;
    }
    return start({ bytes, name: 'the link', link: true });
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
          // A game on such a file could be played, but never saved to be replayed.
          if (file.size > DataFileMax) throw new Error(file.size + ' bytes, more than a data file may hold to be hashed (64 MiB)');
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

  const pick = $('pick');
  $('open').addEventListener('click', () => pick.click());
  pick.addEventListener('change', e => {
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
  splash.trace = async () => {
    const text = (await call('trace')).value;
    return text === null ? null : text.split('\n').slice(0, -1);
  };
  splash.traceSha256 = async () => (await call('traceSha256')).value;
  // splash.frames follows the game a few times a second; this asks the
  // worker for the count now: {frames, at} (at on the page's clock).
  splash.countFrames = async () => {
    const { frames, at } = await call('frameCount');
    return { frames, at: at - performance.timeOrigin };
  };
  // The picture as the worker's canvas has it: 320 x 200 RGBA.
  splash.pixels = async () => (await call('pixels')).rgba;
  // The game takes no steps while held: the picture stands still.
  splash.hold = on => worker && worker.postMessage({ type: 'hold', on });
  // Study mode (study.js) asks the game's worker too.
  splash.studyCall = call;
  // The next step of the game's frame loop throws, as a fault in it would.
  splash.faultFrameLoop = () => worker && worker.postMessage({ type: 'fault' });

  // ------------------------------------------------------------------ offline

  // The page's own files are kept by sw.js; after the first visit the page
  // loads and plays without the network.
  // A new version waits until the player takes it: Reload asks it to take
  // over (sw.js skips its waiting on request), and the page reloads when it has.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    let taking = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => { if (taking) location.reload(); });
    navigator.serviceWorker.register('sw.js').then(registration => {
      swRegistration = registration;
      const announce = () => {
        if (!registration.waiting || !navigator.serviceWorker.controller) return;
        splash.update = true;
        say('A new version is ready.', '', { label: 'Reload', run: () => {
          taking = true;
          registration.waiting.postMessage('skipWaiting');
        } });
      };
      announce();
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        if (worker) worker.addEventListener('statechange', () => { if (worker.state === 'installed') announce(); });
      });
      return navigator.serviceWorker.ready;
    }).then(() => {
      splash.offline = true;
    }).catch(() => {});
  }

  canvas.focus({ preventScroll: true });
  openLink().then(opened => { if (!opened && !splash.running) start(null, true); });
})();
