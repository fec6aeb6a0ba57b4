#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# Usage: scripts/setup.sh [--test] [--web]   (--test adds what the test run
# needs, --web what the WebAssembly build needs)
set -euo pipefail

packages=(build-essential dpkg-dev cmake ninja-build pkg-config python3
  qt6-base-dev libgl-dev libpng-dev libjpeg-dev libssl-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libsdl2-dev libsndfile1-dev libsoxr-dev libfluidsynth-dev timgm6mb-soundfont
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  libgif-dev libgtest-dev libgmock-dev libbenchmark-dev)
for flag in "$@"; do
  case "$flag" in
    --test)
      # clang for the fuzzers; an X server, a window manager and xdotool for
      # the window tests.
      packages+=(clang libclang-rt-14-dev xvfb openbox xdotool)
      ;;
    --web)
      # The WebAssembly build: Debian's Emscripten (its optimiser needs
      # acorn), the tools that build the libraries from Debian's sources,
      # and a browser for the web tests.
      packages+=(emscripten node-acorn autoconf automake libtool chromium)
      # npm for the web tests' playwright-core (a Node.js of its own may bring it).
      command -v npm >/dev/null || packages+=(npm)
      ;;
    *) echo "usage: scripts/setup.sh [--test] [--web]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
