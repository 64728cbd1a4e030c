// The page's service worker: the player and the game are kept in a cache of
// this folder's, so that the page starts with no network. Every request goes
// to the network first, so that a changed zub.dat (or player) replaces the
// cached copy at the next start with the network; the cached copy answers
// when the network cannot.
'use strict';

const CACHE = 'zub ' + self.registration.scope;
const PAGE = ['./', 'index.html', 'sw.js', 'zub.js', 'zub.wasm', 'game.json', 'manifest.webmanifest',
              'icon-192.png', 'icon-512.png'];

async function store(cache, url) {
  try {
    const response = await fetch(url, {cache: 'no-cache'});
    if (response.ok) await cache.put(url, response);
  } catch {
    // Kept by the next start with the network.
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    let files = ['zub.dat'];
    try {
      const listing = await (await fetch('game.json', {cache: 'no-cache'})).json();
      if (Array.isArray(listing.files)) files = listing.files;
    } catch {
      // A page without game.json plays its zub.dat alone.
    }
    await Promise.all([...PAGE, ...files].map((url) => store(cache, url)));
    await self.skipWaiting();
  })());
});

// The page that installed it is controlled at once, so that it works
// offline from its next start on.
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      // The page's address may carry a query (?touch=1) or name the folder.
      const cached = (await cache.match(request, {ignoreSearch: true})) ||
                     (request.mode === 'navigate' && (await cache.match('./')));
      if (cached) return cached;
      throw error;
    }
  })());
});
