/*
 * Merges the connected controllers into one virtual pad. Poll drains SDL's event queue, opens and
 * closes controllers as they come and go, and sends button events through Press, which returns a
 * change only when the merged state flips. Stick reads the axes directly, and their values advance
 * as Poll pumps events.
 */
#include "platform/desktop/SdlGamePads.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tolv {
namespace {

std::optional<PadButton> ButtonOf(uint8_t sdl) {
    switch (sdl) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::Right;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        default:
            return std::nullopt;
    }
}

}  // namespace

SdlGamePads::SdlGamePads() {
    // Qt owns the process's signals and its window's focus: the window
    // decides whether the controller's input counts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlGamePads::~SdlGamePads() {
    // Controllers are closed while the subsystem that owns them is still running.
    for (const auto& [id, controller] : open_)
        SDL_GameControllerClose(controller);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamePads::Press(SDL_JoystickID from, PadButton button, bool down,
                        std::vector<Change>& changes) {
    const auto b = static_cast<size_t>(button);
    bool& holds = held_[from][b];
    // Repeated events from one controller stop here, so it adds at most one to a button's count.
    if (holds == down) return;
    holds = down;
    // With two controllers on A, the count goes 1, 2, 1, 0: the first step reports down, the last
    // reports up, and the middle two report nothing.
    holders_[b] += down ? 1 : -1;
    // Only the first hold and the last release count.
    if ((down && holders_[b] == 1) || (!down && holders_[b] == 0))
        changes.push_back({button, down});
}

std::vector<SdlGamePads::Change> SdlGamePads::Poll() {
    std::vector<Change> changes;
    if (!ready_) return changes;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
                    const SDL_JoystickID id =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                    // Opening a controller again returns the same one with one more reference;
                    // closing it here gives that reference back.
                    if (!open_.emplace(id, c).second) SDL_GameControllerClose(c);
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                // For a removal this is the instance id, the key of both maps; for an addition the
                // same field is a device index, hence the lookup after opening.
                const SDL_JoystickID id = ev.cdevice.which;
                if (const auto held = held_.find(id); held != held_.end()) {
                    // Releases whatever the unplugged controller still held, so no button stays
                    // down; buttons it did not hold return early in Press. The entry is erased
                    // only after the loop, as Press looks it up again.
                    for (size_t b = 0; b < held->second.size(); ++b)
                        Press(id, static_cast<PadButton>(b), false, changes);
                    held_.erase(held);
                }
                if (const auto it = open_.find(id); it != open_.end()) {
                    SDL_GameControllerClose(it->second);
                    open_.erase(it);
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const std::optional<PadButton> b = ButtonOf(ev.cbutton.button))
                    Press(ev.cbutton.which, *b, ev.type == SDL_CONTROLLERBUTTONDOWN, changes);
                break;
            default:
                break;
        }
    }
    return changes;
}

// Takes both axes from the controller tilted furthest, never mixing two: (0.5, 0) wins over (0.3,
// 0.3), whose length is about 0.42. With no controller open the result is (0, 0).
std::pair<double, double> SdlGamePads::Stick() const {
    std::pair<double, double> most{0, 0};
    for (const auto& [id, controller] : open_) {
        const double x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0;
        const double y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0;
        if (std::hypot(x, y) > std::hypot(most.first, most.second)) most = {x, y};
    }
    // An axis reaches -32768, which divided by 32767 falls just below -1.
    return {std::clamp(most.first, -1.0, 1.0), std::clamp(most.second, -1.0, 1.0)};
}

}  // namespace tolv
