/*
 * Works out where a game may write, from a chosen folder, a permission test and the environment.
 * It computes paths and creates nothing, so the folder returned need not exist yet. The flag in
 * the result is false for the game folder and true for a chosen or per-user one.
 */
#include "engine/WriteFolder.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tolv {

namespace fs = std::filesystem;

bool FolderWritable(const fs::path& folder) {
    // Creating a file in a directory takes search permission as well as write permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::optional<fs::path> PerUserFolder(const fs::path& gameFolder, const char* dataHome,
                                      const char* home) {
    fs::path data;
    if (dataHome && dataHome[0] == '/') {
        data = dataHome;
    } else if (home && home[0] == '/') {
        data = fs::path(home) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(fs::absolute(gameFolder, ec), ec);
    // FNV-1a over the absolute path: short, and the same on every run.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : absolute.string())
        hash = (hash ^ c) * 1099511628211ull;
    char suffix[16];
    // Folds the 64-bit hash to 32 bits. The dash, eight hex digits and the final zero take 10 of
    // the 16 bytes.
    std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<unsigned>(hash ^ (hash >> 32)));
    std::string name = absolute.filename().string();
    // A root folder has no last name part.
    if (name.empty()) name = "game";
    return data / "tolvarine" / (name + suffix);
}

WriteFolder ChooseWriteFolder(const fs::path& gameFolder, const std::optional<fs::path>& chosen,
                              const std::function<bool(const fs::path&)>& writable) {
    if (chosen) return WriteFolder{*chosen, true};
    if (writable(gameFolder)) return WriteFolder{gameFolder, false};
    if (auto own = PerUserFolder(gameFolder, std::getenv("XDG_DATA_HOME"), std::getenv("HOME")))
        return WriteFolder{*own, true};
    return WriteFolder{gameFolder, false};
}

}  // namespace tolv
