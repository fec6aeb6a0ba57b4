// The game's files on a web page: fetched from the server when the engine
// first reads them, a large one piece by piece (resources/web/page.js keeps
// the placeholders and the pieces).
#include <emscripten.h>

#include "core/FetchOnOpen.h"

namespace tolv {
namespace {

// What a read asks of the page: bytes [at, at + count) of a file, or with
// these counts the whole file, or (opening a file read in pieces) a small
// file whole and nothing of a large one.
constexpr double kWholeFile = -1;
constexpr double kOpeningInPieces = -2;

// Whether the bytes asked for are still on the server; fetching them.
EM_JS(int, tolv_file_missing, (const char* path, double at, double count),
      { return Module.tolv.missing(UTF8ToString(path), at, count) ? 1 : 0; });
EM_ASYNC_JS(int, tolv_fetch_file, (const char* path, double at, double count),
            { return await Module.tolv.fetchFile(UTF8ToString(path), at, count); });

std::string PageName(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

bool Fetch(const std::string& name, double at, double count) {
    // Most reads find their bytes here already: only the others wait.
    if (!tolv_file_missing(name.c_str(), at, count)) return true;
    return tolv_fetch_file(name.c_str(), at, count) != 0;
}

}  // namespace

bool FetchBeforeOpen(const std::filesystem::path& path, bool inPieces) {
    return Fetch(PageName(path), 0, inPieces ? kOpeningInPieces : kWholeFile);
}

bool FetchRange(const std::filesystem::path& path, int64_t at, int64_t count) {
    return Fetch(PageName(path), static_cast<double>(at), static_cast<double>(count));
}

}  // namespace tolv
