// What the page test and the engine speed tool share: the browser, and a blank page of the
// served origin, cross-origin isolated as the game's page is, with no game running in it.
import fs from "node:fs";
import path from "node:path";
import {chromium} from "playwright-core";
import {ISOLATED} from "./serve.mjs";

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

export function launchChromium() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // This machine's network reaches nothing beyond the page: the browser's own calls home
    // stay off.
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--no-first-run", "--disable-quic"],
  });
}

export async function openBlankPage(context, origin) {
  const page = await context.newPage();
  await page.route(origin + "blank.html", (route) => route.fulfill({status: 200,
    contentType: "text/html", body: "<!doctype html><title>blank</title>", headers: ISOLATED}));
  await page.goto(origin + "blank.html");
  return page;
}
