#!/usr/bin/env bash
# Builds the engine and plays a game in a window (the bundled demo by default).
# Usage: scripts/play.sh [GAME_FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTOLVARINE_TESTS=OFF -DTOLVARINE_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target tolvarine demo
exec "$root/build/release/src/tolvarine" "$@"
