#!/usr/bin/env bash
# The desktop's cost at a click wait with nothing moving: a small game waits
# for a click in a window under Xvfb and a window manager; the engine's CPU
# time over SECONDS (30 by default) is printed as a share of one core.
# Usage: bench/idle_cpu.sh [ENGINE] [SECONDS] [GAME]   (GAME: a game of one
# click wait, made here, by default)
set -euo pipefail
engine=${1:-build/test/src/tolvarine}
seconds=${2:-30}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

game=${3:-$work/game}
if [ -z "${3:-}" ]; then
  mkdir "$game"
  printf '*define\r\ngame\r\n*start\r\nThe engine waits for a click here.@\r\nend\r\n' >"$game/0.txt"
fi

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config \
  "$engine" "$game" >/dev/null 2>&1 &
pid=$!
sleep 3  # the window up and the text shown

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" \
  'BEGIN { printf "idle click wait: %.2f%% of one core over %.1f s\n", 100 * t / hz / (e - s), e - s }'
