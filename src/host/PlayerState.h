#pragma once
// The player's modes that the execution loop reads. The window procedure fills
// the rest of the input state when it is built.

namespace tolv {

struct PlayerState {
    bool skipMode = false;     // skipping text
    bool readSkipMode = true;  // skipping stops at unread text (kidokumode)
    bool autoMode = false;
    bool skipKeyHeld = false;  // SkipKeyHeld: Ctrl (with Alt after ctrlalt) is down
};

}  // namespace tolv
