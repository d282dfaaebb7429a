// sw.js - the page's own files, kept by the browser: after the first visit
// the page loads and plays without the network. Each build of the page has a
// cache of its own (scripts/web.sh names it from the project's version and
// the files' hash), so an update takes all of its files at once and then
// drops the old cache: a page never mixes two versions. A new version waits
// until the page asks it to take over (the player's Reload).
'use strict';

const Cache = '@SPLASH_CACHE@';
const Files = [@SPLASH_FILES@];

// Each file is asked of the server with the one the browser has just loaded
// (no-cache: the server answers 304 for a file it still has), so that a first
// visit fetches each file once, and an update only the files that changed.
self.addEventListener('install', event => {
  event.waitUntil(caches.open(Cache).then(cache =>
    cache.addAll(Files.map(file => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('message', event => {
  if (event.data === 'skipWaiting') self.skipWaiting();
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('splash-') && name !== Cache)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files from the cache; its address with any query is the page.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(Cache);
    const kept = await cache.match(request, { ignoreSearch: true }) ||
                 (request.mode === 'navigate' ? await cache.match('./') : undefined);
    return kept || fetch(request);
  })());
});
