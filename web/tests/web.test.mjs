// The browser build in headless Chromium: served from 127.0.0.1 as a host must serve it, played
// with real clicks, keys and taps, its storage kept across a reload.
//   VELMORA_WEB_PAGE   the built page (default ../../build-web/page)
//   VELMORA_WEB_SHOTS  where the screenshots go (default ../../build-web/screens)
//   CHROMIUM           the browser (default: chromium on PATH)
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {servePage} from "../serve.mjs";
import {launchChromium, openBlankPage} from "../browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = process.env.VELMORA_WEB_PAGE || path.join(here, "../../build-web/page");
const shots = process.env.VELMORA_WEB_SHOTS || path.join(here, "../../build-web/screens");
// An engine reply in a software-rendered browser on a loaded machine: generous.
const ENGINE_MS = 180000;

let server, browser, origin;

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, "velmora.wasm")), `no page built in ${pageDir}`);
  fs.mkdirSync(shots, {recursive: true});
  server = await servePage(pageDir);
  origin = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// One of the game's answers to the page's checks, by name (velmora_query, velmora_widget in
// src/main_web.cpp); empty until the game runs.
function ask(page, entry, text) {
  return page.evaluate(([name, arg]) => {
    if (!window.Module || !Module.velmoraReady) return "";
    const size = Module.lengthBytesUTF8(arg) + 1;
    const text = Module._malloc(size);
    Module.stringToUTF8(arg, text, size);
    const answer = Module[name](text);
    Module._free(text);
    const out = Module.UTF8ToString(answer);
    Module._free(answer);
    return out;
  }, [entry, text]);
}

const query = (page, what) => ask(page, "_velmora_query", what);

async function until(what, check, ms = 60000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`${what}: not within ${ms / 1000} s (last: ${last})`);
}

// The screen shown, with no popup over it (the loading bar at start is one).
const screen = (page, name, ms) =>
  until(`screen ${name}`, async () =>
    (await query(page, "screen")) === name && (await query(page, "popup")) === "None", ms);
const shows = (page, text, ms) =>
  until(`text "${text}"`, async () => (await query(page, `text:${text}`)) === "yes", ms);

async function widgetCentre(page, id) {
  const rect = await until(`widget ${id}`, () => ask(page, "_velmora_widget", id), 20000);
  const [x0, y0, x1, y1] = rect.split(" ").map(Number);
  return {x: (x0 + x1) / 2, y: (y0 + y1) / 2};
}

async function click(page, id) {
  const {x, y} = await widgetCentre(page, id);
  await page.mouse.click(x, y);
}

async function moves(page) {
  return (await query(page, "moves")).trim().split(/\s+/).filter(Boolean);
}

const syncs = (page) => page.evaluate(() => (window.Module && Module.velmoraSyncs) || 0);

// Every move Black has in the starting position after 1.e4.
const BLACK_REPLIES = new Set([
  ..."abcdefgh".split("").flatMap((f) => [`${f}7${f}6`, `${f}7${f}5`]),
  "b8a6", "b8c6", "g8f6", "g8h6",
]);

// The share of a screenshot's pixels inside the box (fractions of its width and height) that
// show something other than black: the 3D room drawn behind the screens' panels.
async function litShare(page, file, box) {
  const png = fs.readFileSync(file).toString("base64");
  return page.evaluate(async ([data, [x0, y0, x1, y1]]) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const left = Math.floor(x0 * image.width), top = Math.floor(y0 * image.height);
    const pixels = g.getImageData(left, top, Math.floor(x1 * image.width) - left,
      Math.floor(y1 * image.height) - top).data;
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4)
      if (Math.max(pixels[i], pixels[i + 1], pixels[i + 2]) > 40) lit++;
    return lit / (pixels.length / 4);
  }, [png, box]);
}

async function openPage(context) {
  const page = await context.newPage();
  const errors = [];
  const logged = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => logged.push(m.text()));
  await page.goto(origin);
  return {page, errors, logged};
}

