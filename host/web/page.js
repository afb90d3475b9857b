// The page around the game: loads the module and the assets, unlocks sound where the browser
// wants a gesture first, and passes the page's life (hidden, shown, Back) to the game.
//
// Query options:
//   ?script=NAME&seed=N   play the runner script NAME (a file beside the page) on the simulated
//                         clock, as `tinystage --headless --script NAME --seed N` does
//   ?until=SECONDS        with a script: end the run then
//   ?trace=0              keep the JSON Lines trace off the console
//   ?trace=keep           also keep it in window.tinystage.trace, for a driver that cannot read
//                         the console (WebDriver)
//   ?audio-frames=N       Web Audio's buffer, a power of two from 256 (bench/web_line's choice)
//
// The page fetches the dense picture set (assets/2x/) where the canvas's backing store is big
// enough for it, and hands each such picture to the module as `2x/<name>` (a language's own as
// `lang/<code>/2x/<name>`); nothing else of it.
//
// window.tinystage tells a test what the page is doing: state is one of loading, veil, running,
// ended, done (a script ran out; exitCode says how), reloading (to start afresh from the network
// or on a new build) or error (message says why).
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const scriptName = query.get('script');
  const scripted = scriptName !== null;
  const traceOn = query.get('trace') !== '0';
  const traceKept = query.get('trace') === 'keep';
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');

  const page = (window.tinystage = {
    state: 'loading',
    message: '',
    exitCode: null,
    shots: {}, // screenshot path -> PNG data URL, in scripted mode
    trace: [], // the module's standard output, line by line, with ?trace=keep
    lateAssets: [], // assets the game asked for before their download finished
    assetsArrived: 0,
    assetsAtFirstFrame: null,
    navigationToFirstFrameMs: null,
    audio: null,
    pictureSet: '1x',
    fullscreenAsked: false,
    soundResting: false, // the game's sound is at rest, its context suspended
    offline: null, // the state of the worker registered by this page
    fromNetwork: false, // started from the network after the offline copy failed to start
  });

  // The veil again, whose tap starts the game afresh.
  function offerAfresh() {
    $('veil-text').textContent = 'Tap to play again';
    $('veil').hidden = false;
    $('veil').addEventListener('pointerdown', () => location.reload());
  }
  function fail(message) {
    // The page is on its way to a fresh start (startFromNetwork); what breaks meanwhile is moot.
    if (page.state === 'reloading') return;
    // A child mid-play can do nothing with an error's words, but can tap to play again. (WebKit's
    // JavaScriptCore now and then runs the module wrongly when it compiles on its own threads.)
    const playing = page.state === 'running' && !scripted;
    page.state = 'error';
    page.message = String(message);
    console.error('tinystage: ' + page.message);
    if (playing) {
      offerAfresh();
      return;
    }
    $('loading').hidden = false;
    $('status').textContent = 'Something went wrong: ' + page.message;
  }
  // The module itself did not load, compile or run: under the worker, maybe a bad offline copy.
  function failToStart(message) {
    if (page.state !== 'loading' || !startFromNetwork(message)) fail(message);
  }
  window.addEventListener('error', (e) => fail(e.message));
  window.addEventListener('unhandledrejection', (e) => fail(e.reason && (e.reason.message || e.reason)));

  function validSeed(text) {
    return /^[0-9]{1,10}$/.test(text) && Number(text) <= 4294967295;
  }

  // --- Offline: a service worker keeps what the game uses. ---------------------------------
  // Registered once the page has all its assets: its own download of them would otherwise
  // compete on a slow line with the ones the first screens need, and it finds them in the
  // HTTP cache instead. It keeps the picture set this device uses.
  function registerWorker() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker
      .register('sw.js?set=' + page.pictureSet + '&lang=' + page.language)
      .then((registration) => {
        // For a test: how the keeping of this build ends (activated, or redundant when its
        // files could not all be had as listed).
        const worker = registration.installing || registration.waiting || registration.active;
        page.offline = worker.state;
        worker.addEventListener('statechange', () => (page.offline = worker.state));
      })
      .catch((e) => console.warn('tinystage: no offline copy: ' + e));
  }

  // A new build the worker has installed while the game ran waits for the next start: this one.
  // The page hands over before anything of the old build is loaded, and starts again on the new.
  async function takeWaitingUpdate() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return false;
    const registration = await navigator.serviceWorker.getRegistration();
    if (!registration || !registration.waiting) return false;
    const changed = new Promise((done) => {
      navigator.serviceWorker.addEventListener('controllerchange', done, { once: true });
      setTimeout(done, 3000);
    });
    registration.waiting.postMessage('take-over');
    await changed;
    console.log('tinystage: starting the new build');
    page.state = 'reloading';
    location.reload();
    return true;
  }

  // The offline copy did not start (a set kept by an older worker that checked nothing, a
  // damaged disk): once per tab, if the network answers, the page forgets that copy and starts
  // again from the network, and the worker then keeps a new one. True when it does.
  const RETRY_KEY = 'tinystage-network-start';
  // The tab's own note that it tried; a browser that keeps no such notes does not retry.
  function retryNote(set) {
    try {
      if (set === undefined) return sessionStorage.getItem(RETRY_KEY) !== null;
      if (set) sessionStorage.setItem(RETRY_KEY, '1');
      else sessionStorage.removeItem(RETRY_KEY);
      return true;
    } catch (e) {
      return set === undefined;
    }
  }
  function startFromNetwork(why) {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return false;
    if (retryNote() || !retryNote(true)) return false;
    page.state = 'reloading';
    (async () => {
      // Past the worker, to learn whether there is a network to start from.
      const probe = await fetch('files.json?network=' + Date.now(), { cache: 'no-store' }).catch(() => null);
      if (!probe || !probe.ok) {
        retryNote(false);
        page.state = 'loading';
        fail(why + ' (and the network cannot be reached to start afresh)');
        return;
      }
      console.warn('tinystage: the offline copy did not start (' + why + '); starting from the network and replacing it');
      const registration = await navigator.serviceWorker.getRegistration();
      if (registration) await registration.unregister();
      for (const key of await caches.keys()) if (key.startsWith('tinystage-')) await caches.delete(key);
      location.reload();
    })();
    return true;
  }

  // --- Assets: the ones the first screen needs before launch, the rest behind it. ------------
  const arrived = new Map(); // name -> Uint8Array (null: not to be had), until the module takes them
  let moduleUp = false;

  function deliver(name, bytes) {
    if (!moduleUp) {
      arrived.set(name, bytes);
      return;
    }
    if (bytes === null) {
      // The game stops waiting for it: from now on it is a missing file like any other.
      Module.ccall('tinystage_web_asset_lost', null, ['string'], [name]);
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

  // A picture's dense copy: 2x/NAME, or lang/CODE/2x/NAME for a language's own (as the build
  // lays them out, and as the engine's language lookup asks for them).
  function densePath(name) {
    const parts = name.split('/');
    if (parts.length > 2 && parts[0] === 'lang') return [parts[0], parts[1], '2x', ...parts.slice(2)].join('/');
    return '2x/' + name;
  }

  // The name the module knows an asset by, and where the page fetches it.
  function fileOf(entry) {
    return page.pictureSet === '2x' && entry.size2x !== undefined ? densePath(entry.name) : entry.name;
  }

  async function fetchAsset(name, onBytes) {
    const response = await fetch('assets/' + name.split('/').map(encodeURIComponent).join('/'));
    if (!response.ok) {
      // A missing asset is the game's to handle (it shows without it), not the page's.
      console.warn('tinystage: asset ' + name + ': HTTP ' + response.status);
      deliver(name, null);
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
    deliver(name, bytes);
  }

  // Downloads a list of assets a few at a time, in order; an asset the game asks for early
  // (see fetchSoon) jumps the queue.
  const queued = [];
  function fetchGroup(files, onBytes, parallel) {
    const group = files.map((f) => fileOf(f));
    queued.push(...group);
    const left = new Set(group);
    return new Promise((done) => {
      if (!left.size) return done();
      let running = 0;
      const pump = () => {
        while (running < parallel) {
          const i = queued.findIndex((n) => left.has(n));
          if (i < 0) break;
          const [name] = queued.splice(i, 1);
          running++;
          fetchAsset(name, onBytes)
            .catch((e) => {
              console.warn('tinystage: asset ' + name + ': ' + e);
              deliver(name, null);
            })
            .then(() => {
              running--;
              left.delete(name);
              if (!left.size) done();
              else pump();
            });
        }
      };
      pump();
    });
  }

  // Called by the module when the game opens an asset that has not arrived. The page never
  // waits for the network with the game stopped: the asset moves to the head of its download
  // queue, the game goes on without it this time (a clear picture, a silent tap), and the
  // module puts it in place when it arrives. The main screen's assets come while the loading
  // screen shows, so this is for a line too slow even for that.
  function fetchSoon(name) {
    page.lateAssets.push(name);
    const i = queued.indexOf(name);
    if (i > 0) queued.unshift(...queued.splice(i, 1));
  }

  // --- Sound: some browsers start audio only after a gesture. -------------------------------
  // SDL feeds Web Audio through a ScriptProcessorNode on this thread (1024 frames a buffer, the
  // smallest that the main thread's gaps at a change of screen leave whole: bench/web_line). An
  // AudioWorklet would take the mixer off this thread, but needs the toolchain's wasm audio
  // worklets (emscripten 3.1.32 and later; Debian's is 3.1.6) and a cross-origin isolated page
  // (COOP and COEP headers that a plain static host does not send).
  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  let audioContext = null;
  // The game rests its sound after a second with nothing to hear (the module says when), and the
  // page then suspends the context: no buffer is asked of this thread and the browser's audio
  // thread stops too. The next sound resumes it, in the same task as the tap that played it.
  let soundResting = false;
  function applySound() {
    if (!audioContext) return;
    if (document.visibilityState === 'hidden' || soundResting) audioContext.suspend();
    else audioContext.resume();
  }

  // True when the browser holds the sound until the user touches the page.
  async function soundWaitsForGesture() {
    if (!AudioCtx) return false;
    // At the assets' own rate where the browser allows it, so that nothing is resampled.
    try {
      audioContext = new AudioCtx({ sampleRate: 48000, latencyHint: 'interactive' });
    } catch (e) {
      audioContext = new AudioCtx();
    }
    page.audio = audioContext;
    if (audioContext.state === 'running') return false;
    const started = audioContext.resume().then(() => true);
    const refused = new Promise((done) => setTimeout(() => done(false), 250));
    return !(await Promise.race([started, refused]));
  }

  // A tablet or phone plays best full screen and held sideways: asked for at the first touch
  // (browsers allow both only inside a gesture); a browser that refuses keeps the page as it is.
  function goFullScreenOnFirstTouch() {
    const ask = (e) => {
      if (e.pointerType === 'mouse') return;
      window.removeEventListener('pointerdown', ask, true);
      const root = document.documentElement;
      if (!root.requestFullscreen || document.fullscreenElement) return;
      page.fullscreenAsked = true;
      root
        .requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
        .catch(() => {});
    };
    window.addEventListener('pointerdown', ask, true);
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

  // The module, fetched from the first moment and compiled as it arrives where the server sends
  // it as application/wasm, its bytes counted on the progress bar.
  let countBytes = () => {};
  const wasmResponse = fetch('tinystage.wasm');

  function counted(response) {
    if (!response.body) return response;
    const reader = response.body.getReader();
    const body = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) return controller.close();
        countBytes(value.length);
        controller.enqueue(value);
      },
    });
    return new Response(body, { headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
  }

  async function instantiate(imports) {
    const response = await wasmResponse;
    if (!response.ok) throw new Error('tinystage.wasm: HTTP ' + response.status);
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
    if (WebAssembly.instantiateStreaming && type === 'application/wasm') {
      return (await WebAssembly.instantiateStreaming(counted(response), imports)).instance;
    }
    const bytes = await counted(response).arrayBuffer();
    return (await WebAssembly.instantiate(bytes, imports)).instance;
  }

  window.Module = {
    canvas,
    audioBufferFrames: Number(query.get('audio-frames')) || 0,
    instantiateWasm: (imports, receive) => {
      instantiate(imports).then(receive, (e) => failToStart('tinystage.wasm: ' + (e && e.message ? e.message : e)));
      return {};
    },
    noInitialRun: true,
    print: (line) => {
      console.log(line);
      if (traceKept) page.trace.push(line);
    },
    printErr: (line) => console.warn(line),
    onRuntimeInitialized: () => resolveModule(),
    onAbort: (what) => failToStart('the game stopped: ' + what),
    // Hooks the module calls (the trace comes as its standard output, through print).
    onFirstFrame: () => {
      if (page.navigationToFirstFrameMs !== null) return;
      retryNote(false);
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
    onSoundRest: (resting) => {
      soundResting = !!resting;
      page.soundResting = soundResting;
      applySound();
    },
    onGameEnded: () => {
      page.state = 'ended';
      offerAfresh();
    },
    fetchSoon,
  };

  function loadModule(jsSize) {
    const s = document.createElement('script');
    s.src = 'tinystage.js';
    s.onload = () => countBytes(jsSize);
    s.onerror = () => failToStart('tinystage.js did not load');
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
    // Whatever else the game takes at its next step wakes a resting game for it.
    const wake = () => Module.ccall('tinystage_web_wake', null, [], []);
    for (const type of ['keydown', 'keyup', 'pointermove', 'wheel', 'resize']) {
      window.addEventListener(type, wake, { passive: true });
    }
    const tell = () => {
      // SDL has queued the window's hidden or shown: the game pauses or resumes its sound now,
      // before the page is frozen, rather than at a next frame that may never come.
      takeInput();
      // Nothing to hear while hidden; a suspended context also stops asking the mixer.
      applySound();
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

  // The bar counts the bytes of everything the first screen waits for, the module's included.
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

  // The dense set where the canvas's backing store (its CSS size times the pixel ratio) is at
  // least 1.5 times the 1024 x 768 design, its longer side against the design's width: the
  // engine's own rule, so that the set fetched is the set it asks for.
  function pictureSetFor() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(innerWidth * ratio);
    const h = Math.round(innerHeight * ratio);
    return 2 * Math.max(w, h) >= 3 * 1024 && 2 * Math.min(w, h) >= 3 * 768 ? '2x' : '1x';
  }

  // The language the settings of whoever serves the page name: the query's, else settings.json's.
  function settingsLanguage(text) {
    if (query.has('language')) return query.get('language');
    try {
      const o = text === null ? null : JSON.parse(text);
      return o && typeof o.language === 'string' ? o.language : null;
    } catch (e) {
      return null; // the module reports a settings.json it cannot read
    }
  }

  async function main() {
    const seedText = query.get('seed') || '1';
    if (!validSeed(seedText)) throw new Error('seed must be a whole number from 0 to 4294967295: ' + seedText);
    const until = query.get('until');
    if (until !== null && !(Number(until) >= 0)) throw new Error('until must be a number of seconds: ' + until);
    if (await takeWaitingUpdate()) return;
    page.fromNetwork = retryNote();
    page.pictureSet = pictureSetFor();
    // The settings of whoever serves the page (optional): the module reads the text at launch.
    let settingsText = null;
    const settingsFetch = fetch('settings.json', { cache: 'no-cache' })
      .then(async (r) => {
        if (r.ok) settingsText = await r.text();
      })
      .catch(() => {});
    const listing = await fetch('assets.json');
    if (!listing.ok) throw new Error('assets.json: HTTP ' + listing.status);
    const assets = await listing.json();
    // The child's language: the settings' (settings.json, then the query), else the first of the
    // browser's that the build speaks (its files are under lang/<code>/), else English. Only
    // that language's files are downloaded, and the game is told which it is and which files
    // there are to look for.
    await settingsFetch;
    const spoken = new Set(assets.files.map((f) => f.name.split('/')).filter((p) => p[0] === 'lang').map((p) => p[1]));
    const wanted = [settingsLanguage(settingsText), ...(navigator.languages || [navigator.language || ''])]
      .filter((l) => typeof l === 'string')
      .map((l) => l.toLowerCase().split(/[-_]/)[0]);
    const language = wanted.find((l) => l === 'en' || spoken.has(l)) || 'en';
    const ours = (f) => !f.name.startsWith('lang/') || f.name.startsWith('lang/' + language + '/');
    const kept = (end) => assets.files.slice(0, end).filter(ours).length;
    assets.main = kept(assets.main);
    assets.first = kept(assets.first);
    assets.files = assets.files.filter(ours);
    page.language = Module.tinystageLanguage = language;
    // By the names the page hands them over under (a dense picture as 2x/NAME): what the game
    // may wait for.
    Module.tinystageAssets = new Set(assets.files.map(fileOf));
    const firstCount = scripted ? assets.files.length : assets.first;
    const first = assets.files.slice(0, firstCount);
    // The main screen's, alone on the line, so that it is all there when the loading screen
    // ends at 6 s even on a slow line; then the rest.
    const mainScreen = assets.files.slice(firstCount, Math.max(firstCount, assets.main));
    const rest = assets.files.slice(Math.max(firstCount, assets.main));
    const sizeOf = (f) => (page.pictureSet === '2x' && f.size2x !== undefined ? f.size2x : f.size);
    const moduleBytes = assets.module['tinystage.wasm'] + assets.module['tinystage.js'];
    const bar = progress(moduleBytes + first.reduce((n, f) => n + sizeOf(f), 0));
    countBytes = bar;

    let scriptText = null;
    const scriptFetch = scripted
      ? fetch(scriptName).then(async (r) => {
          if (!r.ok) throw new Error(scriptName + ': HTTP ' + r.status);
          scriptText = await r.text();
        })
      : Promise.resolve();
    const gesture = scripted ? Promise.resolve(false) : soundWaitsForGesture();
    if (!scripted) goFullScreenOnFirstTouch();
    await Promise.all([
      loadModule(assets.module['tinystage.js']),
      fetchGroup(first, bar, 6),
      scriptFetch,
      settingsFetch,
    ]);
    flushArrived();
    $('loading').hidden = true;
    const restDone = fetchGroup(mainScreen, () => {}, 4).then(() => fetchGroup(rest, () => {}, 4));

    if (await gesture) await waitForTap();
    // SDL's audio takes the context the page has unlocked rather than making a locked one.
    if (audioContext) Module.SDL2 = { audioContext };
    page.state = 'running';
    if (scripted) Module.FS.writeFile('/run.script', scriptText);
    if (settingsText !== null) Module.tinystageSettingsText = settingsText;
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
