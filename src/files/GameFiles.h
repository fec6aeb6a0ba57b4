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

}  // namespace tolv
