#include "core/FetchOnOpen.h"

#ifdef __EMSCRIPTEN__
namespace tolv {

// Every file is there: what a WebAssembly program without a page (the
// benchmarks under Node.js) has. The page's program links its own
// (platform/web/WebFiles.cpp).
__attribute__((weak)) bool FetchBeforeOpen(const std::filesystem::path&, bool) {
    return true;
}
__attribute__((weak)) bool FetchRange(const std::filesystem::path&, int64_t, int64_t) {
    return true;
}

}  // namespace tolv
#endif
