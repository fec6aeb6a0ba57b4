#pragma once
// The click and page waits: the wait cursor, autoclick and auto mode, the
// right-click routine that interrupted one, and the keys they read.
#include <cstdint>
#include <string_view>

#include "engine/text/DisplayState.h"

namespace tolv {

class Engine;

// ClickWait: until the player clicks (or presses Space or Enter) or skips,
// autoclick's time passes, or auto mode's; a click before the wait does not
// count. `cursor` chooses the wait cursor shown (none, click or page), `x`
// and `y` are where the next character would go.
void ClickWait(Engine& e, WaitKind cursor = WaitKind::None, int x = 0, int y = 0);

// The auto-mode wait: fixed, or per character of the statement when negative.
int64_t AutoModeTime(const Engine& e);

// The asynchronous state of a key (a Platform key name): up unless the
// window has the focus and the key is held.
bool KeyDown(Engine& e, std::string_view name);

// The two wait cursors loaded again from their start tags, quietly.
void ReloadWaitCursors(Engine& e);

// After `return` from the right-click routine that interrupted a click or page
// wait, runs that wait again.
void ResumeInterruptedWait(Engine& e);

}  // namespace tolv
