#pragma once
// The debugger's window beside the game (a backend may have none: then the
// aids keep their lines for the log and the report only).
#include <string>
#include <utility>
#include <vector>

namespace tolv {

// What the debugger's window shows (UTF-8). While running: the place of the
// last command and the last lines; at a stop also why it stopped, the call
// stack (innermost first), the watches and the script around the stop.
struct DebuggerView {
    bool stopped = false;
    std::string place;   // "0.txt:12"
    std::string reason;  // "break *label", "step", ...
    std::vector<std::string> lines;
    std::vector<std::string> callStack;
    std::vector<std::pair<std::string, std::string>> watches;
    std::vector<std::string> source;
    int sourceCurrent = -1;
    std::vector<std::string> breakpoints;  // as given: "*label", "0.txt:12"
};
// The debugger window's buttons, sent as menu commands.
inline constexpr int kDebuggerContinue = 40110;
inline constexpr int kDebuggerStep = 40111;
inline constexpr int kDebuggerStepOver = 40112;
inline constexpr int kDebuggerClose = 40113;

class DebuggerPort {
  public:
    virtual ~DebuggerPort() = default;

    // Shown or brought up to date with what the aids hold; its buttons send
    // the commands kDebuggerContinue, kDebuggerStep and kDebuggerStepOver,
    // and closing it kDebuggerClose, as menu commands.
    virtual bool HasDebuggerWindow() { return false; }
    virtual void ShowDebugger(const DebuggerView& /*view*/) {}
    virtual void CloseDebugger() {}
    // What the author typed into the window since the last call, one edit a
    // line: "break PLACE", "unbreak PLACE", "watch VARIABLE", "unwatch VARIABLE".
    virtual std::vector<std::string> TakeDebuggerEdits() { return {}; }
};

}  // namespace tolv
