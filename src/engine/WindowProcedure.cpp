/*
 * Feeds one message at a time into the engine's shared input and window state. Each pump first
 * steps the movie and refreshes an open debugger, then handles a due tick, a posted command or a
 * platform event, and stops at the first it finds. Events update the position, click flags and
 * last message, and may run menu commands on the spot. Closing passes through the exit question,
 * then the cleanup, and leaves by throwing RunEnd, so no caller gets control back after a Yes.
 */
#include "engine/WindowProcedure.h"

#include <algorithm>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/MenuBarActions.h"
#include "engine/authoring/Debugger.h"
#include "engine/plugin/PluginCalls.h"
#include "engine/video/MoviePlayer.h"

namespace tolv {
namespace {

// lastValue is shared with characters and wheel turns; a move to (40, 12) leaves 40 in it.
void SetPosition(Engine& e, const InputEvent& ev) {
    e.input.lastValue = ev.x;
    e.input.mouseX = ev.x;
    e.input.mouseY = ev.y;
}

void SetClickPosition(Engine& e, const InputEvent& ev) {
    SetPosition(e, ev);
    e.input.clickX = ev.x;
    e.input.clickY = ev.y;
}

// A release while skip or auto mode is on only ends them.
bool ReleaseEndsModes(Engine& e) {
    // On true the caller skips the rest of its release handling, so no click flag, armed result or
    // click position changes.
    if (!e.input.autoMode && !e.input.skipMode) return false;
    e.input.autoMode = false;
    e.input.skipMode = false;
    return true;
}

// Delivers one result per arming: 1 for a left release, -1 for a right one. Disarming afterwards
// keeps later releases from overwriting the script's variable.
void ArmedResult(Engine& e, int value) {
    if (!e.input.clickResultArmed) return;
    e.vars.num[e.input.clickResultVar] = value;
    e.input.clickResultArmed = false;
}

}  // namespace

void StartWindowTimer(Engine& e) {
    e.window.timerRunning = true;
    e.window.lastTick = e.platform.host.Now();
}

bool SkipKeyHeld(Engine& e) {
    if (!e.platform.input.KeyHeld("Ctrl")) return false;
    return !e.window.ctrlAlt || e.platform.input.KeyHeld("Alt");
}

void PostCommand(Engine& e, int id) {
    e.window.posted.push_back(id);
}

// Missed periods are not made up: lastTick moves to the present, so a pump 95 ms after the last
// tick gives one tick, not three.
bool TickWindowTimer(Engine& e) {
    WindowState& w = e.window;
    if (!w.timerRunning || e.platform.host.Now() - w.lastTick < kTimerPeriod) return false;
    // The music and movie steps of each tick join with those subsystems.
    w.lastTick = e.platform.host.Now();
    SoundTick(e);
    ++w.ticks;
    return true;
}

bool PumpMessage(Engine& e, WaitAccepts accepts) {
    WindowState& w = e.window;
    StepAsyncMovie(e);
    if (e.debug.open || e.debug.windowShown) RefreshDebugger(e);
    if (TickWindowTimer(e)) {
        e.input.lastMessage = kMsgTimer;
        return true;
    }
    if (!w.posted.empty()) {
        const int id = w.posted.front();
        // Taken off the queue before it runs, so a command that pumps again or throws does not
        // leave itself queued for a second run.
        w.posted.erase(w.posted.begin());
        e.input.lastMessage = kMsgCommand;
        RunMenuCommand(e, id);
        return true;
    }
    auto event = e.platform.input.Pump(accepts);
    if (!event) return false;
    WindowProc(e, *event);
    return true;
}

void WindowProc(Engine& e, const InputEvent& ev) {
    InputState& in = e.input;
    WindowState& w = e.window;
    switch (ev.kind) {
        case InputEvent::Kind::Key:
            in.lastMessage = kMsgKeyDown;
            in.lastKey = ev.key;
            break;
        case InputEvent::Kind::KeyUp:
            in.lastMessage = kMsgKeyUp;
            in.lastKey = ev.key;
            // Releasing Alt brings back a menu bar hidden in full screen, unless the bar has been
            // deleted.
            if (ev.key == "Alt" && w.fullScreen && w.menuHidden && !w.menuDeleted) {
                w.menuHidden = false;
                ShowMenuBar(e);
            }
            break;
        case InputEvent::Kind::Char:
            in.lastMessage = kMsgChar;
            // Typing any character ends skip mode; 'n' then queues the skip command, which runs on
            // a later pump.
            in.skipMode = false;
            in.lastValue = ev.value;
            if (ev.value == 'n') {
                PostCommand(e, kMenuSkip);
            } else if (ev.value == ' ' || ev.value == 13) {
                // Space and Enter count as a left click, but leave the click position and an armed
                // result alone.
                in.leftClicked = true;
            }
            break;
        case InputEvent::Kind::Move:
            in.lastMessage = kMsgMouseMove;
            SetPosition(e, ev);
            if (w.fullScreen && !w.menuDeleted) {
                // The bar is redrawn only when the pointer crosses y = 20: moving from 50 to 60
                // does nothing, from 25 to 19 shows it.
                if (ev.y < 20 && w.menuHidden) {
                    w.menuHidden = false;
                    ShowMenuBar(e);
                } else if (ev.y >= 20 && !w.menuHidden) {
                    w.menuHidden = true;
                    ShowMenuBar(e);
                }
            }
            break;
        case InputEvent::Kind::LeftDown:
            in.lastMessage = kMsgLeftDown;
            SetClickPosition(e, ev);
            break;
        case InputEvent::Kind::RightDown:
            in.lastMessage = kMsgRightDown;
            SetClickPosition(e, ev);
            break;
        case InputEvent::Kind::LeftUp:
            in.lastMessage = kMsgLeftUp;
            if (ReleaseEndsModes(e)) break;
            in.leftClicked = true;
            // A voice started with the "v" shortcut stops at this click.
            if (in.clickStopsVoice) StopWave(e);
            in.clickStopsVoice = false;
            ArmedResult(e, 1);
            SetClickPosition(e, ev);
            break;
        case InputEvent::Kind::RightUp:
            in.lastMessage = kMsgRightUp;
            if (ReleaseEndsModes(e)) break;
            in.rightClicked = true;
            ArmedResult(e, -1);
            SetClickPosition(e, ev);
            break;
        case InputEvent::Kind::Wheel:
            // The product is formed in 64 bits, so a huge turn is clamped to the int range instead
            // of overflowing; -2 notches give -240.
            in.lastMessage = kMsgWheel;
            // One notch is 120, positive away from the player.
            in.lastValue = static_cast<int>(
                std::clamp<int64_t>(int64_t{ev.value} * 120, INT32_MIN, INT32_MAX));
            break;
        case InputEvent::Kind::Command:
            // textfield's edit box sends no notifications here: command 1 is
            // always the font of index 1, and lastValue gets no edit codes.
            in.lastMessage = kMsgCommand;
            RunMenuCommand(e, ev.value);
            break;
        case InputEvent::Kind::Close:
            in.lastMessage = kMsgClose;
            CloseSequence(e);
            break;
    }
}

void CloseSequence(Engine& e) {
    // Ticks stop while the question is open. After a No the timer restarts from the present, so
    // the time spent answering does not make a tick due at once.
    e.window.timerRunning = false;
    if (e.platform.dialogs.MessageBox("終了確認", "終了しますか？", BoxButtons::YesNo,
                                      BoxIcon::Question) != BoxAnswer::Yes) {
        StartWindowTimer(e);
        return;
    }
    ConfirmedClose(e);
}

void ConfirmedClose(Engine& e) {
    e.requests.quit = true;
    FinalizePlugins(e);
    StopMovies(e);
    e.defs.waits.autoclick = false;
    e.input.autoMode = false;
    e.input.skipMode = false;
    // The release callback is optional, hence the test before the call.
    if (e.releaseInstanceLock) e.releaseInstanceLock();
    // Must come before the throw, since nothing after that runs here.
    Shutdown(e);
    throw RunEnd{ExitKind::End};
}

void Shutdown(Engine& e) {
    e.play.csv.Close();
    // Saving the persistent data joins here with its subsystem.
    ShutdownSound(e);
    // -1 means there is no CD volume to put back.
    if (e.cd.restoreVolume != -1) SetCDVolume(e, e.cd.restoreVolume);
    if (e.window.fullScreen) e.platform.window.SetFullScreen(false);
}

}  // namespace tolv
