# The program for the browser (included by src/CMakeLists.txt in a
# WebAssembly build): the engine on the browser's backend, waiting through
# Asyncify so that every wait gives the page its turn. scripts/web.sh
# publishes it with a game.
# The movie module is linked in (ModuleEntry finds it): FFmpeg built for
# the web (scripts/web_deps.sh); so is the MIDI module, over the page's
# FluidSynth (resources/web/midi.js).
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample
  libavutil)
add_executable(tolvarine-web host/web_main.cpp platform/web/WebPlatform.cpp
  platform/web/WebFiles.cpp sound/WebMidiModule.cpp video/FfmpegModule.cpp)
target_link_libraries(tolvarine-web PRIVATE tolvarine_core)
target_include_directories(tolvarine-web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_options(tolvarine-web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH -sTOTAL_STACK=1048576
  -sFORCE_FILESYSTEM -lidbfs.js -sEXIT_RUNTIME
  # libsoxr calls its FFT table through pointers of other signatures, which
  # WebAssembly refuses unless the casts are emulated.
  -sEMULATE_FUNCTION_POINTER_CASTS
  "-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]")
# The libraries are linked statically: with what each of them links in turn.
target_link_libraries(tolvarine-web PRIVATE ${SNDFILE_STATIC_LDFLAGS} ${SOXR_STATIC_LDFLAGS}
  ${FFMPEG_STATIC_LDFLAGS})

# The compose benchmark in WebAssembly, for Node.js (bench/web_compose.cpp).
add_library(tolvarine_headless STATIC platform/headless/HeadlessPlatform.cpp)
target_link_libraries(tolvarine_headless PUBLIC tolvarine_core)
target_compile_definitions(tolvarine_headless PRIVATE TOLVARINE_HEADLESS_FONT="/tolvarine/ipag.ttf")
add_executable(tolvarine-web-bench ${PROJECT_SOURCE_DIR}/bench/web_compose.cpp)
target_link_libraries(tolvarine-web-bench PRIVATE tolvarine_headless ${SNDFILE_STATIC_LDFLAGS}
  ${SOXR_STATIC_LDFLAGS})
target_link_options(tolvarine-web-bench PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH
  -sEMULATE_FUNCTION_POINTER_CASTS -sEXIT_RUNTIME)
