#pragma once
// What the click waits, the timers and the traps keep between commands: the
// two wait cursors, autoclick, the click voices, the timer base and the click
// and timer traps.
#include <array>
#include <cstdint>
#include <string>

#include "core/Surface.h"

namespace tolv {

struct WaitCursor {
    Surface picture;
    std::string tag;  // what it was loaded from
    int offsetX = 0, offsetY = 0;
    bool relative = true;  // the offset is added to where the next character goes
};

// A trap's state: armed, stopped, or fired while stopped.
enum class TrapState { Armed, Stopped, FiredWhileStopped };

struct ClickTrap {
    std::string label;     // empty: none
    bool lrRight = false;  // lr_trap: fires on right clicks
    bool rRight = false;   // r_trap: fires on right clicks
    bool onSkip = false;   // trap2: fires in skip mode
    TrapState state = TrapState::Armed;
};

struct TimerTrap {
    bool active = false;
    std::string label;
    uint32_t deadline = 0;
    TrapState state = TrapState::Armed;
};

// How *define sets the waits up.
struct WaitSettings {
    bool autoclick = false;
    uint32_t autoclickMs = 0;
    std::string clickVoice, pageVoice;  // clickvoice
    std::string mouseCursor;            // mousecursor: the cursor file, empty = the arrow
};

// The waits of one play: their cursors and traps.
struct WaitState {
    static constexpr const char* kCursorTags[2] = {":l/3,160,2;cursor0.bmp",
                                                   ":l/3,160,2;cursor1.bmp"};
    std::array<WaitCursor, 2> cursors;
    ClickTrap clickTrap;
    TimerTrap timerTrap;
    int statementCharacters = 0;  // of the display statement, for the auto-mode wait
};

}  // namespace tolv
