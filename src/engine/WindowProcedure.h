#pragma once
// The window procedure: turns the platform's events into InputState, hands
// menu choices to the menu bar's actions (MenuBarActions.h), ticks WindowTimer and
// runs the close and shutdown sequences. It runs inside whatever loop pumps.
#include "platform/Platform.h"

namespace tolv {

class Engine;

// Dispatches at most one message (the timer tick when it is due, a posted
// menu command, then the platform's next event). True when a message was
// handled. `accepts`: what the wait that pumps takes (see Platform::Pump).
bool PumpMessage(Engine& e, WaitAccepts accepts);
// WindowTimer's tick when it is due; also run while a modal box is open.
bool TickWindowTimer(Engine& e);

void WindowProc(Engine& e, const InputEvent& event);
// Queues a menu command for the next pump, as posting a message would.
void PostCommand(Engine& e, int id);

// SkipKeyHeld: Ctrl is held (with Alt after ctrlalt).
bool SkipKeyHeld(Engine& e);

// The exit question; on Yes the game ends (throws RunEnd).
void CloseSequence(Engine& e);
// The game ends as after a Yes to the exit question (throws RunEnd).
[[noreturn]] void ConfirmedClose(Engine& e);
// What the window's destruction does before the process ends.
void Shutdown(Engine& e);
// WindowTimer's period, in ms.
inline constexpr uint32_t kTimerPeriod = 30;
// Starts WindowTimer.
void StartWindowTimer(Engine& e);

}  // namespace tolv
