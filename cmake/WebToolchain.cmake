# Debian's Emscripten toolchain for the WebAssembly build and the libraries
# it links. Configure checks run their test programs under Node.js, given
# here without emcmake's --experimental-wasm-threads (Node 20 refuses it)
# and without fetch (this Emscripten's loader takes Node's fetch for a
# browser's and fails; without it the file is read from disk).
find_program(TOLVARINE_NODE NAMES nodejs node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${TOLVARINE_NODE};--no-experimental-fetch"
    CACHE FILEPATH "Runs the configure checks' programs")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
