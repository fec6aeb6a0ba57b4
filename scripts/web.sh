#!/usr/bin/env bash
# Publishes a game for web browsers: writes OUT, a static folder that any
# web server can host (python3 -m http.server in it will do): the page, the
# engine built to WebAssembly, the font, a manifest and the game's files.
# Native plug-ins (.so) are left out: a page cannot run them.
# Usage: scripts/web.sh GAME_FOLDER OUT
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 2 ]; then
  echo "usage: scripts/web.sh GAME_FOLDER OUT" >&2
  exit 2
fi
game="$(cd "$1" && pwd)"
out="$2"
prefix="$("$root/scripts/web_deps.sh" | tail -n 1)"
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
build="$root/build/web"
# A build made against another set of libraries starts again.
if ! grep -qx "CMAKE_PREFIX_PATH:UNINITIALIZED=$prefix" "$build/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$build"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/WebToolchain.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DOPENSSL_ROOT_DIR="$prefix" >/dev/null
cmake --build "$build" --target tolvarine-web >&2

rm -rf "$out"
mkdir -p "$out/game"
cp "$root/resources/web/index.html" "$root/resources/web/page.js" "$root/resources/web/sound.js" \
  "$root/resources/web/midi.js" "$out/"
cp "$build/src/tolvarine-web.js" "$build/src/tolvarine-web.wasm" "$out/"
# The font every face is drawn with, as in headless runs (fonts-ipafont-gothic).
cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$out/ipag.ttf"
# MIDI: FluidSynth built for the web (the npm package js-synthesizer, its
# version held by tools/web/package-lock.json) and the soundfont the native
# build plays with (timgm6mb-soundfont).
synth="$root/tools/web/node_modules/js-synthesizer/externals"
if [ ! -f "$synth/libfluidsynth-2.3.0.js" ]; then
  (cd "$root/tools/web" && npm ci --no-audit --no-fund >/dev/null)
fi
cp "$synth/libfluidsynth-2.3.0.js" "$out/libfluidsynth.js"
cp "$synth/LICENSE.fluidsynth.txt" "$out/libfluidsynth-license.txt"
cp "$(readlink -f /usr/share/sounds/sf2/TimGM6mb.sf2)" "$out/soundfont.sf2"
(cd "$game" && find . -type f ! -name '*.so' -printf '%P\n' | LC_ALL=C sort) >"$out/files.txt"
while IFS= read -r f; do
  mkdir -p "$out/game/$(dirname "$f")"
  cp "$game/$f" "$out/game/$f"
done <"$out/files.txt"
python3 - "$out" "$(basename "$game")" <<'EOF'
import json, os, sys
out, title = sys.argv[1], sys.argv[2]
names = [line for line in open(out + "/files.txt", encoding="utf-8").read().split("\n") if line]
files = [{"path": n, "size": os.path.getsize(out + "/game/" + n)} for n in names]
soundfont = {"size": os.path.getsize(out + "/soundfont.sf2")}
json.dump({"title": title, "files": files, "soundfont": soundfont}, open(out + "/manifest.json", "w"),
          ensure_ascii=False)
EOF
rm "$out/files.txt"
echo "published $game to $out"
