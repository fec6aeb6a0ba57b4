// A static web server for a published game on 127.0.0.1, as any would host it.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript",
  ".wasm": "application/wasm", ".json": "application/json" };

// Resolves to { url, close } once listening on a free port. With `ranges`
// a request for a byte range gets that range (206), as most servers do;
// without, the whole file, as python3 -m http.server does.
function serve(folder, { ranges = false } = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(root, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(root + path.sep)) { response.writeHead(403); response.end(); return; }
    fs.readFile(file, (error, bytes) => {
      if (error) { response.writeHead(404); response.end(); return; }
      const type = { "Content-Type": types[path.extname(file)] || "application/octet-stream" };
      const range = ranges && /^bytes=(\d+)-(\d+)$/.exec(request.headers.range || "");
      if (range) {
        const start = Number(range[1]), end = Math.min(Number(range[2]), bytes.length - 1);
        response.writeHead(206, { ...type, "Content-Range": `bytes ${start}-${end}/${bytes.length}` });
        response.end(bytes.subarray(start, end + 1));
        return;
      }
      response.writeHead(200, type);
      response.end(bytes);
    });
  });
  return new Promise(resolve => server.listen(0, "127.0.0.1", () => resolve({
    url: "http://127.0.0.1:" + server.address().port + "/",
    close: () => new Promise(done => server.close(done)),
  })));
}

module.exports = { serve };
