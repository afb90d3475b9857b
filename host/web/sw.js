// The offline copy: every file of one build in one cache named after the build. A new build
// installs into a cache of its own, whole or not at all (addAll fails as a whole), and takes
// over only once no page of the old build is open; the old cache goes when it does. So a page
// never mixes files of two builds, and one visit is enough to play without a network.
'use strict';

// Filled in by the build.
const VERSION = '@VERSION@';
const FILES = ['@FILES@'];
// Of the other languages' files, only those of the language the page speaks (it names it in the
// worker's address): what it downloaded, and all it will ask for.
const LANGUAGE = new URL(self.location.href).searchParams.get('lang') || 'en';
const KEPT = FILES.filter((f) => !f.startsWith('assets/lang/') || f.startsWith('assets/lang/' + LANGUAGE + '/'));
const CACHE = 'tinystage-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      // Each file checked with the server, so that an older copy cannot slip into the new set;
      // one the page has just downloaded comes from the HTTP cache.
      .then((cache) => cache.addAll(KEPT.map((f) => new Request(f, { cache: 'no-cache' }))))
      .catch(async (e) => {
        // A set that could not be had whole is not kept; the build in charge stays.
        await caches.delete(CACHE);
        throw e;
      })
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) =>
        Promise.all(keys.filter((k) => k.startsWith('tinystage-') && k !== CACHE).map((k) => caches.delete(k)))
      )
      .then(() => self.clients.claim())
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      // The page's query (a script to play, the trace switch) names no other file.
      const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
      return hit || fetch(request);
    })
  );
});
