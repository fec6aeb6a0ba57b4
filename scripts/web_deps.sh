#!/usr/bin/env bash
# Builds the C libraries the engine uses for WebAssembly with Debian's
# Emscripten, from Debian's own source packages, and installs them into a
# prefix in a cache outside the clone. The prefix is named by the source
# versions, Emscripten's version and the recipes' version below, so a
# second build finds it and does nothing; a library built is not built
# again. Prints the prefix last.
# Usage: scripts/web_deps.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --web >&2
export NODE_PATH=/usr/share/nodejs  # acorn for Emscripten's optimiser
# Test programs of configure scripts run under Node.js; this Emscripten's
# loader fails with Node's fetch (see cmake/WebToolchain.cmake).
export NODE_OPTIONS=--no-experimental-fetch
cache="${TOLVARINE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvarine-web}"
jobs=$(nproc)

# Debian's source packages, and the order they build in (each after what
# it links).
sources=(zlib libpng1.6 libjpeg-turbo giflib freetype libogg libvorbis flac opus mpg123 lame
  libsndfile libsoxr openssl ffmpeg)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

# A deb-src entry beside each of the machine's entries for this Debian
# release, so that apt-get source reads the same archive the packages come
# from.
enable_sources() {
  local codename list=/etc/apt/sources.list.d/tolvarine-sources.sources
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  [ -f "$list" ] && return 0
  local f entries=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Paragraphs of Types: deb that serve a suite of this release.
    entries+="$(awk -v rel="$codename" '
      BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && $0 ~ ("Suites:[^\n]* " rel) {
        sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    entries+="$(awk -v rel="$codename" '$1 == "deb" && $0 ~ (" " rel) {
        $1 = "deb-src"; print }' "$f" | sed 's/^/#one-line: /')"$'\n'
  done
  local paragraphs lines
  paragraphs="$(printf '%s\n' "$entries" | grep -v '^#one-line: ' || true)"
  lines="$(printf '%s\n' "$entries" | sed -n 's/^#one-line: //p')"
  if [ -n "$(printf '%s' "$paragraphs" | tr -d '[:space:]')" ]; then
    printf '%s\n' "$paragraphs" | $sudo tee "$list" >/dev/null
  fi
  if [ -n "$lines" ]; then
    printf '%s\n' "$lines" | $sudo tee /etc/apt/sources.list.d/tolvarine-sources.list >/dev/null
  fi
  $sudo apt-get update >&2
}

source_version() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

enable_sources
key="$(
  for s in "${sources[@]}"; do echo "$s $(source_version "$s")"; done
  emcc --version | head -n 1
  echo "recipes 3"  # raise when a recipe below changes what it builds
)"
prefix="$cache/$(printf '%s' "$key" | sha256sum | cut -c1-16)"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
work="$cache/work"
mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"
printf '%s\n' "$key" >"$prefix/versions.txt"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"

