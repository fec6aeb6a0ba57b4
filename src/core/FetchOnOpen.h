#pragma once
// On a web page the game's files stay on the server until the engine first
// opens one: the page's file system holds a placeholder of the right size
// for each, and the readers call FetchBeforeOpen before they open a file.
// Natively every file is already there and this does nothing.
#include <filesystem>

namespace tolv {

#ifdef __EMSCRIPTEN__
// Brings the file at `path` from the server if it is still a placeholder;
// false when it could not be fetched (the page logs why). Defined by the
// page's program; elsewhere every file is there.
bool FetchBeforeOpen(const std::filesystem::path& path);
#else
inline bool FetchBeforeOpen(const std::filesystem::path&) {
    return true;
}
#endif

}  // namespace tolv
