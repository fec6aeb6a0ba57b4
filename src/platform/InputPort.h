#pragma once
// What the player does: the queue of input a wait pumps, and the keys and
// the button held now.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tolv {

// What the player did, as the backends report it. Coordinates are client pixels.
struct InputEvent {
    enum class Kind {
        Move,
        LeftDown,
        LeftUp,
        RightDown,
        RightUp,
        Key,
        KeyUp,
        Char,
        Wheel,
        Close,
        Command
    };
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    int value = 0;    // Wheel: notches (positive away from the player); Char: the character code
    std::string key;  // Key: the key's name ("Return", "Escape", "F10", ...)
};

// What a wait lets the player's actions reach. A wait of `Nothing` (an
// effect, a shake) runs on without the player: a scripted action waits for
// the next wait that takes input. `Input`: a timed wait a click may cut short.
// `Player`: a wait only the player can end.
enum class WaitAccepts { Nothing, Input, Player };

class InputPort {
  public:
    virtual ~InputPort() = default;

    // Dispatches at most one pending window message and returns the input it
    // carried. `accepts` says what the caller's wait takes; a headless run
    // whose input is used up ends at a wait of `Player`.
    virtual std::optional<InputEvent> Pump(WaitAccepts accepts) = 0;
    // A wait's rest between two pumps: `turnMs` on the clock. A backend that
    // can wake on input may rest up to `idleMs` instead (the engine has
    // nothing due before then) and ends the rest as soon as input arrives.
    virtual void Rest(uint32_t turnMs, uint32_t idleMs) = 0;
    // Drops the queued events of the kinds given; true when one was dropped.
    // Headless runs have no queue: their list decides.
    virtual bool DropQueuedEvents(std::initializer_list<InputEvent::Kind> /*kinds*/) {
        return false;
    }
    // Drops the left-button releases and characters queued before a wait began.
    void DropQueuedClicks() {
        DropQueuedEvents({InputEvent::Kind::LeftUp, InputEvent::Kind::Char});
    }
    // Takes one queued left-button release without running the toolkit's
    // event loop; false when there is none.
    virtual bool TakeQueuedLeftRelease() { return false; }
    // Queues a pointer move at the pointer's position now, as if the player
    // had moved it there (a wait lights up what lies under it at once).
    virtual void PostPointerMove() {}
    // Whether a key ("Ctrl", "Alt", "Up", ...) or the left mouse button
    // (kLeftButton) is held now and the window has the focus.
    virtual bool KeyHeld(std::string_view name) = 0;
};

}  // namespace tolv
