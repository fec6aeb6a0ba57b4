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

#include "core/BoundedLog.h"

namespace tolv {

class DebugAids {
  public:
    DebugAids() = default;
    ~DebugAids() { CloseLog(); }
    DebugAids(const DebugAids&) = delete;
    DebugAids& operator=(const DebugAids&) = delete;

    bool open = false;              // the debugging window
    bool stepMode = false;          // hold after each command
    BoundedLog<std::string> lines;  // what the window shows (UTF-8), newest kept

    // A line (UTF-8) shown in the window, and written to `logFile` when
    // `logOn` (the debuglog flag).
    void Add(std::string utf8, bool logOn, const std::filesystem::path& logFile);
    void CloseLog();

  private:
    std::FILE* log_ = nullptr;
    std::filesystem::path logPath_;
    uint64_t logBytes_ = 0;
};

inline constexpr uint64_t kMostDebugLogBytes = uint64_t{64} << 20;

// The trace line of a read: a numeric variable, an array element, a numeric
// alias (name in Shift-JIS), a string variable (value in Shift-JIS).
std::string NumericReadLine(int n, int32_t value);
std::string ArrayReadLine(int n, int32_t value);
std::string AliasReadLine(std::string_view name, int32_t value);
std::string StringReadLine(int n, std::string_view value);

}  // namespace tolv
