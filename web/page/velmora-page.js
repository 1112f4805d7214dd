// The page around the game: the storage (the data folder in IndexedDB, loaded before the game
// starts and written back after each commit), the lock that keeps a second tab out, the file
// input and downloads, crash reports, and the start of the program itself.
"use strict";

(function () {
  const status = document.getElementById("status");
  const canvas = document.getElementById("canvas");
  const DATA = "/data";
  const LOCK = "velmora-chess-data";

  function say(text) {
    status.textContent = text;
    status.classList.toggle("hidden", !text);
  }

  // Errors the page meets are kept as crash reports in the data folder, as the desktop
  // writes them, and shown.
  function report(text) {
    console.error("velmora: " + text);
    try {
      if (window.Module && Module.FS && Module.velmoraMounted) {
        const name = DATA + "/crash-" + new Date().toISOString().replace(/[:.]/g, "-") + ".txt";
        Module.FS.writeFile(name, text + "\n");
        Module.velmoraSync();
      }
    } catch (e) { /* the report itself must not fail the page */ }
  }
  window.onerror = function (message, source, line, column, error) {
    report((error && error.stack) || (message + " at " + source + ":" + line + ":" + column));
  };
  window.onunhandledrejection = function (e) { report("unhandled: " + e.reason); };

  // One write-back at a time; commits during one are written by the next.
  let syncing = false, again = false;
  function sync() {
    if (!Module.velmoraMounted) return;
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error("velmora: storage could not be written: " + err);
      else Module.velmoraSyncs = (Module.velmoraSyncs || 0) + 1;
      if (again) { again = false; sync(); }
    });
  }

  // The rooms' music is left out of the data the page loads first: a clip comes from the
  // music folder beside the page when the game first plays it. 1 while it downloads, 2 once it
  // is in the game's file system, 3 when it cannot be had (the game then plays none).
  const MUSIC = "/assets/audio/";
  const fetches = {};
  function fetchFile(file) {
    if (fetches[file]) return fetches[file];
    const name = file.slice(MUSIC.length);
    if (!file.startsWith(MUSIC) || !/^[A-Za-z0-9_]+\.ogg$/.test(name)) return (fetches[file] = 3);
    fetches[file] = 1;
    fetch("music/" + name).then(function (response) {
      if (!response.ok) throw new Error("HTTP " + response.status);
      return response.arrayBuffer();
    }).then(function (bytes) {
      Module.FS.writeFile(file, new Uint8Array(bytes));
      fetches[file] = 2;
    }).catch(function (e) {
      console.error("velmora: the music " + name + " could not be fetched: " + e);
      fetches[file] = 3;
    });
    return 1;
  }

  function start() {
    say("Loading Velmora Chess…");
    window.Module = {
      canvas: canvas,
      velmoraSyncs: 0,
      velmoraMounted: false,
      velmoraSync: sync,
      velmoraFetch: fetchFile,
      velmoraFailed: function (text) { say("Velmora Chess cannot start: " + text); report(text); },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      setStatus: function (text) { if (text) say(text.replace(/\(\d+\/\d+\)/, "")); },
      monitorRunDependencies: function (left) { if (!left) say(""); },
      preRun: [function () {
        Module.FS.mkdir(DATA);
        Module.FS.mount(Module.IDBFS, {}, DATA);
        Module.addRunDependency("velmora-data");
        Module.FS.syncfs(true, function (err) {
          if (err) console.error("velmora: storage could not be read: " + err);
          Module.velmoraMounted = true;
          Module.removeRunDependency("velmora-data");
        });
      }],
      onRuntimeInitialized: function () { say(""); Module.velmoraReady = true; },
    };
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") sync();
    });
    const script = document.createElement("script");
    script.src = "velmora.js";
    script.onerror = function () { say("Velmora Chess could not be loaded."); };
    document.body.appendChild(script);
  }

  if (!self.crossOriginIsolated) {
    // Threads need memory shared with workers, which only an isolated page has.
    say("Velmora Chess needs a cross-origin isolated page: the server must send " +
        "Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp.");
    return;
  }
  // One tab at a time plays on the data folder: a second would overwrite the first's saved game.
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request(LOCK, {ifAvailable: true}, function (lock) {
      if (!lock) {
        say("Velmora Chess is open in another tab. Close it there to play here.");
        window.velmoraLockRefused = true;
        return undefined;
      }
      start();
      // Held until the tab closes.
      return new Promise(function () {});
    });
  } else {
    start();
  }
})();
