// worker.js - the game, off the page's main thread: one WebAssembly instance
// per game, stepped once per animation frame, drawing on the OffscreenCanvas
// of the page's picture. The page (page.js) posts the canvas, the keys,
// taps and gamepads, and asks for games, recordings, traces and pictures.
'use strict';

importScripts('splash.js');

const DataFiles = ['zeiger.scx', 'kanal.scx', 'gfx2.pal'];

let context = null;    // the OffscreenCanvas's 2d context
let compiled = null;   // the WebAssembly.Module, compiled once
let game = null;       // the module object of the game that runs or ran last
let running = false;
let finished = null;   // what the last game left when it ended: {recording, trace, traceSha256}
let fault = false;     // a test's fault: the next step throws
let held = false;      // the page holds the game still: no steps
let pads = null;       // the gamepads' levels as last posted, or null
let gameNumber = 0;    // counts the games started, for study mode (study.js)
let filesKey = 0, lastFiles = null;  // the data files' number: a new one when they differ
let tableGame = 0;     // the game that has study mode's table

const answer = (id, value) => self.postMessage({ type: 'answer', id, ...value });

// A text the game's instance hands over (a C string in its memory).
const textAt = (m, pointer) => pointer ? m.UTF8ToString(pointer) : null;

// What the game keeps, taken while it still runs: its exit takes it away.
function takeLeavings(m) {
  return { recording: textAt(m, m._SplashRecording()), trace: textAt(m, m._SplashTrace()),
           traceSha256: textAt(m, m._SplashTraceSha256()) };
}

// The rectangle (x, y, w, h) of the picture changed; w is 0 when nothing did.
// The ImageData is a view of the game's memory, made again only when that moves.
// The page hears of the frames shown about seven times a second, not at
// each: a message a frame would wake its main thread at every refresh.
const FramesEvery = 10;
let picture = null, firstShown = false, shown = 0, told = 0;
function paint(rgba, x, y, w, h, frames) {
  if (!picture || picture.data.buffer !== rgba.buffer || picture.data.byteOffset !== rgba.byteOffset)
    picture = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), 320, 200);
  if (w > 0 && context) context.putImageData(picture, 0, 0, x, y, w, h);
  shown = frames;
  if (firstShown && frames - told < FramesEvery && frames >= told) return;
  self.postMessage({ type: 'frames', frames, at: firstShown ? 0 : performance.timeOrigin + performance.now() });
  firstShown = true;
  told = frames;
}

// The page compiles the WebAssembly (its fetch began with the page's) and
// posts the module, or why it could not.
let given = null;
const moduleGiven = new Promise(resolve => { given = resolve; });
async function compile() {
  if (compiled) return compiled;
  const { module, error } = await moduleGiven;
  if (error) throw new Error(error);
  compiled = module;
  return compiled;
}

// Hands bytes to the game's function fn as they are (NULs too), with their
// count; a C string out.
function callWithBytes(m, fn, bytes) {
  const p = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, p);
  const result = textAt(m, m[fn](p, bytes.length));
  m._free(p);
  return result;
}

// A PNG in the game's colours, as png2scx makes it, with the palette the game will use.
function mapPicture(m, own, palette) {
  const rgba = m._malloc(own.rgba.length), pal = m._malloc(768), size = m._malloc(4);
  m.HEAPU8.set(own.rgba, rgba);
  m.HEAPU8.set(palette.subarray(0, 768), pal);
  const scx = m._SplashMapPicture(rgba, own.width, own.height, pal, size);
  const bytes = m.HEAPU8.slice(scx, scx + m.HEAPU32[size >> 2]);
  [rgba, pal, size, scx].forEach(p => m._free(p));
  return bytes;
}

// A game's instance with the data files in /game, ready for main; for a
// replay, checked by the game's own reader of recordings. {m} or {error}.
async function makeGame(replay, files, tracing) {
  const module = await compile();
  let output = '';
  const m = {
    noInitialRun: true,
    splashEvents: [],
    splashPaint: paint,
    splashEnded: status => gameEnded(m, status),
    splashPads: () => pads,
    splashAimed: text => self.postMessage({ type: 'aimed', text }),
    print: text => { output += text + '\n'; },
    printErr: text => { output += text + '\n'; },
    output: () => output,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then(instance => receive(instance, module));
      return {};
    },
  };
  await createSplash(m);
  m.FS.mkdir('/game');
  m.splashFiles = {};
  const fileOf = name => files[name] && files[name].bytes ? files[name].bytes : m.FS.readFile('/default/' + name);
  const palette = fileOf('gfx2.pal');
  for (const name of DataFiles) {
    const own = files[name];
    const bytes = own && own.rgba ? mapPicture(m, own, palette) : fileOf(name);
    m.FS.writeFile('/game/' + name, bytes);
    m.splashFiles[name] = bytes;
  }
  m.FS.chdir('/game');
  if (tracing) m._SplashTraceOn();
  if (replay) {
    const error = callWithBytes(m, '_SplashPrepareReplay', replay.bytes);
    if (error) return { error };
  }
  return { m };
}

function gameEnded(m, status) {
  if (m !== game) return;
  finished = takeLeavings(m);
  running = false;
  self.postMessage({ type: 'ended', status, output: m.output(), frames: shown });
}

