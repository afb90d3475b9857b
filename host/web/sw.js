// The offline copy: every file of one build in one cache named after the build. A file is kept
// only when the server's answer is ok and has the size and hash the build listed, so a Wi-Fi login
// page answering for the module cannot become the module. A new build installs into a cache of its
// own, whole or not at all, and the build in charge keeps serving until then; the page hands over
// to a waiting one when the game next starts (message 'take-over'), never in the middle of play.
'use strict';

// Filled in by the build: each file's path, size, SHA-256 and, for a picture, its set.
const VERSION = '@VERSION@';
const FILES = ['@FILES@'];
// Of the other languages' files, only those of the language the page speaks (it names it in the
// worker's address): what it downloaded, and all it will ask for.
const LANGUAGE = new URL(self.location.href).searchParams.get('lang') || 'en';
const CACHE = 'tinystage-' + VERSION;
// The picture set this worker keeps: the page names it in the worker's address (sw.js?set=2x).
const SET = new URL(self.location.href).searchParams.get('set') === '2x' ? '2x' : '1x';
const PARALLEL = 6;
// settings.json is the site's own file, not the build's: it may change between builds and may not
// be there at all. The last good copy is kept apart, beside every build, so that a parent's
// choice (the child-safe mode) holds offline too.
const SETTINGS = 'settings.json';
const SETTINGS_CACHE = 'tinystage-settings';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(file) {
  // Checked with the server, so an older copy cannot slip into the new set; one the page has just
  // downloaded comes from the HTTP cache.
  const response = await fetch(new Request(file.path, { cache: 'no-cache' }));
  if (!response.ok) throw new Error(file.path + ': HTTP ' + response.status);
  const body = await response.arrayBuffer();
  if (body.byteLength !== file.size) {
    throw new Error(file.path + ': ' + body.byteLength + ' bytes, not ' + file.size);
  }
  const hash = hex(await crypto.subtle.digest('SHA-256', body));
  if (hash !== file.sha256) throw new Error(file.path + ': not the file of this build');
  // Only the type: the body is kept decoded, whatever encoding it came in.
  const type = response.headers.get('Content-Type');
  return new Response(body, { headers: type ? { 'Content-Type': type } : {} });
}

// A settings file worth keeping: JSON, and an object (what the game reads).
function settingsObject(text) {
  try {
    const o = JSON.parse(text);
    return o !== null && typeof o === 'object' && !Array.isArray(o);
  } catch (e) {
    return false;
  }
}

// From the network first, so that a change the site makes counts at once. An answer that is a
// settings object replaces the kept copy; a 404 (or 410) is the site saying it has none, and
// clears it; anything else (no network, a server error, a login page's HTML) leaves the kept copy
// to answer.
// (The cache exists only while it holds a copy: a site without settings has none.)
async function settings(request) {
  const response = await fetch(request || new Request(SETTINGS, { cache: 'no-cache' })).catch(() => null);
  if (response && (response.status === 404 || response.status === 410)) {
    await caches.delete(SETTINGS_CACHE);
    return response;
  }
  if (response && response.ok) {
    const text = await response.clone().text();
    if (settingsObject(text)) {
      const copy = new Response(text, { headers: { 'Content-Type': 'application/json' } });
      await (await caches.open(SETTINGS_CACHE)).put(SETTINGS, copy);
      return response;
    }
  }
  const kept = (await caches.has(SETTINGS_CACHE)) && (await (await caches.open(SETTINGS_CACHE)).match(SETTINGS));
  return kept || response || Response.error();
}

self.addEventListener('install', (event) => {
  const spoken = (f) => !f.path.startsWith('assets/lang/') || f.path.startsWith('assets/lang/' + LANGUAGE + '/');
  const wanted = FILES.filter((f) => (!f.set || f.set === 'both' || f.set === SET) && spoken(f));
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      try {
        let next = 0;
        const worker = async () => {
          while (next < wanted.length) {
            const file = wanted[next++];
            await cache.put(file.path, await fetchChecked(file));
          }
        };
        await Promise.all(Array.from({ length: PARALLEL }, worker));
        // The page fetched the settings before this worker was there to keep them.
        await settings().catch(() => {});
      } catch (e) {
        // A set that could not be had whole is not kept; the build in charge stays.
        await caches.delete(CACHE);
        throw e;
      }
    })()
  );
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) =>
        Promise.all(
          keys
            .filter((k) => k.startsWith('tinystage-') && k !== CACHE && k !== SETTINGS_CACHE)
            .map((k) => caches.delete(k))
        )
      )
      .then(() => self.clients.claim())
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page's look past this copy, when the copy did not start (page.js).
  if (url.searchParams.has('network')) return;
  if (url.pathname === new URL(SETTINGS, self.registration.scope).pathname) {
    event.respondWith(settings(request));
    return;
  }
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      // The page's query (a script to play, the trace switch) names no other file.
      const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
      return hit || fetch(request);
    })
  );
});
