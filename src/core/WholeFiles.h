#pragma once
// Whole files read and written safely: only regular files are read, never
// beyond a size limit; a file is replaced whole or not at all.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolv {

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

// Replaces a file whole or not at all: the bytes go to a temporary file in
// the same folder, are flushed to the disk and renamed over the file; the
// temporary file is removed on any failure. `midway` runs when half the
// bytes are written (a test's crash).
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::function<void()>& midway = {});

}  // namespace tolv
