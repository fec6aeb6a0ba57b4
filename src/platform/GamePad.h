#pragma once
// A game controller as the player's mouse and keys. The south face button
// is the left click, the east button and Start the right click (the menu),
// the direction pad the arrow keys, the right shoulder the skip key (Ctrl,
// held while it is), the left shoulder the backlog (the wheel turned away
// from the player); the left stick moves the pointer. The desktop reads
// controllers through SDL, the headless events file names the buttons
// ("pad a", "pad rb hold"): both send what this file says.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/InputPort.h"

namespace tolv {

enum class PadButton { A, B, Start, Up, Down, Left, Right, LeftShoulder, RightShoulder };
inline constexpr size_t kPadButtonCount = 9;

// The button an events file names: "a", "b", "start", "up", "down", "left",
// "right", "lb" or "rb".
std::optional<PadButton> PadButtonNamed(std::string_view name);

// What a press (down) or a release of the button sends to the game, with
// the pointer at (x, y) in the picture.
std::vector<InputEvent> PadButtonEvents(PadButton button, bool down, int x, int y);

// The key the button holds down from its press to its release, as KeyHeld
// names it (kLeftButton, "Up", "Ctrl", ...); empty for a button that holds
// nothing (the shoulder that turns the wheel).
std::string_view PadHeldKey(PadButton button);

// The left stick as a pointer: a small tilt moves it slowly, a full one
// about a screen's width a second; inside the dead zone it stays put.
// Fractions of a pixel are carried to the next step, so a slow tilt still
// moves.
class StickPointer {
  public:
    // Full tilt, in picture pixels a second.
    static constexpr double kFullSpeed = 640.0;
    // Tilts up to this (of 1) are a stick at rest: a worn stick never
    // comes back exactly to the middle.
    static constexpr double kDeadZone = 0.25;
    // The whole pixels to move for a tilt of (x, y), each from -1 to 1
    // (positive right and down), held for `ms` milliseconds.
    std::pair<int, int> Step(double x, double y, uint32_t ms);

  private:
    double carryX_ = 0, carryY_ = 0;
};

}  // namespace tolv
