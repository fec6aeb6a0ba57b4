// The published web demo played in Debian's Chromium, compared with the
// headless engine at each point of the same play.
//
// The page runs with "?replayable": a virtual clock, and the play recorded
// as an events file. At each point (the engine waiting for the player) the
// canvas is taken and the events so far are replayed by the native headless
// engine on the same game files; its screenshot must be the canvas, pixel
// for pixel. The play: the first pages, a quick save, on through every
// page, a choice, sprite buttons and the dialogs to the end; a reload of
// the page, a quick load, which must bring the saved page back; the saves
// downloaded as a .tar file and uploaded again.
//
// Needs TOLVARINE_WEB_DEMO (the published folder) and TOLVARINE_BIN (the
// native program); CHROMIUM names the browser (default /usr/bin/chromium).
"use strict";
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const test = require("node:test");
const { chromium } = require("playwright-core");
const { publishedWithScript } = require("./copy");
const { readPng } = require("./png");
const { serve } = require("./serve");

const published = process.env.TOLVARINE_WEB_DEMO;
const native = process.env.TOLVARINE_BIN;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "tolvarine-web-"));

// The native program in a folder with the modules the web build has: the
// movie module and the MIDI synthesizer.
function nativeAsTheWeb() {
  const folder = path.join(work, "bin");
  fs.mkdirSync(folder, { recursive: true });
  const copy = path.join(folder, "tolvarine");
  fs.copyFileSync(native, copy);
  fs.chmodSync(copy, 0o755);
  for (const module of ["tolvarine-video.so", "tolvarine-midi.so"]) {
    fs.copyFileSync(path.join(path.dirname(native), module), path.join(folder, module));
  }
  return copy;
}

// The headless engine playing `events` (saves in `saveDir`); `options`
// adds to its command line. Returns its report.
function headless(program, events, saveDir, name, options = [], site = published) {
  const eventsFile = path.join(work, name + ".events");
  const report = path.join(work, name + ".json");
  fs.writeFileSync(eventsFile, events);
  fs.mkdirSync(saveDir, { recursive: true });
  execFileSync(program, ["--headless", path.join(site, "game"), "--events", eventsFile,
    "--save-dir", saveDir, "--state-out", report, ...options], {
    env: { ...process.env, TOLVARINE_MODULE_DIR: path.join(work, "no-modules"),
      TOLVARINE_SOUNDFONT: path.join(published, "soundfont.sf2") },
    stdio: ["ignore", "ignore", "pipe"],
  });
  return JSON.parse(fs.readFileSync(report, "utf8"));
}

// What the headless engine shows when `events` run out.
function headlessPicture(program, events, saveDir, name, site) {
  const shot = path.join(work, name + ".png");
  headless(program, events, saveDir, name, ["--shown", shot], site);
  return readPng(fs.readFileSync(shot));
}

// How the page's picture differs from the headless one; both pictures are
// kept in the work folder.
function differenceFromHeadless(point, program, saveDir, name, site) {
  fs.writeFileSync(path.join(work, name + "-browser.png"), point.png);
  const d = difference(point.picture, headlessPicture(program, point.events, saveDir, name, site));
  return d.why ? `${d.why} (see ${work}/${name}*.png)` : "";
}

// The files of a ustar archive, by name.
function readTar(bytes) {
  const files = new Map();
  for (let at = 0; at + 512 <= bytes.length && bytes[at];) {
    const name = bytes.toString("latin1", at, at + 100).replace(/\0.*$/s, "");
    const size = parseInt(bytes.toString("latin1", at + 124, at + 136), 8);
    files.set(name, bytes.subarray(at + 512, at + 512 + size));
    at += 512 + Math.ceil(size / 512) * 512;
  }
  return files;
}

// A rectangle of a picture (inclusive edges).
function crop(picture, r) {
  const width = r.right - r.left + 1, height = r.bottom - r.top + 1;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    const from = ((r.top + y) * picture.width + r.left) * 4;
    picture.rgba.copy(rgba, y * width * 4, from, from + width * 4);
  }
  return { width, height, rgba };
}

// How two pictures differ: the count of pixels and the box around them.
function difference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return { pixels: -1, why: `${a.width}x${a.height} against ${b.width}x${b.height}` };
  }
  let pixels = 0, left = a.width, top = a.height, right = -1, bottom = -1;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 4;
      if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) {
        pixels++;
        left = Math.min(left, x); right = Math.max(right, x);
        top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    }
  }
  return { pixels, left, top, right, bottom,
    why: pixels ? `${pixels} pixels in (${left},${top})-(${right},${bottom})` : "" };
}

