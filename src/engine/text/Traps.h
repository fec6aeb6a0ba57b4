#pragma once
// The timer and click traps (trap, lr_trap, timertrap and their kin), looked
// at before each statement.

namespace tolv {

class Engine;

// TrapCheck: before each statement, jumps to the label of the timer trap
// once its time has come, or of the click trap when the player clicked.
void TrapCheck(Engine& e);
// Forgets the click trap's label.
void ClearClickTrap(Engine& e);

}  // namespace tolv
