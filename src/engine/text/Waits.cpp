#include "engine/text/Waits.h"
#include "engine/text/ClickWait.h"

#include "engine/Engine.h"
#include "engine/StopSignals.h"
#include "engine/WindowProcedure.h"
#include "engine/graphics/Animation.h"
#include "engine/video/MoviePlayer.h"

namespace tolv {

void Wait::Check() {
    e_.platform.host.Checkpoint();
    ThrowIfStopSignalled();
    const Requests& r = e_.requests;
    if (r.menuReset || r.title || r.quit || r.reset || r.loadNotice) throw WaitInterrupted{};
}

namespace {

constexpr uint32_t kNever = UINT32_MAX;

// How long until a picture's next cell is due; kNever for a still picture or
// a run-once animation that has stopped on its last cell.
uint32_t CellDueIn(const Surface& s, uint32_t now) {
    if (s.cellCount <= 1) return kNever;
    if (s.animationMode == 1 && s.currentCell >= s.cellCount - 1 && s.animationStep > 0)
        return kNever;
    const uint32_t elapsed = now - s.animationClock, wait = CurrentCellWait(s);
    return elapsed > wait ? 0 : wait - elapsed + 1;
}

// How long a wait for the player may rest with nothing due: until the next
// tick of the window timer, a cell of an animation or a wait cursor; no rest
// at all while something is checked at every turn (skip or auto mode, the
// skip key, a playing movie, the debugger, plug-in layers, posted commands,
// the timer trap).
uint32_t NothingDueFor(Engine& e) {
    const InputState& in = e.input;
    if (in.skipMode || in.autoMode || SkipKeyHeld(e) || !e.window.posted.empty() ||
        e.play.waits.timerTrap.active || e.debug.open || e.debug.windowShown ||
        AsyncMovieShowing(e)) {
        return 0;
    }
    const uint32_t now = e.platform.host.Now();
    uint32_t due = kTimerPeriod - std::min(kTimerPeriod, now - e.window.lastTick);
    for (const SpriteSlot& s : e.play.scene.sprites) {
        if (!s.visible || s.name.empty()) continue;
        if (s.name[0] == '*') return 0;
        due = std::min(due, CellDueIn(s.picture, now));
    }
    for (const StandingPicture& p : e.play.scene.standing) {
        if (!p.name.empty()) due = std::min(due, CellDueIn(p.picture, now));
    }
    for (const WaitCursor& c : e.play.waits.cursors)
        due = std::min(due, CellDueIn(c.picture, now));
    return due;
}

}  // namespace

bool Wait::Turn(uint32_t sleepMs) {
    if (sleepMs) {
        const uint32_t idle = accepts_ == WaitAccepts::Player ? NothingDueFor(e_) : 0;
        e_.platform.input.Rest(sleepMs, idle);
    }
    const bool handled = PumpMessage(e_, accepts_);
    Check();
    return handled;
}

void Wait::TurnUntil(uint32_t deadline) {
    PumpMessage(e_, accepts_);
    Check();
    // The signed difference stays right when the 32-bit clock wraps: deadline 5 with the clock at
    // 0xFFFFFFFB gives 10 ms ahead.
    const int32_t ahead = static_cast<int32_t>(deadline - e_.platform.host.Now());
    if (ahead > 0) e_.platform.host.Sleep(static_cast<uint32_t>(ahead));
}

int Wait::FadeStep(uint32_t start, int stepMs) {
    Turn(2);
    const int left = stepMs - static_cast<int>(e_.platform.host.Now() - start);
    if (left > 0) e_.platform.host.Sleep(static_cast<uint32_t>(left));
    return left;
}

void Wait::TurnFor(uint32_t ms) {
    const uint32_t deadline = e_.platform.host.Now() + ms;
    while (static_cast<int32_t>(deadline - e_.platform.host.Now()) > 0) {
        const uint32_t now = e_.platform.host.Now();
        // Slices of at most 10 ms keep messages and requests looked at during a long wait: 25 ms
        // becomes sleeps until 10, 20 and 25.
        TurnUntil(static_cast<int32_t>(deadline - now) > 10 ? now + 10 : deadline);
    }
}

void Pause(Engine& e, uint32_t ms) {
    if (ms) e.platform.host.Sleep(ms);
    e.platform.host.Checkpoint();
    ThrowIfStopSignalled();
}

bool PlayerSkipping(Engine& e) {
    return e.input.skipMode || SkipKeyHeld(e);
}

WaitEnd TimedWait(Engine& e, uint32_t ms, bool clickable) {
    InputState& in = e.input;
    Wait wait(e, WaitAccepts::Input);
    // Clicks queued before the wait began must not end it.
    e.platform.input.DropQueuedClicks();
    const uint32_t deadline = e.platform.host.Now() + ms;
    if (e.requests.menuReset) throw WaitInterrupted{};
    // Enter pressed and then released ends both kinds: seen as key messages
    // (a quick press) or as the key's held state across passes.
    bool enterDown = false, enterHeld = false;
    // One pass at least: a wait of 0 still lets the animations step once.
    do {
        if (wait.Turn(2)) {
            if (clickable && in.lastMessage == kMsgLeftUp) return WaitEnd::Player;
            if (clickable && SkipKeyHeld(e)) return WaitEnd::Player;
            if (in.lastMessage == kMsgKeyDown && in.lastKey == "Return") enterDown = true;
            if (in.lastMessage == kMsgKeyUp && in.lastKey == "Return" && enterDown)
                return WaitEnd::Player;
        }
        const bool held = KeyDown(e, "Return") || KeyDown(e, "Enter");
        // Only the change from held to released ends the wait, so holding Enter down does not.
        if (enterHeld && !held) return WaitEnd::Player;
        enterHeld = held;
        if (clickable && in.skipMode) return WaitEnd::Player;
        AnimationStep(e);
    } while (static_cast<int32_t>(deadline - e.platform.host.Now()) > 0);
    return WaitEnd::Done;
}

}  // namespace tolv