// The game that runs is dropped: it takes no more steps.
function dropGame() {
  if (game && running) finished = takeLeavings(game);
  running = false;
  game = null;
}

// An exit inside a step surfaces as an ExitStatus: the game's normal end,
// already told through splashEnded. Anything else stops the game mid-frame.
function stopped(e) {
  if (e && e.name === 'ExitStatus') return;
  const m = game;
  dropGame();
  game = m;
  self.postMessage({ type: 'broken', message: String(e && e.message || e) });
}

// One step per animation frame, at its timestamp.
const nextFrame = self.requestAnimationFrame ? f => self.requestAnimationFrame(f)
                                             : f => setTimeout(() => f(performance.now()), 16);
let looping = false;
function step(t) {
  if (!running) { looping = false; return; }
  try {
    if (fault) {
      fault = false;
      throw new Error('a fault asked for by the page');
    }
    if (!held) game._SplashStep(t);
  } catch (e) {
    stopped(e);
  }
  if (running) nextFrame(step);
  else looping = false;
}

async function start(id, replay, files, tracing) {
  let made;
  try {
    made = await makeGame(replay, files, tracing);
  } catch (e) {
    answer(id, { loadError: String(e && e.message || e) });
    return;
  }
  if (made.error) {
    answer(id, { error: made.error });
    return;
  }
  dropGame();
  finished = null;
  game = made.m;
  running = true;
  gameNumber++;
  const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
  if (!lastFiles || DataFiles.some(name => !same(lastFiles[name], game.splashFiles[name]))) {
    filesKey++;
    lastFiles = game.splashFiles;
  }
  answer(id, { ok: true });
  try {
    game.callMain([]);
  } catch (e) {
    if (e !== 'unwind') stopped(e);
  }
  if (running && !looping) {
    looping = true;
    nextFrame(step);
  }
}

// 1600 x 1200: 4:3 with whole factors on both axes (5 across, 6 down).
async function screenshot() {
  const shot = new OffscreenCanvas(1600, 1200);
  const c = shot.getContext('2d');
  c.imageSmoothingEnabled = false;
  c.drawImage(context.canvas, 0, 0, 1600, 1200);
  return shot.convertToBlob({ type: 'image/png' });
}

self.onmessage = async e => {
  const msg = e.data;
  switch (msg.type) {
    case 'module':
      given(msg);
      break;
    case 'canvas':
      context = msg.canvas.getContext('2d', { alpha: false, desynchronized: true });
      break;
    case 'event': {
      // The page's clock to this worker's, which the game's pacing keeps.
      const { kind, code, modifiers } = msg;
      if (game && running) game.splashEvents.push({ kind, code, modifiers, at: msg.at - performance.timeOrigin });
      break;
    }
    case 'pads':
      pads = msg.levels;
      break;
    case 'hold':
      held = msg.on;
      break;
    case 'fault':
      fault = true;
      break;
    case 'start':
      start(msg.id, msg.replay, msg.files, msg.tracing);
      break;
    case 'recording':
    case 'trace':
    case 'traceSha256': {
      const fn = { recording: '_SplashRecording', trace: '_SplashTrace', traceSha256: '_SplashTraceSha256' }[msg.type];
      const value = running && game ? textAt(game, game[fn]()) : finished && finished[msg.type];
      answer(msg.id, { value: value === undefined ? null : value });
      break;
    }
    // Study mode (study.js): the data files of the game that runs, its
    // table, each frame's marks and a click's shots.
    case 'studyFiles':
      answer(msg.id, { game: gameNumber, key: filesKey, files: running ? game.splashFiles : null });
      break;
    case 'studyTable': {
      if (!running || msg.game !== gameNumber) {
        answer(msg.id, { ok: false });
        break;
      }
      const size = game.lengthBytesUTF8(msg.text) + 1, p = game._malloc(size);
      game.stringToUTF8(msg.text, p, size);
      game._SplashStudyTable(p);
      game._free(p);
      tableGame = gameNumber;
      answer(msg.id, { ok: true });
      break;
    }
    case 'studyFrame': {
      if (!running || tableGame !== gameNumber) {
        answer(msg.id, { game: running ? gameNumber : 0, ready: false });
        break;
      }
      game._SplashStudyOn(1);
      const picked = msg.pad >= 0 ? game._SplashStudyPad(msg.pad) : 0;
      const p = game._SplashStudyMarks() >> 1;
      const marks = game.HEAP16.slice(p, p + 1 + 3 * game.HEAP16[p]);
      answer(msg.id, { game: gameNumber, ready: true, marks, picked: picked ? game.UTF8ToString(picked) : null });
      break;
    }
    case 'studyPick':
      answer(msg.id, { text: running && tableGame === gameNumber
        ? game.UTF8ToString(game._SplashStudyPick(msg.x, msg.y)) : null });
      break;
    case 'screenshot':
      answer(msg.id, { blob: await screenshot() });
      break;
    case 'frameCount':
      answer(msg.id, { frames: shown, at: performance.timeOrigin + performance.now() });
      break;
    case 'pixels': {
      const d = context.getImageData(0, 0, 320, 200).data;
      answer(msg.id, { rgba: d });
      break;
    }
    default:
      break;
  }
};