// Debian's Chromium (or CHROMIUM), sound allowed to start without a gesture.
function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--autoplay-policy=no-user-gesture-required"],
  });
}

// The page's side of a play.
class Play {
  constructor(page) {
    this.page = page;
  }
  // Waits until the engine has taken all the page gave it and waits for the
  // player again, after `waitsBefore` such waits.
  async settle(waitsBefore) {
    await this.page.waitForFunction(
      n => Module.tolv && Module.tolv.waiting && Module.tolv.waits > n &&
        !Module.tolv.events.length, waitsBefore, { timeout: 60000 });
  }
  async waits() {
    return this.page.evaluate(() => (Module.tolv ? Module.tolv.waits : 0));
  }
  async act(action) {
    const before = await this.waits();
    await action();
    await this.settle(before);
  }
  // A click at the middle of the picture, or at its pixel x, y.
  async click(x, y) {
    const box = await this.page.locator("#picture").boundingBox();
    const [width, height] = await this.page.evaluate(() => {
      const canvas = document.getElementById("picture");
      return [canvas.width, canvas.height];
    });
    const at = x === undefined ? [box.width / 2, box.height / 2]
      : [(x + 0.5) * box.width / width, (y + 0.5) * box.height / height];
    await this.act(() => this.page.mouse.click(box.x + at[0], box.y + at[1]));
  }
  // Answers the box or dialog the engine shows next: `text` typed into
  // its field when it has one, then the button named.
  async answer(button, text) {
    const overlay = this.page.locator("#overlay .dialog");
    await overlay.waitFor({ state: "visible", timeout: 60000 });
    const shown = await overlay.elementHandle();
    if (text !== undefined) await overlay.locator("input").fill(text);
    await overlay.locator("button", { hasText: button }).click();
    // Gone (the next one may be up already).
    await this.page.waitForFunction(dialog => !dialog.isConnected, shown, { timeout: 60000 });
  }
  async key(name) {
    await this.act(() => this.page.keyboard.press(name));
  }
  // Chooses an entry of a menu on the page's menu bar.
  async menu(popup, entry) {
    await this.page.locator("#menu .popup > button", { hasText: popup }).click();
    await this.act(() => this.page.locator("#menu .entries button", { hasText: entry }).click());
  }
  // The canvas's own pixels (not scaled) and the events recorded so far.
  async point() {
    const [url, events] = await this.page.evaluate(() => [
      document.getElementById("picture").toDataURL("image/png"),
      new TextDecoder().decode(FS.readFile("/tmp/play.events")),
    ]);
    const png = Buffer.from(url.split(",")[1], "base64");
    return { picture: readPng(png), png, events };
  }
}

