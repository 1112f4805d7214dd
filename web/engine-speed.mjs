// The engine's speed in the browser against the native engine: nodes per second of the page's
// two engine builds in headless Chromium (in a Web Worker of a cross-origin isolated page, as
// the game runs them) and of the native program, each searching the same position for the
// same time.
//   node engine-speed.mjs [PAGE] [SECONDS] [THREADS...]
//   PAGE     the built page (default ../build-web/page); its engine/ folder is searched
//   SECONDS  the search time of each run (default 10)
//   THREADS  the thread counts tried with the threaded build (default 1 2 4)
//   STOCKFISH the native engine (default /usr/games/stockfish); CHROMIUM the browser
import {spawn} from "node:child_process";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {servePage} from "./serve.mjs";
import {launchChromium, openBlankPage} from "./browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = process.argv[2] || path.join(here, "../build-web/page");
const seconds = Number(process.argv[3] || 10);
const threadCounts = process.argv.length > 4 ? process.argv.slice(4).map(Number) : [1, 2, 4];
const native = process.env.STOCKFISH || "/usr/games/stockfish";
// A middlegame with pieces on both sides, so no build finds a short way out.
const POSITION = "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8";

// The nodes per second of the last "info ... nps" line before "bestmove".
function lastNps(lines) {
  let nps = 0;
  for (const line of lines) {
    const m = / nps (\d+)/.exec(line);
    if (m) nps = Number(m[1]);
  }
  return nps;
}

function commands(threads) {
  return ["uci", `setoption name Threads value ${threads}`, "setoption name Hash value 16",
    "ucinewgame", "isready", POSITION, `go movetime ${seconds * 1000}`];
}

function runNative(threads) {
  return new Promise((resolve, reject) => {
    const engine = spawn(native, [], {stdio: ["pipe", "pipe", "inherit"]});
    const lines = [];
    let rest = "";
    engine.stdout.on("data", (chunk) => {
      const parts = (rest + chunk).split("\n");
      rest = parts.pop();
      for (const line of parts) {
        lines.push(line);
        if (line.startsWith("bestmove")) {
          engine.stdin.end("quit\n");
          resolve(lastNps(lines));
        }
      }
    });
    engine.on("error", reject);
    engine.stdin.write(commands(threads).join("\n") + "\n");
  });
}

async function runInBrowser(page, script, threads) {
  return page.evaluate(([url, lines, ms]) => new Promise((resolve, reject) => {
    const worker = new Worker(url);
    const seen = [];
    const timer = setTimeout(() => reject(new Error("no bestmove")), ms);
    worker.onerror = (e) => reject(new Error(e.message || "the worker failed"));
    worker.onmessage = (e) => {
      if (typeof e.data != "string") return;
      seen.push(e.data);
      if (e.data.startsWith("bestmove")) {
        clearTimeout(timer);
        worker.terminate();
        resolve(seen.filter((l) => / nps /.test(l)));
      }
    };
    for (const line of lines) worker.postMessage(line);
  }), [script, commands(threads), seconds * 1000 + 60000]).then(lastNps);
}

const server = await servePage(pageDir);
const origin = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();
try {
  const page = await openBlankPage(await browser.newContext(), origin);
  if (!(await page.evaluate(() => self.crossOriginIsolated)))
    throw new Error("the page is not cross-origin isolated");

  const rows = [];
  const nativeOne = await runNative(1);
  rows.push(["native", 1, nativeOne]);
  rows.push(["lite, single-threaded", 1,
    await runInBrowser(page, "engine/stockfish-lite-single.js", 1)]);
  for (const threads of threadCounts) {
    rows.push(["lite, threaded", threads, await runInBrowser(page, "engine/stockfish-lite.js", threads)]);
    if (threads > 1) rows.push(["native", threads, await runNative(threads)]);
  }
  console.log(`${seconds} s a search, ${POSITION.slice(13)}`);
  for (const [name, threads, nps] of rows) {
    const share = rows.find((r) => r[0] === "native" && r[1] === threads)[2];
    console.log(`${name.padEnd(22)} threads ${threads}  ${String(nps).padStart(9)} nps` +
      `  ${(nps / share).toFixed(2)} of native`);
  }
} finally {
  await browser.close();
  server.close();
}
