// atlas_worker.js - one of the atlas's workers (study.js): the shots of a
// range of swinging frames for the data files it is given, flown by the
// atlas module (atlas.js, programs/atlas_web.cpp), as splash-atlas's lines.
'use strict';
importScripts('atlas.js');

onmessage = async e => {
  const { module, files, first, count } = e.data;
  let wrote = '';
  try {
    const m = await createAtlas({
      print: text => { wrote += text + '\n'; },
      printErr: text => { wrote += text + '\n'; },
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then(instance => receive(instance, module));
        return {};
      },
    });
    m.FS.mkdir('/game');
    for (const name of Object.keys(files)) m.FS.writeFile('/game/' + name, files[name]);
    m.FS.chdir('/game');
    m._SplashAtlasStart();
    postMessage({ rows: m.UTF8ToString(m._SplashAtlasRows(first, count)) });
  } catch (error) {
    // A data file the game refuses ends the module with the game's own message.
    postMessage({ error: wrote.trim() || String(error && error.message || error) });
  }
};
