// The game's files on a web page: fetched from the server when the engine
// first opens one (resources/web/page.js keeps the placeholders).
#include <emscripten.h>

#include "core/FetchOnOpen.h"

namespace tolv {
namespace {

EM_JS(int, tolv_file_pending, (const char* path),
      { return Module.tolv.pending.has(UTF8ToString(path)) ? 1 : 0; });
EM_ASYNC_JS(int, tolv_fetch_file, (const char* path),
            { return await Module.tolv.fetchFile(UTF8ToString(path)); });

}  // namespace

bool FetchBeforeOpen(const std::filesystem::path& path) {
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    // Most opens find the file already here: only those left wait for the page.
    if (!tolv_file_pending(absolute.c_str())) return true;
    return tolv_fetch_file(absolute.c_str()) != 0;
}

}  // namespace tolv
