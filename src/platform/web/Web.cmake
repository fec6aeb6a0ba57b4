# The program for the browser (included by src/CMakeLists.txt in a
# WebAssembly build): the engine on the browser's backend, waiting through
# Asyncify so that every wait gives the page its turn. scripts/web.sh
# publishes it with a game.
add_executable(tolvarine-web host/web_main.cpp platform/web/WebPlatform.cpp)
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
target_link_libraries(tolvarine-web PRIVATE ${SNDFILE_STATIC_LDFLAGS} ${SOXR_STATIC_LDFLAGS})
