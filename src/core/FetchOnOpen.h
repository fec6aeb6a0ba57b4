#pragma once
// On a web page the game's files stay on the server until the engine first
// reads one: the page's file system holds a placeholder of the right size
// for each. Readers of whole files call FetchBeforeOpen before they open
// one; the file reader that reads in pieces (archives) calls FetchRange
// before each read instead, so that a large archive comes piece by piece.
// Natively every file is already there and these do nothing.
#include <cstdint>
#include <filesystem>

namespace tolv {

#ifdef __EMSCRIPTEN__
// Brings the file at `path` from the server if it is still a placeholder
// (all of it unless `inPieces`, which leaves a large one to FetchRange);
// false when it could not be fetched (the page logs why). Defined by the
// page's program; elsewhere every file is there.
bool FetchBeforeOpen(const std::filesystem::path& path, bool inPieces = false);
// Brings bytes [at, at + count) of the file at `path` from the server
// where they are not here yet.
bool FetchRange(const std::filesystem::path& path, int64_t at, int64_t count);
#else
inline bool FetchBeforeOpen(const std::filesystem::path&, bool = false) {
    return true;
}
inline bool FetchRange(const std::filesystem::path&, int64_t, int64_t) {
    return true;
}
#endif

}  // namespace tolv