test("the web demo plays as the headless engine does, and a save outlives a reload",
  { skip: !published || !native ? "TOLVARINE_WEB_DEMO and TOLVARINE_BIN not set" : false },
  async () => {
    const program = nativeAsTheWeb();
    const site = await serve(published);
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage({ viewport: { width: 900, height: 700 }, acceptDownloads: true });
      const errors = [];
      page.on("pageerror", e => errors.push(e.message));
      const play = new Play(page);
      await page.goto(site.url + "?replayable");
      await play.settle(0);
      // The files come as the engine opens them: the movie of the night is
      // still on the server at the first page.
      const fetched = await page.evaluate(() => Module.tolv.fetched);
      assert.ok(!fetched.includes("/game/corner.mpg"), `fetched too early: ${fetched}`);

      // The first session: pages, a quick save, the next page.
      const first = [];
      first.push(await play.point());
      await play.click();
      first.push(await play.point());
      await play.click();
      first.push(await play.point());
      await play.menu("プレイヤー", "クイックセーブ");
      const saved = await play.point();
      first.push(saved);
      const syncedBefore = await page.evaluate(() => Module.tolv.synced);
      // On through the effects (a light moving half-transparent, sepia, a
      // negative, timed waits a click cuts short), the text buttons (none
      // chosen), auto mode and the night's wipe to the choice.
      for (let page = 0; page < 17; page++) {
        await play.click();
        first.push(await play.point());
      }
      // The first choice (a movie loops in the corner meanwhile), the first
      // of the sprite buttons, the page it leads to.
      await play.click(100, 417);
      first.push(await play.point());
      await play.click(260, 192);
      first.push(await play.point());
      // The name, the days, the message box, "no" to playing again, the
      // last page, and the end.
      const waitsBefore = await play.waits();
      await play.page.mouse.click(450, 350);
      await play.answer("OK", "みのり");
      await play.answer("OK", "3");
      await play.answer("OK");
      await play.answer("いいえ");
      await play.settle(waitsBefore);
      first.push(await play.point());
      await play.page.mouse.click(450, 350);
      await page.waitForFunction(() => Module.tolv.ended, null, { timeout: 60000 });
      assert.match(await page.locator("#status").textContent(), /ゲームは終了しました/);
      const played = await play.point();
      // The save has reached the browser's storage before the reload.
      await page.waitForFunction(n => Module.tolv.synced > n, syncedBefore, { timeout: 10000 });

      first.forEach((p, i) => {
        const why = differenceFromHeadless(p, program, path.join(work, "saves-" + i), "first-" + i);
        assert.strictEqual(why, "", `point ${i} of the first session differs: ${why}`);
      });
      // The whole play, replayed, ends the game as the page did, with the
      // name and the days typed.
      const firstSaves = path.join(work, "saves-first");
      const ending = headless(program, played.events, firstSaves, "first-end");
      assert.strictEqual(ending.exit, "end");
      assert.strictEqual(ending.string["1"], "みのり");
      assert.strictEqual(ending.numeric["13"], 3);

      // The second session: the page reloaded, the quick save loaded.
      await page.reload();
      await play.settle(0);
      const start = await play.point();
      await play.key("Shift+L");  // the player's aids have keys too
      const loaded = await play.point();
      // The load goes back to the save point: the page's first words, as
      // they stood when the player saved.
      const words = { left: 36, top: 350, right: 230, bottom: 380 };
      const restored = difference(crop(loaded.picture, words), crop(saved.picture, words));
      assert.strictEqual(restored.why, "", `the loaded page is not the saved one: ${restored.why}`);
      assert.notStrictEqual(difference(start.picture, loaded.picture).pixels, 0);
      [start, loaded].forEach((p, i) => {
        const saves = path.join(work, "saves-second-" + i);
        fs.cpSync(firstSaves, saves, { recursive: true });
        const why = differenceFromHeadless(p, program, saves, "second-" + i);
        assert.strictEqual(why, "", `point ${i} of the second session differs: ${why}`);
      });

      // The saves as one .tar file: downloaded, they hold the quick save the
      // headless replay wrote, byte for byte; uploaded into a browser that
      // has lost them, the game starts again and loads it.
      const saveMenu = () => page.locator("#menu .popup > button", { hasText: "保存データ" }).click();
      await saveMenu();
      const [download] = await Promise.all([page.waitForEvent("download"),
        page.locator("#menu .entries button", { hasText: "ダウンロード" }).click()]);
      const archive = path.join(work, "saves.tar");
      await download.saveAs(archive);
      const kept = readTar(fs.readFileSync(archive));
      assert.ok(kept.has("quicksave.dat"), [...kept.keys()].join(" "));
      assert.ok(kept.get("quicksave.dat").equals(fs.readFileSync(path.join(firstSaves, "quicksave.dat"))));
      await page.evaluate(() => new Promise(done => {
        FS.unlink("/saves/quicksave.dat");
        FS.syncfs(false, done);
      }));
      await saveMenu();
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
        page.locator("#menu .entries button", { hasText: "アップロード" }).click()]);
      await Promise.all([page.waitForEvent("load"), chooser.setFiles(archive)]);
      await play.settle(0);
      await play.key("Shift+L");
      const again = await play.point();
      const same = difference(again.picture, loaded.picture);
      assert.strictEqual(same.why, "", `the uploaded save loads another page: ${same.why}`);
      assert.deepStrictEqual(errors, []);
    } finally {
      await browser.close();
      await site.close();
    }
  });

test("sound plays in the real-time page", { skip: !published ? "TOLVARINE_WEB_DEMO not set" : false },
  async () => {
    const site = await serve(published);
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage();
      const started = Date.now();
      await page.goto(site.url);
      await page.waitForFunction(() => Module.tolv && Module.tolv.framesShown > 0, null,
        { timeout: 30000 });
      console.log(`first picture after ${Date.now() - started} ms`);
      // The opening's chime (a wave on channel 1) reaches the audio graph,
      // and so does the theme, a MIDI song, after the opening movie.
      await page.waitForFunction(() => Module.tolv.audioPeak > 0.01, null, { timeout: 30000 });
      await page.waitForFunction(() => Module.tolv.midi.peak > 0.01, null, { timeout: 30000 });
    } finally {
      await browser.close();
      await site.close();
    }
  });

