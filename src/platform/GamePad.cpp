/*
 * Turns controller buttons and stick tilt into mouse and key input. One table gives each button
 * its events-file name and held key, while PadButtonEvents chooses the event kind in its own
 * switch, so a remapped button may need both changed. Buttons keep no state here; the stick
 * carries pixel fractions between steps.
 */
#include "platform/GamePad.h"

#include <algorithm>
#include <cmath>

#include "platform/KeyNames.h"

namespace tolv {
namespace {

struct Binding {
    PadButton button;
    std::string_view name;  // in an events file
    std::string_view key;   // the key it stands for, if any
};

// In the order of PadButton.
constexpr Binding kBindings[] = {
    {PadButton::A, "a", kLeftButton},         {PadButton::B, "b", ""},
    {PadButton::Start, "start", ""},          {PadButton::Up, "up", "Up"},
    {PadButton::Down, "down", "Down"},        {PadButton::Left, "left", "Left"},
    {PadButton::Right, "right", "Right"},     {PadButton::LeftShoulder, "lb", ""},
    {PadButton::RightShoulder, "rb", "Ctrl"},
};

// The enum value is the row index, so a row out of order would yield another button's key.
const Binding& BindingOf(PadButton button) {
    return kBindings[static_cast<size_t>(button)];
}

InputEvent Event(InputEvent::Kind kind, int x, int y) {
    InputEvent ev;
    ev.kind = kind;
    ev.x = x;
    ev.y = y;
    return ev;
}

}  // namespace

std::optional<PadButton> PadButtonNamed(std::string_view name) {
    for (const Binding& b : kBindings)
        if (b.name == name) return b.button;
    return std::nullopt;
}

std::string_view PadHeldKey(PadButton button) {
    return BindingOf(button).key;
}

std::vector<InputEvent> PadButtonEvents(PadButton button, bool down, int x, int y) {
    using K = InputEvent::Kind;
    switch (button) {
        case PadButton::A:
            return {Event(down ? K::LeftDown : K::LeftUp, x, y)};
        case PadButton::B:
        case PadButton::Start:
            return {Event(down ? K::RightDown : K::RightUp, x, y)};
        // One notch per press; the release sends nothing.
        case PadButton::LeftShoulder: {
            if (!down) return {};
            InputEvent wheel = Event(K::Wheel, 0, 0);
            wheel.value = 1;  // away from the player: the backlog
            return {wheel};
        }
        case PadButton::Up:
        case PadButton::Down:
        case PadButton::Left:
        case PadButton::Right:
        case PadButton::RightShoulder: {
            InputEvent key = Event(down ? K::Key : K::KeyUp, 0, 0);
            key.key = std::string(PadHeldKey(button));
            return {key};
        }
    }
    return {};
}

std::pair<int, int> StickPointer::Step(double x, double y, uint32_t ms) {
    // The cap keeps a diagonal (1, 1), of length 1.41, no faster than a straight full tilt.
    const double tilt = std::min(1.0, std::hypot(x, y));
    if (tilt <= kDeadZone) {
        // Dropping the fractions keeps an old push from leaking into the next.
        carryX_ = carryY_ = 0;
        return {0, 0};
    }
    // Past the dead zone the speed grows with the square of the tilt, so
    // that small tilts place the pointer finely.
    const double past = (tilt - kDeadZone) / (1 - kDeadZone);
    // A tilt of 0.625 gives past = 0.5, so 160 pixels a second, or 2.56 in 16 ms.
    const double pixels = past * past * kFullSpeed * ms / 1000.0;
    // The uncapped length gives the direction; beyond the dead zone it cannot be zero.
    const double length = std::hypot(x, y);
    carryX_ += x / length * pixels;
    carryY_ += y / length * pixels;
    // Truncating toward zero treats both directions alike: 2.56 moves 2 and carries 0.56, -2.56
    // moves -2 and carries -0.56.
    const double wholeX = std::trunc(carryX_), wholeY = std::trunc(carryY_);
    carryX_ -= wholeX;
    carryY_ -= wholeY;
    return {static_cast<int>(wholeX), static_cast<int>(wholeY)};
}

}  // namespace tolv
