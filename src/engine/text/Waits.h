#pragma once
// The one loop every wait of the engine runs on: an effect's frames, a shake,
// the menu commands' rounds, a launched program, a timed wait, each character
// at text speed, click and page waits, the selection, the menus and fades;
// the one pause that lets time pass without handling messages; and the
// timed wait.
//
// A turn sleeps on the platform clock, pumps at most one window message
// (which ticks WindowTimer when it is due), checks the run's limits and the
// request flags. Each wait says what it accepts: nothing (the player's clicks
// do not reach it, the skip key may), input (a timed wait a click may cut
// short), or the player only (a click wait).
//
// How an interrupted wait gives up its work: when a request is pending after
// a turn (the menu's reset, back to the title, quit, definereset, a game
// loaded from the system menu), the turn throws WaitInterrupted. It
// unwinds the command that waited, whatever it was doing, to the execution
// loop, which honours the request before the next statement. So no command
// stores a result or draws after its wait was interrupted, and no caller has
// to check: clean-up that must happen lives in destructors.
#include <cstdint>

#include "platform/InputPort.h"

namespace tolv {

class Engine;

// Unwinds an interrupted wait to the execution loop (see above).
struct WaitInterrupted {};

// Why a wait ended by itself.
enum class WaitEnd { Done, Player };

class Wait {
  public:
    Wait(Engine& e, WaitAccepts accepts) : e_(e), accepts_(accepts) {}
    // What the wait takes from here on (a click that ends auto mode makes
    // an auto-mode wait the player's).
    void Accept(WaitAccepts accepts) { accepts_ = accepts; }
    // Sleeps `sleepMs`, then pumps at most one message and checks the limits
    // and the requests. True when a message was handled.
    bool Turn(uint32_t sleepMs);
    // Pumps once, then sleeps until `deadline` (platform clock) if it is ahead.
    void TurnUntil(uint32_t deadline);
    // One step of a fade that began at `start` and should take `stepMs`:
    // a turn of 2 ms, then a sleep for what is left of the step. Returns what
    // was left (0 or less: the step overran).
    int FadeStep(uint32_t start, int stepMs);
    // Turns until `ms` have passed.
    void TurnFor(uint32_t ms);

  private:
    void Check();
    Engine& e_;
    WaitAccepts accepts_;
};

// Lets `ms` pass without handling a message (what the window does meanwhile
// waits in its queue); the run's limits and stop signals are looked at.
void Pause(Engine& e, uint32_t ms);

// The player is skipping: skip mode, or the skip key held.
bool PlayerSkipping(Engine& e);

// Waits `ms`; a clickable wait also ends on a click, the skip key or skip
// mode. Either kind ends when Enter is pressed and released during it.
WaitEnd TimedWait(Engine& e, uint32_t ms, bool clickable);

}  // namespace tolv
