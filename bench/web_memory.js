// The web page's memory while pages are skipped: a game of PAGES pages
// (backgrounds, a standing picture and text, two pages a round, on the
// demo's pictures) played in Debian's Chromium with Ctrl held; the engine's
// WebAssembly memory and the page's JavaScript heap (after a collection)
// are printed every hundred pages. Flat figures mean nothing grows with
// the pages read.
// Usage: node bench/web_memory.js PUBLISHED_DEMO [PAGES]   (PUBLISHED_DEMO
// from scripts/web.sh; run from the repository, after npm ci in tests/web)
"use strict";
const fs = require("node:fs");
const { chromium } = require("../tests/web/node_modules/playwright-core");
const { publishedWithScript } = require("../tests/web/copy");
const { serve } = require("../tests/web/serve");

const published = process.argv[2];
const pages = Number(process.argv[3] || 500);
if (!published) {
  console.error("usage: node bench/web_memory.js PUBLISHED_DEMO [PAGES]");
  process.exit(2);
}

// The demo's page with a script of its own: the page number in the title,
// a message box every hundred pages. With `history` false the script says
// saveoff, so no page is kept for going back.
function makeSite(history) {
  const script = `*define
tva
game
*start
setwindow 36, 350, 22, 4, 24, 24, 1, 4, 0, 1, 1, "window.bmp", 20, 335
font "IPAGothic"
${history ? "" : "saveoff"}
mov %1, 0
*round
inc %1
itoa $1, %1 * 2 - 1
caption $1
bg "sky.jpg", 1
ld c, "friend.png", 1
朝の頁、$1。光が動き、数字が減った。長い文は枠の端で折り返され、句読点が行の頭に来ないように送られる。\\
itoa $1, %1 * 2
caption $1
bg "night.png", 1
cl c, 1
夜の頁、$1。星がひとつ、空を横切った。\\
mov %2, %1
mod %2, 50
if %2 == 0 mesbox $1, "mark"
if %1 < ${Math.ceil(pages / 2)} goto *round
end
`;
  return publishedWithScript(published, script);
}

async function measure(history) {
  const site = makeSite(history);
  const server = await serve(site);
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--enable-precise-memory-info", "--autoplay-policy=no-user-gesture-required"],
  });
  try {
    const page = await browser.newPage();
    const cdp = await page.context().newCDPSession(page);
    await page.goto(server.url);
    await page.waitForFunction(() => /^\d+$/.test(document.title), null, { timeout: 30000 });
    await page.locator("#picture").focus();
    await page.keyboard.down("Control");
    const started = Date.now();
    console.log(history ? "Pages kept for going back (up to 64 MB):" : "saveoff (no page kept):");
    console.log("pages  wasm memory (MB)  JS heap used (MB)  seconds");
    // Every hundred pages a message box stops the skipping: the figures
    // are taken while it is up.
    const box = page.locator("#overlay .dialog");
    for (let mark = 100; mark <= pages; mark += 100) {
      await box.waitFor({ state: "visible", timeout: 600000 });
      await cdp.send("HeapProfiler.collectGarbage");
      const [wasm, heap, title] = await page.evaluate(() =>
        [HEAPU8.length, performance.memory.usedJSHeapSize, document.title]);
      console.log(`${title.padStart(5)}  ${(wasm / 1048576).toFixed(1).padStart(16)}  ` +
        `${(heap / 1048576).toFixed(1).padStart(17)}  ${((Date.now() - started) / 1000).toFixed(1).padStart(7)}`);
      const shown = await box.elementHandle();
      await box.locator("button").first().click();
      await page.waitForFunction(dialog => !dialog.isConnected, shown);
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(site, { recursive: true, force: true });
  }
}

(async () => {
  await measure(true);
  await measure(false);
})();
