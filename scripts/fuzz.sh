#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
# Usage: scripts/fuzz.sh [SECONDS_EACH]   (default 60)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVARINE_FUZZ=ON -DTOLVARINE_DESKTOP=OFF -DTOLVARINE_TESTS=OFF -DTOLVARINE_BENCH=OFF \
  -DTOLVARINE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
for target in "$build"/fuzz/*_fuzz; do
  name="$(basename "$target")"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/$name"
  dict="$root/fuzz/$name.dict"
  # Whole slot files are about 22 KB; the movie seeds up to 16 KB.
  max_len=4096
  case "$name" in save_fuzz | slot_load_fuzz) max_len=32768 ;; movie_fuzz) max_len=16384 ;; esac
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -artifact_prefix="$build/$name-" $( [ -f "$dict" ] && echo "-dict=$dict" ) "$corpus" \
    $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 25
done
