// serve.mjs - serves a folder on 127.0.0.1, for the page and its tests. A file
// with a .br or .gz twin beside it (scripts/web.sh makes them) goes out
// compressed to a browser that takes that encoding; every answer has an ETag,
// so that a file asked for again comes back as 304 without its bytes.
//   node serve.mjs FOLDER [PORT]     (PORT 0: any free port, printed)
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// The encodings in the order the server prefers them, as Accept-Encoding names them.
const Encodings = [['br', '.br'], ['gzip', '.gz']];

function accepted(header) {
  const taken = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!params.some(p => /^\s*q=0(\.0*)?\s*$/.test(p))) taken.add(name.trim());
  }
  return taken;
}

export function serve(folder, port = 0, { log = null } = {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(root) || /\.(br|gz)$/.test(file)) {
      response.writeHead(403).end();
      return;
    }
    try {
      let body = null, encoding = null;
      const taken = accepted(request.headers['accept-encoding']);
      for (const [name, suffix] of Encodings) {
        if (!taken.has(name)) continue;
        try {
          body = await readFile(file + suffix);
          encoding = name;
          break;
        } catch {
          // No such twin: the next encoding, or the file itself.
        }
      }
      if (body === null) body = await readFile(file);
      const tag = '"' + createHash('sha256').update(body).digest('hex').slice(0, 20) + '"';
      const headers = { 'Content-Type': Types[extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache', 'ETag': tag, 'Vary': 'Accept-Encoding' };
      if (encoding) headers['Content-Encoding'] = encoding;
      const fresh = request.headers['if-none-match'] === tag;
      if (log) log({ path, status: fresh ? 304 : 200, encoding, bytes: fresh ? 0 : body.length });
      if (fresh) {
        response.writeHead(304, headers).end();
        return;
      }
      response.writeHead(200, { ...headers, 'Content-Length': body.length });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      if (log) log({ path, status: 404, encoding: null, bytes: 0 });
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const text = port ?? '8000';
  if (!/^[0-9]{1,5}$/.test(text) || Number(text) > 65535) {
    console.error("serve.mjs: the port must be a number from 0 to 65535");
    process.exit(2);
  }
  try {
    const server = await serve(folder, Number(text));
    console.log(`Splash: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  } catch (e) {
    console.error(`serve.mjs: cannot serve on 127.0.0.1:${port ?? 8000}: ${e.message}`);
    process.exit(1);
  }
}
