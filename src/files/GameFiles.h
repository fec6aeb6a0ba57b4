#pragma once
// Finds the game's files the way Windows would: "\" or "/" as separators and
// names matched without regard to case. Names arrive in Shift-JIS.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/WholeFiles.h"

namespace tolv {

// The path of an existing file (or folder) named relative to `folder`.
std::optional<std::filesystem::path> FindGameFile(const std::filesystem::path& folder,
                                                  std::string_view sjisName);
inline bool GameFileExists(const std::filesystem::path& folder, std::string_view sjisName) {
    return FindGameFile(folder, sjisName).has_value();
}

// A name that is absolute, has a drive or climbs out with ".." names
// something outside the game folder.
bool StaysInGameFolder(std::string_view sjisName);

// Where a file named relative to `folder` is, or would be made: an existing
// file or folder on the way is matched without regard to case.
std::filesystem::path GamePathForWriting(const std::filesystem::path& folder,
                                         std::string_view sjisName);

// Where the game's own files are written (saves, global data, logs, what the
// script writes): the game folder when the player can write it, otherwise a
// folder of the player's own for this game, made (0700) at the first write.
struct WriteFolder {
    std::filesystem::path path;
    bool perUser = false;
};

// The path of a file named relative to the write folder, the per-user
// folder (and any folder on the way) made first.
std::filesystem::path PathForWriting(const WriteFolder& w, std::string_view sjisName);

// Where a file the engine may have written is read from: the write folder
// first, then the game folder (a game may ship its own); when neither holds
// it, where it would be written.
std::filesystem::path PathForReading(const WriteFolder& w, const std::filesystem::path& gameFolder,
                                     std::string_view sjisName);

}  // namespace tolv
