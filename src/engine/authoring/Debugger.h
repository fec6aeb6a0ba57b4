#pragma once
// The debugger: stops at breakpoints and steps, shows where the script is
// with its call stack, watches and text, and waits there for the player's
// continue, step or step over (the debugger window's buttons, or `menu`
// lines of a headless run's events). A headless run whose events are used up
// at a stop ends there ("break") and writes its report.
#include <cstdint>
#include <string>

#include "engine/script/DebugAids.h"

namespace tolv {

class Engine;

// Turns the breakpoints given on the command line into places of the
// script just read. False, with `why`, when one names no label or line.
bool ResolveBreakpoints(Engine& e, std::string& why);

// One breakpoint, placed in the script just read; false, with `why`, when it
// names no label or line.
bool ResolveBreakpoint(Engine& e, Breakpoint& b, std::string& why);

// Stops before the statement at `pos` and waits for the player's choice.
void StopInDebugger(Engine& e, int32_t pos, const std::string& reason);

// What the debugger shows at a stop at `pos`.
DebugStop DescribeStop(Engine& e, int32_t pos, const std::string& reason);

// A watch's value as the debugger shows it: "5", "\"text\"", or why it has none.
std::string WatchValue(const Engine& e, const std::string& watch);

// The debugger's answer to its window's buttons (the menu commands
// kDebuggerContinue ... kDebuggerClose).
void RunDebuggerCommand(Engine& e, int id);

// Keeps the platform's debugger window in step with the aids: shown while
// they are open, brought up to date at most every 200 ms while running.
void RefreshDebugger(Engine& e, bool now = false);

}  // namespace tolv
