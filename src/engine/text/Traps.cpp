// The click trap and the timer trap: before each statement, a jump to their
// label once the player clicked or the time came.
#include "engine/text/Traps.h"
#include "engine/Engine.h"
#include "engine/script/Labels.h"

namespace tolv {
namespace {

// A trap's time to fire: stopped traps only remember it.
bool Fire(TrapState& state) {
    if (state == TrapState::FiredWhileStopped) return false;
    if (state == TrapState::Stopped) {
        state = TrapState::FiredWhileStopped;
        return false;
    }
    return true;
}

}  // namespace

void ClearClickTrap(Engine& e) {
    e.play.waits.clickTrap.label.clear();
}

void TrapCheck(Engine& e) {
    WaitState& ws = e.play.waits;
    TimerTrap& timer = ws.timerTrap;
    if (timer.active) {
        if (timer.label.empty() ||
            static_cast<int32_t>(e.platform.host.Now() - timer.deadline) < 0) {
            return;
        }
        if (!Fire(timer.state)) return;
        const std::string label = std::move(timer.label);
        timer.label.clear();
        GotoLabel(e, label);
        return;
    }
    ClickTrap& trap = ws.clickTrap;
    if (trap.label.empty()) return;
    InputState& in = e.input;
    const bool queued = e.platform.input.TakeQueuedLeftRelease();
    const bool fires = queued || (trap.onSkip && in.skipMode) || in.leftClicked ||
                       (in.rightClicked && (trap.lrRight || trap.rRight));
    if (!fires) return;
    if (trap.state == TrapState::FiredWhileStopped) return;
    if (trap.state == TrapState::Stopped) {
        trap.state = TrapState::FiredWhileStopped;
        in.leftClicked = in.rightClicked = false;
        return;
    }
    // A release taken from the queue leaves the click flags as they were.
    if (!queued) in.leftClicked = in.rightClicked = false;
    const std::string label = std::move(trap.label);
    trap.label.clear();
    GotoLabel(e, label);
}

}  // namespace tolv
