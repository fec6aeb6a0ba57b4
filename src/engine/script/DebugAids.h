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
//
// The debugger: breakpoints (a label, or a file and line), stepping (into or
// over a gosub) and the watches. While it has something to look for, each
// statement is looked at by WantsStop; a stop is handed to the Engine's hook,
// which waits there for the player's continue, step or step over.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/BoundedLog.h"
#include "engine/script/ScriptError.h"
#include "files/GameFiles.h"
#include "script/Script.h"

namespace tolv {

class Engine;

// A breakpoint as the author gave it ("*label", "0.txt:120"), and what it
// became once the script was read: the label's position, or a line's bytes.
struct Breakpoint {
    std::string given;  // UTF-8
    int32_t label = -1;
    int32_t begin = -1, end = -1;
};

// What the debugger shows at a stop (UTF-8).
struct DebugStop {
    std::string place;                   // "0.txt:12"
    std::string reason;                  // "break *label", "break 0.txt:12", "step"
    std::vector<std::string> callStack;  // innermost first
    std::vector<std::pair<std::string, std::string>> watches;
    std::vector<std::string> source;  // the lines around the stop, "  12  text"
    int sourceCurrent = -1;           // which of them is the stop's
};

enum class DebugRun { Free, Step, StepOver };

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
    ScriptPlace PlaceOf(const Script& script, int32_t pos, const std::filesystem::path& gameFolder);
    // The bytes of a line of a numbered file (or of tolvarn.dat): [begin, end),
    // end at its line feed. False when there is no such line.
    bool LineBytes(const Script& script, const std::string& file, int line,
                   const std::filesystem::path& gameFolder, int32_t& begin, int32_t& end);

    // The debugger.
    std::vector<Breakpoint> breakpoints;
    std::vector<std::string> watches;  // as given: "%3", "$name", "?2[1][0]", "hp"
    DebugRun run = DebugRun::Free;
    int stepDepth = 0;               // gosub frames at the stop stepped over
    bool stopped = false;            // waiting at a stop
    std::optional<DebugRun> resume;  // what the player chose while stopped
    std::optional<DebugStop> lastStop;
    std::string breakError;  // why a breakpoint could not be placed
    // Whether statements must be looked at (breakpoints, or a step pending).
    bool Watching() const { return run != DebugRun::Free || !breakpoints.empty(); }
    // Called at the start of each statement while Watching: whether to stop
    // before it. `stoppable` is false for blanks, comments and labels;
    // `gosubDepth` counts the return frames on the call stack (asked only
    // when stepping over).
    template <typename Depth>
    bool WantsStop(int32_t pos, bool stoppable, Depth gosubDepth, std::string& reason);
    // Set by the Engine: stops at `pos` and waits for the player's choice.
    void (*stop)(Engine& e, int32_t pos, const std::string& reason) = nullptr;
    bool windowShown = false;  // the platform's debugger window is up
    uint32_t lastRefresh = 0;

  private:
    void Index(const Script& script);
    int armedLabel_ = -1;  // a label breakpoint reached, stopping at the next statement
    int lastHit_ = -1;     // the line breakpoint the last statement lay in
    std::FILE* log_ = nullptr;
    std::filesystem::path logFolder_;
    uint64_t logBytes_ = 0;
    const char* indexed_ = nullptr;  // the script buffer the index was made for
    size_t indexedSize_ = 0;
    std::vector<int32_t> newlines_;       // offsets of its line feeds
    std::vector<std::string> fileNames_;  // "3.txt" or "03.txt" by file number, once found
};

template <typename Depth>
bool DebugAids::WantsStop(int32_t pos, bool stoppable, Depth gosubDepth, std::string& reason) {
    for (size_t i = 0; i < breakpoints.size(); ++i) {
        if (breakpoints[i].label == pos) armedLabel_ = static_cast<int>(i);
    }
    if (!stoppable) return false;
    if (armedLabel_ >= 0) {
        reason = "break " + breakpoints[static_cast<size_t>(armedLabel_)].given;
        armedLabel_ = -1;
        return true;
    }
    int hit = -1;
    for (size_t i = 0; i < breakpoints.size(); ++i) {
        const Breakpoint& b = breakpoints[i];
        if (b.label < 0 && pos >= b.begin && pos < b.end) hit = static_cast<int>(i);
    }
    const bool entered = hit >= 0 && hit != lastHit_;
    lastHit_ = hit;
    if (entered) {
        reason = "break " + breakpoints[static_cast<size_t>(hit)].given;
        return true;
    }
    if (run == DebugRun::Step || (run == DebugRun::StepOver && gosubDepth() <= stepDepth)) {
        reason = run == DebugRun::Step ? "step" : "step over";
        return true;
    }
    return false;
}

inline constexpr uint64_t kMostDebugLogBytes = uint64_t{64} << 20;

// The trace line of a read (Shift-JIS): a numeric variable, an array
// element, a numeric alias, a string variable.
std::string NumericReadLine(int n, int32_t value);
std::string ArrayReadLine(int n, int32_t value);
std::string AliasReadLine(std::string_view name, int32_t value);
std::string StringReadLine(int n, std::string_view value);

}  // namespace tolv
