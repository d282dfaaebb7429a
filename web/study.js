// study.js - the atlas in the page and study mode over the picture.
//
// splash.atlas() flies every shot of the game's data files in Web Workers
// (one per core, at most 8) and gives the table splash-atlas --csv writes.
// Study mode (the Study button, or ?study in the address) draws on a canvas
// of its own over the picture, never into the game's frame: while the
// needle swings, where every power at the angle shown lands, coloured by
// outcome; once the angle is fixed, the path of the power shown and where
// it lands; a click or tap on the picture lists the shots that land near it
// and marks them (so a tap does not fire while it is on: keys and pads do),
// as does a pad's Start at the cross its D-pad moves.
'use strict';

(function () {
  const splash = window.splash;
  const $ = id => document.getElementById(id);
  const screen = $('screen'), layer = $('study'), button = $('studyToggle'), list = $('studyList');
  const Header = 'swingFrame,angle,power,flightFrames,x,y,column,row,colour,outcome\n';
  const SwingFrames = 256;
  // host/study.h's kinds, in its colours.
  const Colours = ['rgb(255,230,60)', 'rgb(255,80,210)', 'rgb(225,225,225)', 'rgb(120,255,120)',
                   'rgb(250,250,250)', 'rgb(255,140,0)', 'rgb(80,230,255)'];
  const Target = 4, Picked = 5, Cursor = 6;
  // The standard mapping's D-pad (12 to 15) and Start (9): study mode's, not the game's.
  const PadBits = [[12, 1], [13, 2], [14, 4], [15, 8], [9, 16]];

  // ------------------------------------------------------------------ the atlas

  let atlasModule = null;
  async function compileAtlas() {
    if (!atlasModule) {
      try {
        atlasModule = await WebAssembly.compileStreaming(fetch('atlas.wasm'));
      } catch (e) {
        atlasModule = await WebAssembly.compile(await (await fetch('atlas.wasm')).arrayBuffer());
      }
    }
    return atlasModule;
  }

  // The data files of the game that runs, once there is one, from the game's
  // worker (page.js), with their number: the same files keep their number.
  async function gameFiles() {
    for (;;) {
      const answer = await splash.studyCall('studyFiles');
      if (answer.files) return answer;
      await new Promise(resolve => setTimeout(resolve, 20));
    }
  }

  // The table for the files {name: bytes}: each worker flies a run of swinging frames.
  async function atlasOf(files) {
    const module = await compileAtlas();
    const jobs = Math.max(1, Math.min(8, navigator.hardwareConcurrency || 1));
    const parts = [];
    for (let j = 0; j < jobs; j++) {
      const first = 1 + Math.floor(j * SwingFrames / jobs), next = 1 + Math.floor((j + 1) * SwingFrames / jobs);
      if (next > first) parts.push({ first, count: next - first });
    }
    const rows = await Promise.all(parts.map(part => new Promise((resolve, reject) => {
      const worker = new Worker('atlas_worker.js');
      worker.onmessage = e => {
        worker.terminate();
        if (e.data.error !== undefined) reject(new Error(e.data.error));
        else resolve(e.data.rows);
      };
      worker.onerror = e => {
        worker.terminate();
        reject(new Error(e.message || 'the atlas worker failed'));
      };
      worker.postMessage({ module, files, ...part });
    })));
    return Header + rows.join('');
  }

  // One table per set of data files; a new game on other files makes another.
  let atlasFiles = null, atlasText = null;
  splash.atlas = async function () {
    const { files, key } = await gameFiles();
    if (key !== atlasFiles) {
      atlasFiles = key;
      atlasText = atlasOf(files);
      atlasText.catch(() => { if (atlasFiles === key) atlasFiles = null; });
    }
    return atlasText;
  };

  // ------------------------------------------------------------------ study mode

  const context = layer.getContext('2d');
  let on = false, tableFor = null, tableGame = null, pickText = '';

  function setStudy(value) {
    on = value;
    splash.study = on;
    button.setAttribute('aria-pressed', String(on));
    layer.hidden = !on;
    list.hidden = !on || !pickText;
    if (on) {
      draw();
      loop();
    }
  }
  splash.setStudy = setStudy;

  button.addEventListener('click', () => {
    setStudy(!on);
    screen.focus({ preventScroll: true });
  });
  // Ctrl+F6, as in the window; the game sees nothing of F6 with Ctrl.
  screen.addEventListener('keydown', e => {
    if (e.code !== 'F6' || !e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    if (!e.repeat) setStudy(!on);
  });

  // The game's table, handed to each new game (by its number in the worker)
  // once the atlas of its files is there.
  async function feed(game) {
    if (tableGame === game) return;
    tableGame = game;
    let text;
    try {
      text = await splash.atlas();
    } catch (e) {
      list.textContent = 'No atlas: ' + String(e.message).replace(/[\u0000-\u001f\u007f-\u009f]/g, '?');
      list.hidden = false;
      return;
    }
    if (!(await splash.studyCall('studyTable', { game, text })).ok) return;
    tableFor = game;
    pickText = '';
    list.hidden = true;
  }

  // The layer is the picture's size in device pixels, laid over it.
  function place() {
    const r = screen.getBoundingClientRect(), stage = layer.offsetParent.getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
    if (layer.width !== w || layer.height !== h) {
      layer.width = w;
      layer.height = h;
    }
    Object.assign(layer.style, { left: (r.left - stage.left) + 'px', top: (r.top - stage.top) + 'px',
                                 width: r.width + 'px', height: r.height + 'px' });
  }

  // withPads: once an animation frame, the pads move the cursor. The marks
  // come from the game's worker; one question at a time.
  let asking = false;
  async function draw(withPads = false) {
    if (!on || asking) return;
    asking = true;
    let frame;
    try {
      frame = await splash.studyCall('studyFrame', { pad: withPads ? padBits() : -1 });
    } finally {
      asking = false;
    }
    if (!on) return;
    place();
    context.clearRect(0, 0, layer.width, layer.height);
    if (!frame.game || !splash.running) return;
    feed(frame.game);
    if (!frame.ready) return;
    if (frame.picked) showPick(frame.picked);
    const words = frame.marks, p = 0;
    const count = words[p];
    const sx = layer.width / 320, sy = layer.height / 200;
    // A pixel of the picture, a little larger for the landing points.
    for (let i = 0; i < count; i++) {
      const x = words[p + 1 + 3 * i], y = words[p + 2 + 3 * i], kind = words[p + 3 + 3 * i];
      context.fillStyle = Colours[kind];
      if (kind === Cursor) {
        context.fillRect((x - 3) * sx, (y + 0.25) * sy, 7 * sx, sy / 2);
        context.fillRect((x + 0.25) * sx, (y - 3) * sy, sx / 2, 7 * sy);
      } else if (kind === Target || kind === Picked) {
        context.strokeStyle = Colours[kind];
        context.lineWidth = Math.max(1, sx / 2);
        context.strokeRect((x - 1.5) * sx, (y - 1.5) * sy, 4 * sx, 4 * sy);
      } else if (kind === 3) {
        context.fillRect((x + 0.25) * sx, (y + 0.25) * sy, sx / 2, sy / 2);
      } else {
        context.fillRect((x - 0.25) * sx, (y - 0.25) * sy, 1.5 * sx, 1.5 * sy);
      }
    }
  }

  // What the pads hold of the D-pad and Start, all pads at once.
  function padBits() {
    let bits = 0;
    // None asked for before the page has seen one: asking starts the browser's polling.
    if (!splash.pads || !navigator.getGamepads) return 0;
    for (const pad of navigator.getGamepads()) {
      if (!pad || pad.connected === false) continue;
      for (const [button, bit] of PadBits) if (pad.buttons[button] && pad.buttons[button].pressed) bits |= bit;
    }
    return bits;
  }

  function showPick(text) {
    pickText = text;
    splash.studyPick = pickText;
    list.textContent = pickText;
    list.hidden = false;
  }

  // The layer follows each animation frame while study mode is on, and
  // costs the page nothing while it is off.
  let looping = false;
  function frame() {
    if (!on) {
      looping = false;
      return;
    }
    draw(true);
    requestAnimationFrame(frame);
  }
  function loop() {
    if (looping) return;
    looping = true;
    requestAnimationFrame(frame);
  }

  // A click or tap on the layer picks the shots near its pixel of the picture.
  layer.addEventListener('pointerdown', async e => {
    e.preventDefault();
    screen.focus({ preventScroll: true });
    if (tableFor === null || !splash.running) return;
    const r = layer.getBoundingClientRect();
    const x = Math.min(319, Math.max(0, Math.floor((e.clientX - r.left) * 320 / r.width)));
    const y = Math.min(199, Math.max(0, Math.floor((e.clientY - r.top) * 200 / r.height)));
    const { text } = await splash.studyCall('studyPick', { x, y });
    if (text !== null) showPick(text);
    draw();
  });

  setStudy(new URLSearchParams(location.search).has('study'));
})();
