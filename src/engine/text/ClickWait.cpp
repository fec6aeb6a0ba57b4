// The click wait: the wait cursor over the text, autoclick, auto mode, skip,
// and the click voice afterwards.
#include "engine/text/ClickWait.h"
#include "engine/Engine.h"
#include "engine/graphics/Animation.h"
#include "engine/graphics/ImageTag.h"
#include "engine/text/BacklogViewer.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"
#include "graphics/DrawPicture.h"

namespace tolv {
namespace {

// The wait cursor on the screen for the length of a wait: what lay under
// it is kept and put back however the wait ends.
class ShownCursor {
  public:
    ShownCursor(Engine& e, WaitCursor* cursor, int x, int y) : e_(e), x_(x), y_(y) {
        if (!cursor || cursor->picture.Empty()) return;
        cursor_ = cursor;
        w_ = cursor->picture.VisibleWidth() + 1;
        h_ = cursor->picture.height + 1;
        under_.Create(w_, h_);
        under_.Blit(0, 0, w_, h_, e.screen.display, x, y);
    }
    ~ShownCursor() {
        if (!cursor_) return;
        e_.screen.display.Blit(x_, y_, w_, h_, under_, 0, 0);
        ShowDisplayRect(e_, x_, y_, x_ + w_ - 1, y_ + h_ - 1);
    }
    ShownCursor(const ShownCursor&) = delete;
    ShownCursor& operator=(const ShownCursor&) = delete;

    bool Shown() const { return cursor_ != nullptr; }
    // The screen was rebuilt under the cursor (a load, back to the title):
    // what lay under it is stale and is not put back.
    void Forget() { cursor_ = nullptr; }

    // The next cell once its wait has passed; a one-cell picture is never drawn.
    void Animate() {
        if (!cursor_) return;
        Surface& p = cursor_->picture;
        const uint32_t now = e_.platform.host.Now();
        const CellAdvance step = AdvanceCell(p, now);
        if (step == CellAdvance::Stopped) p.animationClock = now;
        if (step != CellAdvance::Changed) return;
        Surface& display = e_.screen.display;
        display.Blit(x_, y_, w_, h_, under_, 0, 0);
        const Rect own{x_, y_, x_ + w_ - 2, y_ + h_ - 2};
        DrawPicture(p, display, &own, x_, y_, e_.screen.width, e_.screen.height);
        ShowDisplayRect(e_, x_, y_, x_ + w_ - 1, y_ + h_ - 1);
    }

  private:
    Engine& e_;
    WaitCursor* cursor_ = nullptr;
    int x_, y_;
    int w_ = 0, h_ = 0;
    Surface under_;
};

}  // namespace

void ResumeInterruptedWait(Engine& e) {
    if (!e.play.rightClick.rgosubNotice) return;
    e.play.rightClick.rgosubNotice = false;
    DisplayProgress& d = e.play.display;
    const WaitKind kind = d.interruptedWait;
    d.interruptedWait = WaitKind::None;
    if (kind == WaitKind::None) return;
    ClickWait(e, kind, d.interruptedX, d.interruptedY);
    if (kind == WaitKind::Page) {
        CommitBacklogPage(e);
        ClearTextPage(e);
    }
}

int64_t AutoModeTime(const Engine& e) {
    const int wait = e.settings.autoWait;
    return wait >= 0 ? wait : -int64_t{wait} * e.play.waits.statementCharacters;
}

void ReloadWaitCursors(Engine& e) {
    for (size_t slot = 0; slot < 2; ++slot) {
        WaitCursor& c = e.play.waits.cursors[slot];
        c = WaitCursor{};
        c.tag = WaitState::kCursorTags[slot];
        LoadTaggedPicture(e, c.tag, c.picture, true);
    }
}

bool KeyDown(Engine& e, std::string_view name) {
    return e.platform.input.KeyHeld(name);
}

void ClickWait(Engine& e, WaitKind kind, int x, int y) {
    InputState& in = e.input;
    const WaitSettings& ws = e.defs.waits;
    e.platform.input.DropQueuedClicks();
    in.leftClicked = in.rightClicked = false;
    if (!ws.autoclick && PlayerSkipping(e)) return;
    WaitCursor* cursor = nullptr;
    if (kind != WaitKind::None) {
        cursor = &e.play.waits.cursors[kind == WaitKind::Page ? 1 : 0];
        x = cursor->relative ? x + cursor->offsetX : cursor->offsetX;
        y = cursor->relative ? y + cursor->offsetY : cursor->offsetY;
    }
    {
        ShownCursor shown(e, cursor, x, y);
        SpeakNewText(e);
        const uint32_t start = e.platform.host.Now();
        // Autoclick and auto mode end the wait by the clock: input may come
        // or not. A click may end auto mode midway: then the player's input
        // ends the wait (and a headless run whose input is used up ends).
        const auto accepts = [&] {
            return ws.autoclick || in.autoMode ? WaitAccepts::Input : WaitAccepts::Player;
        };
        Wait wait(e, accepts());
        bool savedData = false;
        for (;;) {
            const int64_t waited = static_cast<int32_t>(e.platform.host.Now() - start);
            // What outlives the play reaches the disk while the player reads.
            if (!savedData && waited > 1000) {
                savedData = true;
                WritePersistentData(e);
            }
            if (in.autoMode && !VoicePlaying(e) && waited >= AutoModeTime(e)) break;
            if (ws.autoclick && waited >= int64_t{ws.autoclickMs}) break;
            wait.Accept(accepts());
            const bool handled = wait.Turn(5);
            if (!ws.autoclick) {
                if (in.leftClicked) {
                    in.leftClicked = false;
                    break;
                }
                if (PlayerSkipping(e)) break;
            }
            if (shown.Shown() && !ws.autoclick && (in.rightClicked || KeyDown(e, "Escape"))) {
                // The right-click action, once Escape is let go. The rgosub
                // routine runs next: the statement gives way to it, and its
                // return runs this wait again.
                while (KeyDown(e, "Escape"))
                    wait.Turn(5);
                in.rightClicked = false;
                RightClickAction(e, MenuAction::RightClick);
                // The rgosub routine, a load or the way back to the title
                // takes over at once, without the click voice.
                if (RightClickEndsWait(e)) {
                    if (!e.play.rightClick.rgosubNotice) shown.Forget();
                    throw WaitInterrupted{};
                }
            }
            // The wheel turned away from the player pages back.
            if (handled && shown.Shown() && in.lastMessage == kMsgWheel && in.lastValue > 0) {
                BacklogViewer(e);
            }
            AnimationStep(e);
            shown.Animate();
            if (e.requests.menuReset) return;
        }
    }
    if (!in.skipMode) {
        const std::string& voice = kind == WaitKind::Page ? ws.pageVoice : ws.clickVoice;
        if (!voice.empty()) PlayInterfaceVoice(e, voice);
    }
}

}  // namespace tolv
