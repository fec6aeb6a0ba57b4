#pragma once
// Where the waits hand over to the system menu and the backlog viewer.
// Until those exist a right click in a selection only lets go of the
// highlight, and the wheel opens nothing.

namespace tolv {

class Engine;

// The right-click action; true when the wait that ran it must end (the
// action was rgosub, a game was loaded, or the title was asked for).
inline bool RunRightClickAction(Engine&) {
    return false;
}

// The backlog viewer, opened by the wheel turned away from the player.
inline void OpenBacklogViewer(Engine&) {}

}  // namespace tolv