test("an MP3 song plays in the page", { skip: !published ? "TOLVARINE_WEB_DEMO not set" : false },
  async () => {
    // The demo's night music alone, from the start.
    const folder = publishedWithScript(published,
      "*define\ngame\n*start\nmp3loop \"crickets.mp3\"\nwait 20000\nend\n");
    const site = await serve(folder);
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage();
      await page.goto(site.url);
      await page.waitForFunction(() => Module.tolv && Module.tolv.audioPeak > 0.01, null,
        { timeout: 30000 });
    } finally {
      await browser.close();
      await site.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

test("the page's boxes and dialogs answer with the button and what was chosen or typed",
  { skip: !published ? "TOLVARINE_WEB_DEMO not set" : false }, async () => {
    const site = await serve(published);
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage();
      await page.goto(site.url + "?replayable");
      await page.waitForFunction(() => Module.tolv && Module.tolv.waiting, null, { timeout: 30000 });
      const answer = async (open, act) => {
        await page.evaluate(open);
        await act();
        const result = await page.evaluate(() => [Module.tolv.answer, Module.tolv.dialogText]);
        await page.evaluate(() => Module.tolv.closeDialog());
        return result;
      };
      const button = text => () => page.locator("#overlay button", { hasText: text }).click();
      const items = `["明朝", "ゴシック", "丸ゴシック"]`;
      // A list: OK gives the item chosen, Cancel the item count.
      assert.strictEqual((await answer(`Module.tolv.list("フォント", ${items}, 0)`, async () => {
        await page.locator("#overlay select").selectOption({ index: 2 });
        await button("OK")();
      }))[0], 2);
      assert.strictEqual((await answer(`Module.tolv.list("フォント", ${items}, 1)`,
        button("キャンセル")))[0], 3);
      // A box: the place of its button.
      assert.strictEqual((await answer(`Module.tolv.box("t", "x", 2, 0)`, button("いいえ")))[0], 1);
      // The input dialog: the text typed, with OK or Return.
      assert.deepStrictEqual(await answer(`Module.tolv.input("文字列入力", "名前", "")`, async () => {
        await page.locator("#overlay input").fill("ゆうき");
        await button("OK")();
      }), [0, "ゆうき"]);
      assert.deepStrictEqual(await answer(`Module.tolv.input("文字列入力", "名前", "あ")`,
        () => page.locator("#overlay input").press("Enter")), [0, "あ"]);
    } finally {
      await browser.close();
      await site.close();
    }
  });

test("the picture fills the page and the full screen with its shape kept",
  { skip: !published ? "TOLVARINE_WEB_DEMO not set" : false }, async () => {
    const site = await serve(published);
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage({ viewport: { width: 900, height: 700 } });
      await page.goto(site.url + "?replayable");
      await page.waitForFunction(() => Module.tolv && Module.tolv.waiting, null, { timeout: 30000 });
      const layout = () => page.evaluate(() => {
        const r = document.getElementById("picture").getBoundingClientRect();
        const menu = document.getElementById("menu");
        return { x: r.x, y: r.y, width: r.width, height: r.height,
          menu: getComputedStyle(menu).display === "none" ? 0 : menu.getBoundingClientRect().height,
          full: !!document.fullscreenElement };
      });
      // In the window: under the menu bar, as wide as the page.
      const windowed = await layout();
      assert.ok(windowed.menu > 0);
      assert.strictEqual(windowed.width, 900);
      assert.strictEqual(windowed.height, Math.floor(900 * 480 / 640));
      assert.ok(windowed.y >= windowed.menu);
      // Full screen (Alt+Enter). A browser driven by a test keeps its window
      // size, so the screen's size is given as the page's: the picture fills
      // its height, centred, and the bar is gone until the pointer reaches
      // the top edge, when it lies over the picture.
      await page.keyboard.press("Alt+Enter");
      await page.waitForFunction(() => document.fullscreenElement, null, { timeout: 10000 });
      await page.setViewportSize({ width: 1600, height: 900 });
      await page.mouse.move(800, 450);
      await page.waitForFunction(() => getComputedStyle(document.getElementById("menu")).display === "none",
        null, { timeout: 10000 });
      const full = await layout();
      assert.deepStrictEqual([full.x, full.y, full.width, full.height], [200, 0, 1200, 900]);
      await page.mouse.move(800, 5);
      await page.waitForFunction(() => getComputedStyle(document.getElementById("menu")).display !== "none",
        null, { timeout: 10000 });
      const peeked = await layout();
      assert.deepStrictEqual([peeked.x, peeked.y, peeked.width, peeked.height], [200, 0, 1200, 900]);
      // Leaving full screen the browser's way gives the engine its window again.
      await page.evaluate(() => document.exitFullscreen());
      await page.setViewportSize({ width: 900, height: 700 });
      await page.waitForFunction(() => !document.fullscreenElement, null, { timeout: 10000 });
      await page.mouse.move(450, 400);
      const back = await layout();
      assert.ok(back.menu > 0);
      assert.deepStrictEqual([back.width, back.height], [windowed.width, windowed.height]);
      // The canvas keeps the picture's own pixels throughout.
      assert.deepStrictEqual(await page.evaluate(() => {
        const canvas = document.getElementById("picture");
        return [canvas.width, canvas.height];
      }), [640, 480]);
      // The engine took the window command (its "ウィンドウ", 40003).
      await page.waitForFunction(() => new TextDecoder().decode(FS.readFile("/tmp/play.events"))
        .includes("menu 40003"), null, { timeout: 10000 });
    } finally {
      await browser.close();
      await site.close();
    }
  });

