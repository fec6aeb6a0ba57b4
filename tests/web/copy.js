// A copy of a published game with a script of its own (UTF-8 here, written
// in Shift-JIS as every script is), for tests and benchmarks of the page.
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

// The copy's folder; remove it when done.
function publishedWithScript(published, script) {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), "tolvarine-page-"));
  fs.cpSync(published, site, { recursive: true });
  fs.writeFileSync(path.join(site, "game", "0.txt"),
    execFileSync("iconv", ["-f", "UTF-8", "-t", "CP932"], { input: script }));
  const manifest = JSON.parse(fs.readFileSync(path.join(site, "manifest.json"), "utf8"));
  for (const file of manifest.files) file.size = fs.statSync(path.join(site, "game", file.path)).size;
  fs.writeFileSync(path.join(site, "manifest.json"), JSON.stringify(manifest));
  return site;
}

module.exports = { publishedWithScript };
