#pragma once
// Choosing where a game's files are written (files/GameFiles.h, WriteFolder).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "files/GameFiles.h"

namespace tolv {

// Whether this process may create files in the folder.
bool FolderWritable(const std::filesystem::path& folder);

// The per-user folder of a game: DATA/tolvarine/NAME-HASH, DATA being
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; NAME
// the game folder's name, HASH a short hash of its absolute path (two games
// of the same name in different places keep apart). Nullopt when neither
// variable gives a place.
std::optional<std::filesystem::path> PerUserFolder(const std::filesystem::path& gameFolder,
                                                   const char* dataHome, const char* home);

// The game folder when `writable` says so; otherwise its per-user folder.
// `chosen` (--save-dir) wins over both. With no per-user place either, the
// game folder: its writes fail and say so.
WriteFolder ChooseWriteFolder(
    const std::filesystem::path& gameFolder, const std::optional<std::filesystem::path>& chosen,
    const std::function<bool(const std::filesystem::path&)>& writable = FolderWritable);

}  // namespace tolv
