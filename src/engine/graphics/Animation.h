#pragma once
// Sprite and standing-picture animation: cells shown one after the other,
// each for its wait, then over again, stopping, or back and forth.
#include <cstdint>

namespace tolv {

class Engine;
struct Surface;

enum class CellAdvance {
    NotDue,   // the current cell's time has not passed
    Stopped,  // a run-once animation (mode 1) stays on its last cell
    Changed,  // the cell changed
};

// How long the current cell stays: the picture's cell wait, or with -1 the
// current cell's own wait.
uint32_t CurrentCellWait(const Surface& s);

// One step of a picture's cell animation at time `now`. A picture of one
// cell never changes. After the last cell, mode 0 starts again at 0, mode 1
// stops on the last cell, mode 2 turns back; other modes leave the cell out
// of range (drawing shows the last one).
CellAdvance AdvanceCell(Surface& s, uint32_t now);

// AnimationStep: advances every visible sprite and standing picture whose
// time has come, then composes and shows what changed at once. Every wait
// loop calls it.
void AnimationStep(Engine& e);

}  // namespace tolv
