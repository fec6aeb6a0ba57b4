#!/usr/bin/env bash
# Builds the Debian package: build/package/tolvarine_VERSION_ARCH.deb.
# Usage: scripts/package.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTOLVARINE_TESTS=OFF -DTOLVARINE_BENCH=OFF \
  -DTOLVARINE_FONTS_CONF=/usr/share/tolvarine/fonts.conf >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/tolvarine_*.deb