test("a large archive comes piece by piece as it is read, or whole from a server without ranges",
  { skip: !published || !native ? "TOLVARINE_WEB_DEMO and TOLVARINE_BIN not set" : false },
  async () => {
    // The demo with a second archive of 1 MiB that the game never reads
    // from, and pieces of 16 KiB: both archives count as large.
    const folder = fs.mkdtempSync(path.join(work, "pieces-"));
    fs.cpSync(published, folder, { recursive: true });
    const extra = fs.mkdtempSync(path.join(work, "extra-"));
    fs.writeFileSync(path.join(extra, "noise.bin"), require("node:crypto").randomBytes(1 << 20));
    const second = path.join(folder, "game", "arc1.tva");
    execFileSync(path.join(path.dirname(native), "tolvarine-pack"), ["archive", extra, second]);
    const manifestFile = path.join(folder, "manifest.json");
    const manifest = JSON.parse(fs.readFileSync(manifestFile));
    manifest.files.push({ path: "arc1.tva", size: fs.statSync(second).size });
    fs.writeFileSync(manifestFile, JSON.stringify({ ...manifest, piece: 16384 }));
    const program = nativeAsTheWeb();
    const browser = await launchBrowser();
    try {
      for (const ranges of [true, false]) {
        const site = await serve(folder, { ranges });
        try {
          const page = await browser.newPage({ viewport: { width: 900, height: 700 } });
          await page.goto(site.url + "?replayable");
          const play = new Play(page);
          await play.settle(0);
          await play.click();
          const point = await play.point();
          const pieces = (await page.evaluate(() => Module.tolv.fetched))
            .filter(f => f.startsWith("/game/arc1.tva"));
          if (ranges) {
            // Its index, read at the start, and not the rest.
            assert.ok(pieces.length > 0 && pieces.every(f => f !== "/game/arc1.tva"), pieces.join());
            const bytes = pieces.map(f => f.split(" ")[1].split("-").map(Number))
              .reduce((sum, [start, end]) => sum + end - start, 0);
            assert.ok(bytes < fs.statSync(second).size / 4, pieces.join());
            console.log(`second archive: ${bytes} of ${fs.statSync(second).size} bytes fetched`);
          } else {
            assert.deepStrictEqual(pieces, ["/game/arc1.tva"]);
          }
          const why = differenceFromHeadless(point, program, path.join(work, "saves-pieces-" + ranges),
            "pieces-" + ranges, folder);
          assert.strictEqual(why, "", `the page differs: ${why}`);
          await page.close();
        } finally {
          await site.close();
        }
      }
    } finally {
      await browser.close();
    }
  });

test("a file the server cannot give gets the engine's error box and a clean end",
  { skip: !published ? "TOLVARINE_WEB_DEMO not set" : false }, async () => {
    // The demo's archive listed in the manifest but gone from the server.
    const folder = fs.mkdtempSync(path.join(work, "broken-"));
    fs.cpSync(published, folder, { recursive: true });
    fs.rmSync(path.join(folder, "game", "arc.tva"));
    const site = await serve(folder);
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage();
      const logged = [];
      page.on("console", m => logged.push(m.text()));
      await page.goto(site.url + "?replayable");
      const box = page.locator("#overlay .dialog");
      await box.waitFor({ state: "visible", timeout: 30000 });
      assert.match(await box.innerText(), /window\.bmpがみつかりません/);
      assert.ok(logged.some(line => line.includes("game/arc.tva: Error: 404")), logged.join("\n"));
      await box.locator("button").click();
      await page.waitForFunction(() => Module.tolv.ended, null, { timeout: 30000 });
    } finally {
      await browser.close();
      await site.close();
    }
  });
