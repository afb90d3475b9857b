// The page around the game: loads the module and the assets, unlocks sound where the browser
// wants a gesture first, and passes the page's life (hidden, shown, Back) to the game.
//
// Query options:
//   ?script=NAME&seed=N   play the runner script NAME (a file beside the page) on the simulated
//                         clock, as `tinystage --headless --script NAME --seed N` does
//   ?until=SECONDS        with a script: end the run then
//   ?trace=0              keep the JSON Lines trace off the console
//
// window.tinystage tells a test what the page is doing: state is one of loading, veil, running,
// ended, done (a script ran out; exitCode says how) or error (message says why).
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const scriptName = query.get('script');
  const scripted = scriptName !== null;
  const traceOn = query.get('trace') !== '0';
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');

  const page = (window.tinystage = {
    state: 'loading',
    message: '',
    exitCode: null,
    shots: {}, // screenshot path -> PNG data URL, in scripted mode
    lateAssets: [], // assets the game asked for before their download finished
    assetsArrived: 0,
    assetsAtFirstFrame: null,
    navigationToFirstFrameMs: null,
    audio: null,
  });

  function fail(message) {
    page.state = 'error';
    page.message = String(message);
    console.error('tinystage: ' + page.message);
    $('loading').hidden = false;
    $('status').textContent = 'Something went wrong: ' + page.message;
  }
  window.addEventListener('error', (e) => fail(e.message));
  window.addEventListener('unhandledrejection', (e) => fail(e.reason && (e.reason.message || e.reason)));

  function validSeed(text) {
    return /^[0-9]{1,10}$/.test(text) && Number(text) <= 4294967295;
  }

  // --- Offline: a service worker keeps what the game uses. ---------------------------------
  // Registered once the page has all its assets: its own download of them would otherwise
  // compete on a slow line with the ones the first screens need, and it finds them in the
  // HTTP cache instead.
  function registerWorker() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js?lang=' + page.language).catch((e) => console.warn('tinystage: no offline copy: ' + e));
  }

  // --- Assets: the ones the first screen needs before launch, the rest behind it. ------------
  const arrived = new Map(); // name -> Uint8Array, until the module takes them
  let moduleUp = false;

  function deliver(name, bytes) {
    if (!moduleUp) {
      arrived.set(name, bytes);
      return;
    }
    const len = bytes.length;
    const ptr = Module._malloc(len || 1);
    Module.HEAPU8.set(bytes, ptr);
    // The module owns the copy from here on.
    Module.ccall('tinystage_web_add_asset', null, ['string', 'number', 'number'], [name, ptr, len]);
  }

  function flushArrived() {
    moduleUp = true;
    for (const [name, bytes] of arrived) deliver(name, bytes);
    arrived.clear();
  }

  async function fetchAsset(name, onBytes) {
    const response = await fetch('assets/' + name.split('/').map(encodeURIComponent).join('/'));
    if (!response.ok) {
      // A missing asset is the game's to handle (it shows without it), not the page's.
      console.warn('tinystage: asset ' + name + ': HTTP ' + response.status);
      return;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      total += value.length;
      onBytes(value.length);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    page.assetsArrived++;
    // The game may have fetched it itself meanwhile (see the module's late fetch).
    if (!lateSet.has(name)) deliver(name, bytes);
  }

  async function fetchGroup(files, onBytes, parallel) {
    let next = 0;
    async function worker() {
      while (next < files.length) await fetchAsset(files[next++].name, onBytes);
    }
    await Promise.all(Array.from({ length: Math.min(parallel, files.length) }, worker));
  }

  // Called by the module when the game opens an asset that has not arrived: a synchronous
  // fetch, so the game never sees a file as missing only because the network is slow.
  const lateSet = new Set();
  function fetchLate(name) {
    lateSet.add(name);
    page.lateAssets.push(name);
    const xhr = new XMLHttpRequest();
    xhr.open('GET', 'assets/' + name.split('/').map(encodeURIComponent).join('/'), false);
    xhr.overrideMimeType('text/plain; charset=x-user-defined');
    try {
      xhr.send();
    } catch (e) {
      return null;
    }
    if (xhr.status !== 200) return null;
    const text = xhr.responseText;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  // --- Sound: some browsers start audio only after a gesture. -------------------------------
  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  let audioContext = null;

  // True when the browser holds the sound until the user touches the page.
  async function soundWaitsForGesture() {
    if (!AudioCtx) return false;
    audioContext = page.audio = new AudioCtx();
    if (audioContext.state === 'running') return false;
    const started = audioContext.resume().then(() => true);
    const refused = new Promise((done) => setTimeout(() => done(false), 250));
    return !(await Promise.race([started, refused]));
  }

  function waitForTap() {
    return new Promise((done) => {
      const veil = $('veil');
      veil.hidden = false;
      page.state = 'veil';
      // Only these events count as the user's gesture (a touch counts when it ends), and the
      // sound must be started inside one. A touch's end is also kept from turning into a mouse
      // click, which would reach the game under the veil.
      const gestures = [[veil, 'touchend'], [veil, 'mousedown'], [window, 'keydown']];
      const go = (e) => {
        e.preventDefault();
        for (const [target, type] of gestures) target.removeEventListener(type, go);
        audioContext.resume();
        veil.hidden = true;
        done();
      };
      for (const [target, type] of gestures) target.addEventListener(type, go, { passive: false });
    });
  }

  // --- The module. ----------------------------------------------------------------------------
  let resolveModule;
  const moduleReady = new Promise((done) => (resolveModule = done));

  window.Module = {
    canvas,
    noInitialRun: true,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onRuntimeInitialized: () => resolveModule(),
    onAbort: (what) => fail('the game stopped: ' + what),
    // Hooks the module calls (the trace comes as its standard output, through print).
    onFirstFrame: () => {
      if (page.navigationToFirstFrameMs !== null) return;
      page.navigationToFirstFrameMs = performance.now();
      page.assetsAtFirstFrame = page.assetsArrived;
    },
    onScreenshot: (path) => {
      page.shots[path] = canvas.toDataURL('image/png');
    },
    onScriptDone: (code) => {
      page.exitCode = code;
      page.state = 'done';
    },
    onGameEnded: () => {
      page.state = 'ended';
      $('veil-text').textContent = 'Tap to play again';
      $('veil').hidden = false;
      $('veil').addEventListener('pointerdown', () => location.reload());
    },
    fetchLate,
  };

  function loadModule() {
    const s = document.createElement('script');
    s.src = 'tinystage.js';
    s.onerror = () => fail('tinystage.js did not load');
    document.body.appendChild(s);
    return moduleReady;
  }

  // --- The page's life, passed to the game. -------------------------------------------------
  // Registered after the launch, so that SDL's own listeners (on the same targets) have queued
  // their events by the time these hand them to the game.
  function watchLifecycle() {
    const takeInput = () => Module.ccall('tinystage_web_take_input', null, [], []);
    // A tap is heard without waiting for the next animation frame.
    for (const type of ['touchstart', 'touchend', 'mousedown', 'mouseup']) {
      canvas.addEventListener(type, takeInput, { passive: true });
    }
    const tell = () => {
      // SDL has queued the window's hidden or shown: the game pauses or resumes its sound now,
      // before the page is frozen, rather than at a next frame that may never come.
      takeInput();
      if (audioContext) {
        // Nothing to hear while hidden; a suspended context also stops asking the mixer.
        if (document.visibilityState === 'hidden') audioContext.suspend();
        else audioContext.resume();
      }
    };
    document.addEventListener('visibilitychange', tell);
    // The browser's Back is the game's Back key: one history entry of our own absorbs it.
    history.pushState({ tinystage: true }, '');
    window.addEventListener('popstate', () => {
      if (page.state !== 'running') return;
      Module.ccall('tinystage_web_back', null, [], []);
      history.pushState({ tinystage: true }, '');
    });
  }

  function progress(total) {
    let got = 0;
    const fill = $('fill');
    const bar = $('loading');
    return (n) => {
      got += n;
      const pct = total ? Math.min(100, Math.round((100 * got) / total)) : 100;
      fill.style.width = pct + '%';
      bar.setAttribute('aria-valuenow', String(pct));
    };
  }

  async function main() {
    const seedText = query.get('seed') || '1';
    if (!validSeed(seedText)) throw new Error('seed must be a whole number from 0 to 4294967295: ' + seedText);
    const until = query.get('until');
    if (until !== null && !(Number(until) >= 0)) throw new Error('until must be a number of seconds: ' + until);
    const listing = await fetch('assets.json');
    if (!listing.ok) throw new Error('assets.json: HTTP ' + listing.status);
    const assets = await listing.json();
    // The child's language: the first of the browser's that the build speaks (its files are
    // under lang/<code>/), else English. Only that language's files are downloaded, and the game
    // is told which it is and which files there are to look for.
    const spoken = new Set(assets.files.map((f) => f.name.split('/')).filter((p) => p[0] === 'lang').map((p) => p[1]));
    const wanted = (navigator.languages || [navigator.language || '']).map((l) => l.toLowerCase().split(/[-_]/)[0]);
    const language = wanted.find((l) => l === 'en' || spoken.has(l)) || 'en';
    const ours = (f) => !f.name.startsWith('lang/') || f.name.startsWith('lang/' + language + '/');
    assets.first = assets.files.slice(0, assets.first).filter(ours).length;
    assets.files = assets.files.filter(ours);
    page.language = Module.tinystageLanguage = language;
    Module.tinystageAssets = new Set(assets.files.map((f) => f.name));
    const firstCount = scripted ? assets.files.length : assets.first;
    const first = assets.files.slice(0, firstCount);
    const rest = assets.files.slice(firstCount);
    const firstBytes = first.reduce((n, f) => n + f.size, 0);

    let scriptText = null;
    const scriptFetch = scripted
      ? fetch(scriptName).then(async (r) => {
          if (!r.ok) throw new Error(scriptName + ': HTTP ' + r.status);
          scriptText = await r.text();
        })
      : Promise.resolve();
    const gesture = scripted ? Promise.resolve(false) : soundWaitsForGesture();
    await Promise.all([loadModule(), fetchGroup(first, progress(firstBytes), 6), scriptFetch]);
    flushArrived();
    $('loading').hidden = true;
    const restDone = fetchGroup(rest, () => {}, 4);

    if (await gesture) await waitForTap();
    // SDL's audio takes the context the page has unlocked rather than making a locked one.
    if (audioContext) Module.SDL2 = { audioContext };
    page.state = 'running';
    if (scripted) Module.FS.writeFile('/run.script', scriptText);
    Module.ccall('tinystage_web_launch', null, ['number', 'number', 'number', 'number'], [
      scripted ? 1 : 0,
      traceOn ? 1 : 0,
      Number(seedText),
      until === null ? -1 : Number(until),
    ]);
    if (!scripted && page.state === 'running') watchLifecycle();
    restDone.then(registerWorker);
  }

  main().catch((e) => fail(e && e.message ? e.message : e));
})();
