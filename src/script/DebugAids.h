#pragma once
// The debugging aids. While their window is open (createdebugwindow, the
// debug menu, --debug), each command the loop dispatches is a line with its
// file, line and word, and each variable read a trace line with its value;
// with the debug log on the lines also go to "debuglog.txt" (Shift-JIS, one
// a line, appended; past 64 MB the file starts again and the one before is
// kept as "debuglog.old.txt"). Step mode holds the loop after each command
// until the player answers the box "ステップ実行中".
//
// Closed, they cost one test of `open` per command and per variable read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <vector>

#include "core/BoundedLog.h"
#include "files/GameFiles.h"
#include "script/Script.h"

namespace tolv {

class DebugAids {
  public:
    DebugAids() = default;
    ~DebugAids() { CloseLog(); }
    DebugAids(const DebugAids&) = delete;
    DebugAids& operator=(const DebugAids&) = delete;

    bool open = false;              // the debugging window
    bool stepMode = false;          // hold after each command
    BoundedLog<std::string> lines;  // what the window shows (Shift-JIS), newest kept

    // A line (Shift-JIS) shown in the window, and written to "debuglog.txt"
    // in the write folder when `logOn` (the debuglog flag).
    void Add(std::string sjis, bool logOn, const WriteFolder& writes);
    void CloseLog();

    // "FILE:LINE: " for an offset of the script, from an index of its lines
    // made once for each script loaded.
    std::string Place(const Script& script, int32_t pos, const std::filesystem::path& gameFolder);

  private:
    std::FILE* log_ = nullptr;
    std::filesystem::path logFolder_;
    uint64_t logBytes_ = 0;
    const char* indexed_ = nullptr;  // the script buffer the index was made for
    size_t indexedSize_ = 0;
    std::vector<int32_t> newlines_;       // offsets of its line feeds
    std::vector<std::string> fileNames_;  // "3.txt" or "03.txt" by file number, once found
};

inline constexpr uint64_t kMostDebugLogBytes = uint64_t{64} << 20;

// The trace line of a read (Shift-JIS): a numeric variable, an array
// element, a numeric alias, a string variable.
std::string NumericReadLine(int n, int32_t value);
std::string ArrayReadLine(int n, int32_t value);
std::string AliasReadLine(std::string_view name, int32_t value);
std::string StringReadLine(int n, std::string_view value);

}  // namespace tolv
