#pragma once
// Finds the game's files the way Windows would: "\" or "/" as separators and
// names matched without regard to case. Names arrive in Shift-JIS.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolv {

// The path of an existing file (or folder) named relative to `folder`.
std::optional<std::filesystem::path> FindGameFile(const std::filesystem::path& folder,
                                                  std::string_view sjisName);
inline bool GameFileExists(const std::filesystem::path& folder, std::string_view sjisName) {
    return FindGameFile(folder, sjisName).has_value();
}

// Where a file named relative to `folder` is, or would be made: an existing
// file or folder on the way is matched without regard to case.
std::filesystem::path GamePathForWriting(const std::filesystem::path& folder,
                                         std::string_view sjisName);

// The most one game file may hold: offsets into the script are 32-bit.
constexpr uint64_t kMaxGameFileBytes = INT32_MAX - 2;

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };

// Appends a whole file to `out`. Only a regular file (after following links)
// is read, never more than the size it had when opened, and none larger than
// `maxBytes`: a FIFO, a device or a folder is refused at once.
ReadResult AppendWholeFile(const std::filesystem::path& path, std::string& out,
                           uint64_t maxBytes = kMaxGameFileBytes);
// Reads a whole file the same way; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         uint64_t maxBytes = kMaxGameFileBytes);

}  // namespace tolv
