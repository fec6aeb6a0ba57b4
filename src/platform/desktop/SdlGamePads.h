#pragma once
// The game controllers plugged in, read through SDL2's game controller
// layer (no SDL video): the buttons the engine gives a meaning to, and the
// left stick. Controllers may come and go while the game runs.
#include <SDL.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "platform/GamePad.h"

namespace tolv {

class SdlGamePads {
  public:
    SdlGamePads();
    ~SdlGamePads();
    SdlGamePads(const SdlGamePads&) = delete;
    SdlGamePads& operator=(const SdlGamePads&) = delete;

    struct Change {
        PadButton button;
        bool down;
    };
    // What the buttons did since the last call, in order. A button counts
    // as down while any controller holds it; a controller unplugged lets go
    // of what it held.
    std::vector<Change> Poll();
    // The left stick of the controller tilted most: x and y from -1 to 1,
    // positive right and down.
    std::pair<double, double> Stick() const;

  private:
    void Press(SDL_JoystickID from, PadButton button, bool down, std::vector<Change>& changes);
    bool ready_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    // Per controller, which buttons it holds; per button, how many hold it.
    std::map<SDL_JoystickID, std::array<bool, kPadButtonCount>> held_;
    std::array<int, kPadButtonCount> holders_{};
};

}  // namespace tolv
