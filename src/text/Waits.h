#pragma once
// Entry points of the click waits that the execution loop calls before every
// statement. The click and timer traps arm them when the wait loops are built.

namespace tolv {

class Engine;

// Jumps to an armed trap's label when its trap fires.
inline void TrapCheck(Engine&) {}
// Forgets the click trap's label.
inline void ClearClickTrap(Engine&) {}

}  // namespace tolv

namespace tolv {

// After `return` from the right-click routine that interrupted a click or page
// wait, runs that wait again. Nothing is interrupted until the system menu
// exists.
inline void ResumeInterruptedWait(Engine&) {}

}  // namespace tolv
