#!/usr/bin/env bash
# Builds everything and runs every test headless: once normally, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, the desktop tests under
# ThreadSanitizer, the web build in Chromium, then the fuzz targets briefly.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --test --web
"$root/scripts/check_layers.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
log="$(mktemp)"
x_pids=()
trap 'rm -f "$log"; kill "${x_pids[@]}" 2>/dev/null || true' EXIT

# A real X server (1600 x 900) with a window manager for the window tests of
# the normal build; they are skipped where none can be started.
x_display=""
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
    x_pids+=($!)
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if [ -e "/tmp/.X11-unix/X$n" ]; then
      DISPLAY=":$n" openbox >/dev/null 2>&1 &
      x_pids+=($!)
      sleep 1
      x_display=":$n"
    fi
    break
  done
fi

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/test" -j "$jobs"
TOLVARINE_X11_DISPLAY="$x_display" \
  ctest --test-dir "$root/build/test" -j "$jobs" --output-on-failure | tee -a "$log"

cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTOLVARINE_SANITIZE=ON -DTOLVARINE_BENCH=OFF >/dev/null
cmake --build "$root/build/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure | tee -a "$log"

# The desktop backend's tests under ThreadSanitizer: its sound thread runs
# beside the game there (headless runs it on the main thread). Only those
# tests are built. The recorded play is left out: the menus it drives take
# minutes to draw under ThreadSanitizer, and the sound thread it runs beside
# is watched by the other desktop tests (the two runs above cover it).
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVARINE_TSAN=ON -DTOLVARINE_BENCH=OFF >/dev/null
cmake --build "$root/build/tsan" -j "$jobs" --target tolvarine_desktop_tests
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp" \
  ctest --test-dir "$root/build/tsan" -R '^DesktopPlatform\.' -E 'ARecordedPlayReplaysHeadless' \
    --output-on-failure | tee -a "$log"

# The web build: the demo published as a static folder and played in
# Chromium against the headless engine (tests/web). The libraries it links
# are built once into a cache outside the clone (scripts/web_deps.sh).
"$root/scripts/web.sh" "$root/build/test/demo" "$root/build/web-demo" >/dev/null
(cd "$root/tests/web" && npm ci --no-audit --no-fund >/dev/null)
web_log="$(mktemp)"
(cd "$root/tests/web" && TOLVARINE_WEB_DEMO="$root/build/web-demo" \
  TOLVARINE_BIN="$root/build/test/src/tolvarine" node --test 2>&1) | tee "$web_log" || true
web_passed=$(awk '/^# pass / { print $3 }' "$web_log")
web_failed=$(awk '/^# fail / { print $3 }' "$web_log")
rm -f "$web_log"

if [ -d "$root/fuzz" ] && ls "$root"/fuzz/*.cpp >/dev/null 2>&1; then
  "$root/scripts/fuzz.sh" 20
fi

# One closing line for every run above; a failure of the web tests fails
# the whole (the runs before stop at their own failure).
total=$(grep -oE 'tests failed out of [0-9]+' "$log" | awk '{s += $5} END {print s + 0}')
failed=$(grep -oE '[0-9]+ tests failed out of' "$log" | awk '{s += $1} END {print s + 0}')
passed=$((total - failed + ${web_passed:-0}))
failed=$((failed + ${web_failed:-1}))
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