# The unpacked source folder of a Debian source package.
fetch() {
  local dir="$work/$1"
  mkdir -p "$dir"
  (cd "$dir" && apt-get source --only-source "$1" >/dev/null 2>&1)
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

cmake_build() {
  local src="$1"
  shift
  cmake -Wno-dev -S "$src" -B "$src/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/WebToolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$src/web-build" -j "$jobs" >/dev/null
  cmake --install "$src/web-build" >/dev/null
}

build() {
  local name="$1" src
  [ -f "$prefix/.built-$name" ] && return 0
  echo "web library: $name" >&2
  rm -rf "${work:?}/$name"
  src="$(fetch "$name")"
  if [ -z "$src" ]; then
    echo "web_deps: apt-get source $name fetched nothing (no deb-src entry, or no network)" >&2
    exit 1
  fi
  case "$name" in
    zlib)
      (cd "$src" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
        emmake make -j "$jobs" install >/dev/null)
      ;;
    libpng1.6)
      cmake_build "$src" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_ROOT="$prefix"
      ;;
    libjpeg-turbo)
      cmake_build "$src" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
      ;;
    giflib)
      # Its makefile builds a shared library and tools; the library alone.
      local c
      for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
        emcc -O2 -c "$src/$c.c" -o "$src/$c.o"
      done
      emar rcs "$prefix/lib/libgif.a" "$src"/*.o
      cp "$src/gif_lib.h" "$prefix/include/"
      ;;
    freetype)
      # With SSE2 (which Emscripten maps onto WebAssembly's vectors) FreeType
      # draws curves as on x86-64, so glyphs get the same pixels there.
      cmake_build "$src" -DCMAKE_C_FLAGS="-msimd128 -msse2" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
      ;;
    libogg) cmake_build "$src" -DINSTALL_DOCS=OFF ;;
    libvorbis) cmake_build "$src" ;;
    flac)
      cmake_build "$src" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF \
        -DWITH_STACK_PROTECTOR=OFF -DENABLE_64_BIT_WORDS=OFF
      ;;
    opus)
      # Debian's source has no CMake files for it.
      (cd "$src" && emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static \
        --disable-doc --disable-extra-programs --disable-stack-protector --disable-intrinsics \
        --disable-rtcd >/dev/null &&
        emmake make -j "$jobs" install >/dev/null)
      ;;
    mpg123)
      # The decoding library alone, in portable C with floating point.
      (cd "$src" && emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static \
        --with-cpu=generic_fpu --disable-components --enable-libmpg123 --disable-modules \
        --with-audio=dummy --with-default-audio=dummy >/dev/null &&
        emmake make -j "$jobs" install >/dev/null)
      ;;
    lame)
      # libsndfile reads MP3 only when it can write it too.
      (cd "$src" && emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static \
        --disable-frontend --disable-gtktest --disable-decoder >/dev/null &&
        emmake make -j "$jobs" install >/dev/null)
      ;;
    libsndfile)
      cmake_build "$src" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON -DINSTALL_MANPAGES=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_ALSA=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_Speex=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON
      ;;
    libsoxr)
      cmake_build "$src" -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DWITH_LSR_BINDINGS=OFF \
        -DBUILD_EXAMPLES=OFF -DWITH_AVFFT=OFF -DWITH_CR32S=OFF -DWITH_CR64S=OFF
      ;;
    openssl)
      # libcrypto alone, without assembly or threads.
      (cd "$src" && emconfigure ./Configure linux-generic32 no-asm no-threads no-shared \
        no-dso no-engine no-async no-sock no-tests no-ui-console \
        --prefix="$prefix" --libdir=lib >/dev/null &&
        emmake make -j "$jobs" CROSS_COMPILE= build_generated libcrypto.a >/dev/null &&
        cp libcrypto.a "$prefix/lib/" && cp -r include/openssl "$prefix/include/")
      ;;
    ffmpeg)
      # What the movie module reads: the containers it accepts, MPEG-1 and
      # MPEG-2 video, Motion JPEG, MPEG audio and PCM.
      (cd "$src" && emconfigure ./configure --prefix="$prefix" --target-os=none --arch=x86_32 \
        --enable-cross-compile --disable-asm --disable-inline-asm --disable-programs \
        --disable-doc --disable-debug --disable-runtime-cpudetect --disable-autodetect \
        --disable-network --disable-pthreads --disable-everything --disable-avdevice \
        --disable-avfilter --disable-postproc \
        --enable-demuxer=avi,mpegps,mpegvideo,mpegts,asf,mov \
        --enable-decoder=mpeg1video,mpeg2video,mjpeg,mp2,mp3,pcm_s16le,pcm_s16be,pcm_u8 \
        --enable-parser=mpegvideo,mpegaudio,mjpeg \
        --nm=emnm --ar=emar --ranlib=emranlib --cc=emcc --cxx=em++ --dep-cc=emcc >/dev/null &&
        emmake make -j "$jobs" install >/dev/null)
      ;;
  esac
  touch "$prefix/.built-$name"
}

for s in "${sources[@]}"; do build "$s"; done
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