// The page's two engine builds; a cross-origin isolated page, as this server's, starts the
// threaded one.
const THREADED = "engine/stockfish-lite.js";
const SINGLE = "engine/stockfish-lite-single.js";

test("the menu comes up with no input, 1.e4 gets a legal reply, and a reload continues the saved game", async () => {
  const context = await browser.newContext({viewport: {width: 1600, height: 900}});
  try {
    const engineFiles = [];
    context.on("request", (r) => {
      const file = new URL(r.url()).pathname;
      if (file.startsWith("/engine/")) engineFiles.push(file.slice(1));
    });
    const {page, errors, logged} = await openPage(context);
    await screen(page, "Menu");
    await page.screenshot({path: path.join(shots, "web-menu.png")});
    // The room stands behind the menu's panel, on the left.
    const room = await litShare(page, path.join(shots, "web-menu.png"), [0.4, 0, 1, 1]);
    assert.ok(room > 0.8, `the room behind the menu is black (${(room * 100).toFixed(0)} % lit)`);

    await click(page, "Menu/OpenNewGamePanel");
    await screen(page, "NewGame");
    await page.waitForTimeout(500);
    await page.screenshot({path: path.join(shots, "web-gallery.png")});
    const behind = await litShare(page, path.join(shots, "web-gallery.png"), [0, 0, 1, 0.1]);
    assert.ok(behind > 0.5, `the room behind the gallery is black (${(behind * 100).toFixed(0)} % lit)`);
    await click(page, "NewGame/_continue");
    await screen(page, "PreGameCustomize");
    await click(page, "PreGameCustomize/Play");
    await screen(page, "Gameplay");
    // The tutorial card of a first game, when it shows.
    try {
      const {x, y} = await widgetCentre(page, "Gameplay/CloseTutorial");
      await page.mouse.click(x, y);
    } catch { /* no tutorial */ }

    // A typed move, as a player types it.
    const before = await syncs(page);
    await page.keyboard.type("e4");
    await page.keyboard.press("Enter");
    await until("the typed move", async () => (await moves(page))[0] === "e2e4", 20000);
    const played = await until("the engine's reply", async () => {
      const m = await moves(page);
      return m.length >= 2 ? m : null;
    }, ENGINE_MS);
    assert.equal(played[0], "e2e4");
    assert.ok(BLACK_REPLIES.has(played[1]), `Black's reply ${played[1]} is not a legal move`);
    // The threaded build played, said so in the log, and was the only one fetched.
    assert.equal(await page.evaluate(() => Module.velmoraEngineScript), THREADED);
    assert.ok(logged.some((l) => l.startsWith(`engine: ${THREADED} (the threaded build`)),
      `no log line of the engine build in:\n${logged.join("\n")}`);
    assert.deepEqual([...new Set(engineFiles)].sort(), [THREADED, THREADED.replace(/js$/, "wasm")]);
    // The saved game reaches the browser's storage.
    await until("the game written to storage", async () => (await syncs(page)) > before, 20000);
    await page.waitForTimeout(1500);
    await page.screenshot({path: path.join(shots, "web-game.png")});

    await page.reload();
    await screen(page, "Menu");
    await click(page, "Menu/ContinueButton");
    await screen(page, "Gameplay");
    assert.deepEqual((await moves(page)).slice(0, 2), played.slice(0, 2));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("each packaged engine build answers 1.e4 with a legal move over postMessage", async () => {
  const context = await browser.newContext();
  try {
    const page = await openBlankPage(context, origin);
    for (const [script, threads] of [[SINGLE, 1], [THREADED, 1], [THREADED, 2]]) {
      const reply = await page.evaluate(([url, threads]) => new Promise((resolve, reject) => {
        const worker = new Worker(url);
        worker.onerror = (e) => reject(new Error(e.message || "the worker failed"));
        worker.onmessage = (e) => {
          if (typeof e.data == "string" && e.data.startsWith("bestmove")) {
            worker.terminate();
            resolve(e.data.split(" ")[1]);
          }
        };
        for (const line of ["uci", `setoption name Threads value ${threads}`, "isready",
          "position startpos moves e2e4", "go nodes 20000"]) worker.postMessage(line);
      }), [script, threads]);
      assert.ok(BLACK_REPLIES.has(reply), `${script}, ${threads} threads: ${reply} is not legal`);
    }
  } finally {
    await context.close();
  }
});

test("the room's music is not in the first download: it is fetched when the room first plays", async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  try {
    const music = [];
    context.on("request", (r) => { if (new URL(r.url()).pathname.startsWith("/music/")) music.push(r.url()); });
    const {page, errors} = await openPage(context);
    await screen(page, "Menu");
    // The room at the start plays the office's clip.
    await until("the room's music playing", async () => (await query(page, "music")) === "_office");
    assert.deepEqual(music.map((u) => new URL(u).pathname), ["/music/_office.ogg"]);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("a second tab is told the game is open elsewhere", async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  try {
    const {page: first} = await openPage(context);
    await screen(first, "Menu");
    const second = await context.newPage();
    await second.goto(origin);
    await until("the second tab's message", async () =>
      (await second.textContent("#status")).includes("open in another tab"), 20000);
    assert.equal(await second.evaluate(() => !!window.Module), false);
  } finally {
    await context.close();
  }
});

test("a PGN file chosen in the file input is imported into the library, and exported as a download", async () => {
  const context = await browser.newContext({viewport: {width: 1600, height: 900}});
  try {
    const {page, errors} = await openPage(context);
    await screen(page, "Menu");
    await click(page, "Menu/_library");
    await screen(page, "Library");
    const chooser = page.waitForEvent("filechooser");
    await click(page, "Library/ChooseImport");
    await (await chooser).setFiles(path.join(here, "data/two-games.pgn"));
    await shows(page, "2 games imported", 30000);
    // And out again: exporting the library is a download of its PGN.
    const download = page.waitForEvent("download");
    await click(page, "Library/ExportAll");
    const file = path.join(os.tmpdir(), `velmora-export-${process.pid}.pgn`);
    await (await download).saveAs(file);
    const pgn = fs.readFileSync(file, "utf8");
    fs.rmSync(file);
    assert.match(pgn, /\[White "Ana Torres"\]/);
    assert.match(pgn, /Qxf7#/);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// Fingers on the page as a phone's touch screen sends them (Chromium's own touch events).
async function fingers(cdp, from, to, steps = 10) {
  const at = (k) => from.map((p, i) => ({id: i + 1, x: p.x + (to[i].x - p.x) * k / steps,
    y: p.y + (to[i].y - p.y) * k / steps}));
  await cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: at(0)});
  for (let k = 1; k <= steps; k++) {
    await cdp.send("Input.dispatchTouchEvent", {type: "touchMove", touchPoints: at(k)});
    await new Promise((r) => setTimeout(r, 40));
  }
  await cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
}

async function camera(page) {
  return (await query(page, "camera")).split(" ").map(Number);
}

test("on a phone a finger drags a piece, a pinch zooms and two fingers turn the view", async () => {
  const context = await browser.newContext({viewport: {width: 915, height: 412},
    deviceScaleFactor: 2.625, isMobile: true, hasTouch: true});
  try {
    const {page, errors} = await openPage(context);
    const tap = async (id) => {
      const {x, y} = await widgetCentre(page, id);
      await page.touchscreen.tap(x, y);
    };
    await screen(page, "Menu");
    await tap("Menu/OpenNewGamePanel");
    await screen(page, "NewGame");
    await tap("NewGame/_continue");
    await screen(page, "PreGameCustomize");
    await tap("PreGameCustomize/Play");
    await screen(page, "Gameplay");
    try { await tap("Gameplay/CloseTutorial"); } catch { /* no tutorial */ }
    await page.waitForTimeout(1500);
    const cdp = await context.newCDPSession(page);
    const square = async (name) => {
      const [x, y] = (await query(page, `square:${name}`)).split(" ").map(Number);
      return {x, y};
    };
    await fingers(cdp, [await square("e2")], [await square("e4")]);
    await until("the dragged move", async () => (await moves(page))[0] === "e2e4", 10000);

    // Two fingers apart: the camera comes nearer the board.
    const centre = {x: 457, y: 206};
    const before = await camera(page);
    await fingers(cdp, [{x: centre.x - 40, y: centre.y}, {x: centre.x + 40, y: centre.y}],
      [{x: centre.x - 160, y: centre.y}, {x: centre.x + 160, y: centre.y}]);
    await page.waitForTimeout(1000);
    const zoomed = await camera(page);
    const distance = (p) => Math.hypot(...p);
    assert.ok(distance(zoomed) < distance(before) - 0.5, `no zoom: ${before} -> ${zoomed}`);
    // Two fingers across together: the camera goes round the board.
    await fingers(cdp, [{x: centre.x - 60, y: centre.y}, {x: centre.x + 60, y: centre.y}],
      [{x: centre.x + 90, y: centre.y}, {x: centre.x + 210, y: centre.y}]);
    await page.waitForTimeout(1000);
    const turned = await camera(page);
    assert.ok(Math.abs(turned[0] - zoomed[0]) > 1, `no turn: ${zoomed} -> ${turned}`);
    await page.screenshot({path: path.join(shots, "web-phone-landscape-game.png")});
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("the portrait is chosen through the browser's file input", async () => {
  const context = await browser.newContext({viewport: {width: 1600, height: 900}});
  try {
    const {page, errors} = await openPage(context);
    await screen(page, "Menu");
    assert.match(await query(page, "profile"), /\tdefault$/);
    await click(page, "Menu/_profile");
    await until("the profile popup", async () => (await query(page, "popup")) === "Login", 20000);
    const chooser = page.waitForEvent("filechooser");
    await click(page, "Login/_pickGallery");
    await (await chooser).setFiles(path.join(here, "data/portrait.png"));
    // Stored as the portrait, cut to its size; the profile popup is back.
    await until("the portrait stored", async () => /\t\d+x\d+$/.test(await query(page, "profile")), 20000);
    await until("the profile popup back", async () => (await query(page, "popup")) === "Login", 20000);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("on a phone the screens fit and answer taps", async () => {
  for (const [name, width, height] of [["landscape", 915, 412], ["portrait", 412, 915]]) {
    // 2400x1080 and 1080x2400 device pixels.
    const context = await browser.newContext({viewport: {width, height}, deviceScaleFactor: 2.625,
      isMobile: true, hasTouch: true});
    try {
      const {page} = await openPage(context);
      const rect = async (id) => {
        const [x0, y0, x1, y1] = (await until(`widget ${id}`, () => ask(page, "_velmora_widget", id),
          20000)).split(" ").map(Number);
        return {x0, y0, x1, y1};
      };
      await screen(page, "Menu");
      await page.screenshot({path: path.join(shots, `web-phone-${name}-menu.png`)});
      // The whole menu on the screen, its buttons at least 48 of the phone's pixels tall.
      assert.ok((await rect("Menu/Quit")).y1 <= height, `${name}: the menu runs off the screen`);
      const button = await rect("Menu/OpenNewGamePanel");
      assert.ok((button.y1 - button.y0) * 2.625 >= 48, `${name}: buttons ${button.y1 - button.y0} px`);
      const {x, y} = await widgetCentre(page, "Menu/OpenNewGamePanel");
      await page.touchscreen.tap(x, y);
      await screen(page, "NewGame", 20000);
      await page.waitForTimeout(500);
      await page.screenshot({path: path.join(shots, `web-phone-${name}-gallery.png`)});
      // The opponent's card stands clear of the strip of cards above it.
      assert.ok((await rect("NewGame/Card0")).y1 <= (await rect("NewGame/_icon")).y0,
        `${name}: the opponent's card overlaps the strip`);
      assert.ok((await rect("NewGame/Back")).y1 <= height, `${name}: the gallery runs off the screen`);
    } finally {
      await context.close();
    }
  }
});
