// The button wait: the button under the pointer lit, clicks, keys, the
// wheel and time-outs reported as codes.
#include <algorithm>
#include <iterator>

#include "engine/Engine.h"
#include "engine/WindowProcedure.h"
#include "engine/graphics/Animation.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/text/ClickWait.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"
#include "engine/ui/Buttons.h"
#include "engine/ui/ExtendedString.h"
#include "graphics/DrawPicture.h"
#include "platform/KeyNames.h"

namespace tolv {
namespace {

// Runs the loop that turns pointer, clicks, keys, wheel and time into one number for the caller: a
// button's number, 0, or a negative code. Buttons share one index range, the table's slots first
// and the page's text buttons after them. FindButton turns a position into such an index,
// LightButton redraws the old and the new button, and ButtonWaiter remembers which one is lit and
// decides what ends the wait. Sprite changes are just marked as they happen, then composed and
// shown together. If a turn throws, the waiter's destructor still puts a lit sprite button back.
constexpr uint32_t kKeyRepeatMs = 125;

// Null means either a number outside the scene or an empty slot, so callers have to test the
// result.
SpriteSlot* ButtonSprite(Engine& e, const ButtonSlot& b) {
    const int n = b.Sprite();
    if (n < 0 || n >= Scene::kSprites) return nullptr;
    SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(n)];
    return s.name.empty() ? nullptr : &s;
}

bool OverSprite(const ButtonSlot& b) {
    return b.kind == ButtonKind::Sprite || b.kind == ButtonKind::Extended;
}

// Under transbtn a sprite button reacts only where its picture is drawn.
bool OpaqueAt(Engine& e, const ButtonSlot& b, int x, int y) {
    const SpriteSlot* s = ButtonSprite(e, b);
    // The pointer is made relative to the sprite: at x 130 over a sprite placed at 100, column 30
    // is tested. A missing sprite counts as transparent.
    return s && !PixelTransparent(s->picture, x - s->x, y - s->y);
}

bool TextButtonContains(const TextWindow& w, const TextButton& b, int x, int y) {
    // The edges themselves lie outside: with y 100 and a pitch of 30, rows 101 to 129 match.
    const bool firstLine = y > b.y && y < b.y + w.pitchY;
    // An end left of the start is how a wrapped button is recognised, for example one that starts
    // at 500 and ends at 80 on the next line.
    if (b.endX >= b.x) return firstLine && x > b.x && x < b.endX;
    // Wrapped: the rest of the first line, then the next line up to its end.
    if (firstLine && x > b.x && x < w.originX + w.pitchX * w.columns) return true;
    return y > b.y + w.pitchY && y < b.y + 2 * w.pitchY && x > w.originX && x < b.endX;
}

// Sets a sprite's cell and shows it; its rectangle is marked when it changes.
void ShowSpriteCell(Engine& e, const ButtonSlot& b, int cell) {
    SpriteSlot* s = ButtonSprite(e, b);
    // A visible sprite already in this cell is left alone, so nothing is marked and no redraw
    // follows. A hidden one goes on even when its cell matches.
    if (!s || (s->visible && s->picture.currentCell == cell)) return;
    s->visible = true;
    s->picture.currentCell = cell;
    AddSpriteRect(e, b.Sprite());
}

// Composes what the sprites changed and shows it at once.
void ShowMarkedRect(Engine& e) {
    if (e.screen.updateRect.Empty()) return;
    // A copy, so the same rectangle reaches both calls even if the marked one changes between
    // them.
    const Rect r = e.screen.updateRect;
    ComposeScreen(e, &r);
    RunEffect(e, 1, 0, "", &r);
}

void ClearAndCommitPage(Engine& e) {
    ClearTextPage(e);
    CommitBacklogPage(e);
}

// One pass's reported key, or 0.
struct KeyReport {
    const char* key;
    int code;
    bool ButtonSettings::*flag;
};

// Searched from the top, and the first key that is both enabled and held wins: PageDown with F1
// gives -13. PageUp is handled apart because two settings enable it.
constexpr KeyReport kKeyReports[] = {
    {"PageDown", -13, &ButtonSettings::page}, {"Insert", -50, &ButtonSettings::insert},
    {"Z", -51, &ButtonSettings::zxc},         {"X", -52, &ButtonSettings::zxc},
    {"C", -53, &ButtonSettings::zxc},         {"Tab", -20, &ButtonSettings::tab},
    {"F1", -21, &ButtonSettings::function},   {"F2", -22, &ButtonSettings::function},
    {"F3", -23, &ButtonSettings::function},   {"F4", -24, &ButtonSettings::function},
    {"F5", -25, &ButtonSettings::function},   {"F6", -26, &ButtonSettings::function},
    {"F7", -27, &ButtonSettings::function},   {"F8", -28, &ButtonSettings::function},
    {"F9", -29, &ButtonSettings::function},   {"F10", -30, &ButtonSettings::function},
    {"F11", -31, &ButtonSettings::function},  {"F12", -32, &ButtonSettings::function},
    {"Up", -40, &ButtonSettings::cursor},     {"Right", -41, &ButtonSettings::cursor},
    {"Down", -42, &ButtonSettings::cursor},   {"Left", -43, &ButtonSettings::cursor},
};

void DrawCustom(Engine& e, const ButtonSlot& b, bool on) {
    const auto& items = e.play.selection.custom;
    const int item = b.CustomItem();
    // A button may name an item the current list does not have; then nothing is drawn.
    if (item < 0 || item >= static_cast<int>(items.size())) return;
    const SelectionLook& sel = e.defs.selection;
    DrawTextString(e, items[static_cast<size_t>(item)].text, -b.left, -b.top,
                   on ? sel.highlightColour : sel.normalColour);
}

// A button's normal or highlighted look.
void Look(Engine& e, int index, bool on) {
    const int count = static_cast<int>(e.defs.buttons.table.size());
    const ButtonSettings& st = e.defs.buttons.settings;
    // Indexes past the table are text buttons: with 5 slots, index 7 is text button 2.
    if (index >= count) {
        const TextButton& t = e.play.display.buttons[static_cast<size_t>(index - count)];
        DrawTextButton(e, index - count, on);
        // The default string runs first, so the button's own string works on top of it. When a
        // button goes dark, the default runs only if that button had a string of its own to undo.
        if (on || !t.extended.empty()) RunExtendedString(e, st.defaultExtended);
        if (on && !t.extended.empty()) RunExtendedString(e, t.extended);
        return;
    }
    const ButtonSlot& b = e.defs.buttons.table[static_cast<size_t>(index)];
    ScreenBuffers& s = e.screen;
    switch (b.kind) {
        case ButtonKind::Picture:
            // Lit, the pixels come from the button picture; unlit, from the composition at the
            // button's own place, which restores what belongs there.
            s.display.Blit(b.left, b.top, b.width, b.height,
                           on ? e.defs.buttons.picture : s.composition, on ? b.sourceX : b.left,
                           on ? b.sourceY : b.top);
            // Drawn straight onto the display, so it is shown here and does not wait for the
            // marked rectangle.
            ShowDisplayRect(e, b.left, b.top, b.right, b.bottom);
            break;
        case ButtonKind::Sprite:
            ShowSpriteCell(e, b, on ? 1 : 0);
            break;
        case ButtonKind::Extended: {
            const SpriteSlot* sprite = ButtonSprite(e, b);
            // A sprite with a single cell stays in cell 0; its lit look then comes from the
            // extended strings alone.
            ShowSpriteCell(e, b, on && sprite && sprite->picture.cellCount > 1 ? 1 : 0);
            RunExtendedString(e, st.defaultExtended);
            if (on) RunExtendedString(e, b.extended);
            break;
        }
        case ButtonKind::Custom:
            DrawCustom(e, b, on);
            break;
    }
}

// One object serves one wait. It holds references to the input, settings and table and not copies,
// so a change made during a turn counts in the next pass.
class ButtonWaiter {
  public:
    ButtonWaiter(Engine& e, bool textButtonMode, bool selectMode)
        : e_(e),
          in_(e.input),
          st_(e.defs.buttons.settings),
          table_(e.defs.buttons.table),
          textOnly_(textButtonMode && !selectMode),
          select_(selectMode) {}
    // A sprite button lit when the wait ends goes back to its normal cell.
    ~ButtonWaiter() {
        // The index is checked again because the table may have changed since the button was lit.
        // Text and picture buttons keep their lit look, and the sprite's rectangle is marked but
        // not shown here.
        if (lit_ >= 0 && lit_ < Count() && OverSprite(table_[static_cast<size_t>(lit_)])) {
            ShowSpriteCell(e_, table_[static_cast<size_t>(lit_)], 0);
        }
    }
    ButtonWaiter(const ButtonWaiter&) = delete;
    ButtonWaiter& operator=(const ButtonWaiter&) = delete;

    // Returns the number of the clicked button, 0 for a click beside the buttons or a text wait
    // that skipping, auto mode or autoclick passed, and negative codes for the rest.
    int Run(bool textButtonMode) {
        const WaitSettings& ws = e_.defs.waits;
        const bool startSkip = in_.skipMode, startAuto = in_.autoMode;
        if (!e_.defs.buttons.noWindowErase && !textButtonMode && !select_) EraseTextWindow(e_);
        e_.play.display.highlightedButton = -1;
        // Skip mode survives only in the plain text-button wait, where it can pass the wait.
        if (!textButtonMode || select_) in_.skipMode = false;

        // What was queued before the wait does not reach it.
        using K = InputEvent::Kind;
        if (select_) {
            e_.window.posted.clear();
            e_.platform.input.DropQueuedEvents({K::Command});
        }
        // A click left over from before stops auto and skip mode, yet it does not choose a button.
        if (textOnly_ && e_.platform.input.DropQueuedEvents({K::LeftUp, K::RightUp})) {
            in_.autoMode = in_.skipMode = false;
        }
        e_.platform.input.DropQueuedEvents({K::LeftUp, K::RightUp, K::Char});
        // One message already waiting is dispatched; the player's next
        // action belongs to the wait proper.
        Wait(e_, WaitAccepts::Nothing).Turn(0);
        Wait wait(e_, Accepts());
        // Cleared after the turn above, so a click that turn handled does not answer the wait.
        in_.leftClicked = in_.rightClicked = false;

        ShowNormalButtons();
        // Comes after the drawing, so the links are on the page even when skipping passes the
        // wait. Autoclick holds back skip mode here but not the skip key.
        if (textOnly_ && (SkipKeyHeld(e_) || (in_.skipMode && !ws.autoclick))) return 0;
        for (const ButtonSlot& b : table_)
            if (b.kind == ButtonKind::Custom) {
                DrawCustom(e_, b, false);
                // Remembered for EndPage, which clears the page these texts were drawn on.
                customDrawn_ = true;
            }
        // Buttons are lit on a mouse-move message, so one is posted here: a button already under a
        // resting pointer lights without the player moving.
        if (!e_.window.modeKanade) e_.platform.input.PostPointerMove();

        start_ = e_.platform.host.Now();
        bool savedGlobals = false;
        bool enterSeenUp = false;
        // Set one interval back so that the first Up or Down acts at once. The unsigned arithmetic
        // may wrap: a start of 100 gives 4294967271, and 100 minus that is 125 again.
        uint32_t lastKeyMove = start_ - kKeyRepeatMs;
        for (;;) {
            const int64_t waited = Waited();
            if (st_.reportModes && in_.skipMode != startSkip) return -60;
            if (st_.reportModes && in_.autoMode != startAuto) return -61;
            if (textOnly_ && ((in_.skipMode && !ws.autoclick) || SkipKeyHeld(e_))) return 0;
            // Saves once per wait and only after a full second, so quickly answered waits cause no
            // writing.
            if (!savedGlobals && waited > 1000) {
                savedGlobals = true;
                WritePersistentData(e_);
            }
            // A negative time-out means none; 0 ends the wait on the first pass, before a turn is
            // taken. With timeoutWaitsForVoice a playing voice delays the end.
            if (st_.timeout >= 0 && waited >= st_.timeout &&
                !(st_.timeoutWaitsForVoice && VoicePlaying(e_))) {
                break;
            }
            if (textOnly_ && in_.autoMode && !VoicePlaying(e_) && waited >= AutoModeTime(e_))
                return 0;
            if (textOnly_ && ws.autoclick && waited >= int64_t{ws.autoclickMs}) return 0;

            // Enter may still be down from the press that led here; it is reported only after it
            // has been seen released.
            if (!KeyDown(e_, "Return") && !KeyDown(e_, "Enter")) enterSeenUp = true;
            // Input is examined only after a handled message; the hover range and the animation
            // below run on idle passes too.
            if (wait.Turn(5)) {
                if (in_.lastMessage == kMsgMouseMove) {
                    if (OutsideArea()) return LeaveArea();
                    Light(FindButton(e_, in_.mouseX, in_.mouseY));
                }
                const uint32_t now = e_.platform.host.Now();
                // While held, the keys move on at most once per 125 ms. With st_.cursor set they
                // are reported as -40 and -42 instead, and the pointer stays.
                if (!st_.cursor && now - lastKeyMove >= kKeyRepeatMs) {
                    const bool up = KeyDown(e_, "Up"), down = KeyDown(e_, "Down");
                    if (up || down) {
                        lastKeyMove = now;
                        MoveToNeighbour(up ? -1 : 1);
                    }
                }
                // Keys come before clicks; 0 means no key is to be reported and the pass goes on.
                if (const int code = ReportedKey(wait, enterSeenUp)) return code;
                if ((st_.reportOnPress && KeyDown(e_, kLeftButton)) || in_.leftClicked) {
                    in_.leftClicked = false;
                    EndPage();
                    RecordDuration();
                    return ClickedNumber();
                }
                // Rolling one way gives -2, the other -3; a value of 0 is no movement.
                if (e_.window.useWheel && in_.lastMessage == kMsgWheel && in_.lastValue != 0) {
                    return in_.lastValue > 0 ? -2 : -3;
                }
                if (in_.rightClicked) {
                    in_.rightClicked = false;
                    EndPage();
                    RecordDuration();
                    return -1;
                }
            }
            // Resting on a button whose number lies in this range ends the wait without a click.
            // An overLow of 0 or less turns this off.
            if (lit_ >= 0 && st_.overLow > 0) {
                const int number = NumberOf(lit_);
                if (number >= st_.overLow && number <= st_.overHigh) return number;
            }
            AnimationStep(e_);
        }
        // Reached only through the break, that is on a time-out. The duration stored is the
        // time-out itself and not the measured time.
        WritePersistentData(e_);
        e_.defs.buttons.lastWaitMs = st_.timeout;
        // With the wheel in use -2 already means a wheel turn, so a time-out gets a code of its
        // own.
        return e_.window.useWheel ? -5 : -2;
    }

  private:
    int Count() const { return static_cast<int>(table_.size()); }
    // The unsigned difference stays right when the clock wraps: from 4294967290 to 10 is 16 ms.
    int64_t Waited() const { return static_cast<int32_t>(e_.platform.host.Now() - start_); }
    void RecordDuration() { e_.defs.buttons.lastWaitMs = static_cast<int>(Waited()); }

    // Only the player can end the wait unless a time-out or the modes can.
    WaitAccepts Accepts() const {
        const bool clocked =
            st_.timeout >= 0 ||
            (textOnly_ && (in_.autoMode || in_.skipMode || e_.defs.waits.autoclick));
        return clocked ? WaitAccepts::Input : WaitAccepts::Player;
    }

    int NumberOf(int index) const {
        if (index < Count()) return table_[static_cast<size_t>(index)].number;
        return e_.play.display.buttons[static_cast<size_t>(index - Count())].number;
    }

    int ClickedNumber() {
        if (lit_ < 0) return 0;
        // Stored without the table's offset, as a plain position among the text buttons.
        if (lit_ >= Count()) e_.play.display.highlightedButton = lit_ - Count();
        return NumberOf(lit_);
    }

    // The page the custom-selection texts were drawn on is done with.
    void EndPage() {
        // In select mode the page is left as it is.
        if (customDrawn_ && !select_) ClearAndCommitPage(e_);
    }

    bool OutsideArea() const {
        const int n = st_.area;
        // The sign picks the side: 100 ends the wait when the pointer goes above row 100, -400
        // when it goes below row 400, and 0 turns the check off.
        return (n > 0 && in_.mouseY < n) || (n < 0 && in_.mouseY > -n);
    }

    int LeaveArea() {
        if (!e_.defs.buttons.noWindowErase) RunEffect(e_, 1, 0, "", nullptr);
        EndPage();
        return -4;
    }

    // Every sprite button in cell 0 and shown, the text buttons in the link
    // colour, the default extended string, then the screen shown.
    void ShowNormalButtons() {
        // Collected over both kinds of button, so the default string runs once at the end however
        // many buttons have one.
        bool extended = false;
        for (const ButtonSlot& b : table_) {
            if (OverSprite(b)) ShowSpriteCell(e_, b, 0);
            extended |= b.kind == ButtonKind::Extended;
        }
        if (!e_.defs.display.buttonsOff) {
            for (size_t i = 0; i < e_.play.display.buttons.size(); ++i) {
                DrawTextButton(e_, static_cast<int>(i), false);
                extended |= !e_.play.display.buttons[i].extended.empty();
            }
        }
        if (extended) RunExtendedString(e_, st_.defaultExtended);
        ShowMarkedRect(e_);
    }

    void Light(int index) {
        if (index == lit_) return;
        // Needs the old index, so lit_ is updated afterwards.
        LightButton(e_, lit_, index);
        lit_ = index;
    }

    // Up and Down: the pointer onto the previous or next table slot; past
    // either end onto the last or first slot that lies fully on the screen.
    void MoveToNeighbour(int step) {
        const int count = Count();
        if (count == 0) return;
        // With no table button lit, this start is a placeholder: the test below then searches from
        // the end. With 3 slots and slot 1 lit, Down goes to 2; from 2 it goes past the end and
        // takes the first match.
        const int from = lit_ >= 0 && lit_ < count ? lit_ : (step < 0 ? 0 : count - 1);
        int to = from + step;
        if (lit_ < 0 || lit_ >= count || to < 0 || to >= count) {
            auto onScreen = [](const ButtonSlot& b) { return b.left > 0 && b.top > 0; };
            if (step < 0) {
                const auto it = std::find_if(table_.rbegin(), table_.rend(), onScreen);
                if (it == table_.rend()) return;
                // The distance to rend is one more than the index: if the last of 3 slots matches,
                // it is 3 and the index is 2.
                to = static_cast<int>(std::distance(it, table_.rend())) - 1;
            } else {
                const auto it = std::find_if(table_.begin(), table_.end(), onScreen);
                if (it == table_.end()) return;
                to = static_cast<int>(std::distance(table_.begin(), it));
            }
        }
        const ButtonSlot& b = table_[static_cast<size_t>(to)];
        int x = b.left, y = b.top;
        // The corner may be transparent, and FindButton would not find the button there, so the
        // pointer aims at a drawn pixel. lit_ is not touched here; lighting is left to the
        // mouse-move branch in Run.
        if (st_.pixelExact && OverSprite(b)) FirstOpaquePixel(b, x, y);
        e_.platform.window.MovePointer(x, y);
    }

    void FirstOpaquePixel(const ButtonSlot& b, int& x, int& y) {
        // Searches row by row from the top. If no pixel is opaque, x and y keep the corner.
        for (int py = b.top; py <= b.bottom; ++py)
            for (int px = b.left; px <= b.right; ++px)
                if (OpaqueAt(e_, b, px, py)) {
                    x = px;
                    y = py;
                    return;
                }
    }

    // Waits for a reported key's release (at most 125 ms unless `always`);
    // the characters it typed do not count as clicks.
    void AwaitRelease(Wait& wait, std::string_view key, bool always) {
        const bool clicked = in_.leftClicked;
        const uint32_t pressed = e_.platform.host.Now();
        // The time limit lets a key that stays down be reported again by the next wait; with
        // `always`, one press gives one report. The turns keep messages flowing meanwhile.
        while (KeyDown(e_, key) && (always || e_.platform.host.Now() - pressed < kKeyRepeatMs))
            wait.Turn(5);
        e_.platform.input.DropQueuedEvents({InputEvent::Kind::Char});
        // Restores the state from before, since a turn may have counted the key's character as a
        // click.
        in_.leftClicked = clicked;
    }

    int ReportedKey(Wait& wait, bool enterSeenUp) {
        auto held = [&](std::string_view key) { return KeyDown(e_, key); };
        if ((st_.page || st_.pageUp) && held("PageUp")) {
            AwaitRelease(wait, "PageUp", false);
            return -12;
        }
        for (const KeyReport& r : kKeyReports) {
            if (st_.*r.flag && held(r.key)) {
                AwaitRelease(wait, r.key, false);
                return r.code;
            }
        }
        if (st_.enter && enterSeenUp && (held("Return") || held("Enter"))) {
            AwaitRelease(wait, held("Return") ? "Return" : "Enter", false);
            return -19;
        }
        // From here on only Space and Escape are left, and both depend on this window setting.
        if (!e_.window.useEscSpace) return 0;
        if (!st_.spaceNotReported && held("Space")) {
            AwaitRelease(wait, "Space", true);
            return -11;
        }
        if (held("Escape")) {
            AwaitRelease(wait, "Escape", true);
            // With escapeMoves and a button lit, Escape sends the pointer to the set place and the
            // wait goes on; otherwise it ends the wait.
            if (!st_.escapeMoves || lit_ < 0) return -10;
            e_.platform.window.MovePointer(st_.escapeX, st_.escapeY);
        }
        return 0;
    }

    Engine& e_;
    InputState& in_;
    const ButtonSettings& st_;
    std::vector<ButtonSlot>& table_;
    const bool textOnly_;  // text-button mode outside the select mode
    const bool select_;
    bool customDrawn_ = false;
    // Index over table and text buttons together, -1 when none is lit.
    int lit_ = -1;
    uint32_t start_ = 0;
};

}  // namespace

void LightButton(Engine& e, int from, int to) {
    if (from == to) return;
    // The old button goes dark before the new one lights, and the sprites both marked are shown in
    // one step. -1 on either side stands for no button.
    if (from >= 0) Look(e, from, false);
    if (to >= 0) Look(e, to, true);
    ShowMarkedRect(e);
}

int FindButton(Engine& e, int x, int y) {
    const std::vector<ButtonSlot>& table = e.defs.buttons.table;
    const ButtonSettings& st = e.defs.buttons.settings;
    const int count = static_cast<int>(table.size());
    if (!e.defs.display.buttonsOff) {
        const std::vector<TextButton>& texts = e.play.display.buttons;
        // Text buttons are tried before the table, so they win where the two overlap.
        for (size_t i = 0; i < texts.size(); ++i)
            if (TextButtonContains(e.play.textWindow, texts[i], x, y))
                return count + static_cast<int>(i);
    }
    // From the last slot down: where buttons overlap, the later one wins.
    for (int i = count - 1; i >= 0; --i) {
        const ButtonSlot& b = table[static_cast<size_t>(i)];
        // Numbers up to the mask do not react: a mask of 10 switches off buttons 1 to 10.
        if (b.number <= st.mask || !b.Contains(x, y)) continue;
        // A transparent pixel does not end the search, so a button underneath can still be found.
        if (st.pixelExact && OverSprite(b) && !OpaqueAt(e, b, x, y)) continue;
        return i;
    }
    return -1;
}

int ButtonWait(Engine& e, bool textButtonMode, bool selectMode) {
    ButtonWaiter waiter(e, textButtonMode, selectMode);
    return waiter.Run(textButtonMode);
}

void DrawTextButton(Engine& e, int index, bool active) {
    const DisplayState& d = e.defs.display;
    const DisplayProgress& progress = e.play.display;
    if (index < 0 || index >= static_cast<int>(progress.buttons.size())) return;
    const TextButton& b = progress.buttons[static_cast<size_t>(index)];
    const TextWindow& w = e.play.textWindow;
    const int colour = active ? d.activeLinkColour : d.linkColour;
    if (b.endX >= b.x) {
        DrawTextString(e, b.text, -b.x, -b.y, colour);
        return;
    }
    // Wrapped: what fits on the first line, the rest from the next line's start.
    const int characters = static_cast<int>(b.text.size() / 2);
    // Counts the cells used on the second line: origin 40, pitch 26 and end 91 give 52 / 26 = 2.
    const int onSecond = (b.endX - w.originX + 1) / std::max(1, w.pitchX);
    // Characters take two bytes, hence the * 2: of 10 characters with 2 on the second line, the
    // first 16 bytes stay on the first. The clamp keeps the split inside the text.
    const size_t split = static_cast<size_t>(std::clamp(characters - onSecond, 0, characters)) * 2;
    DrawTextString(e, std::string_view(b.text).substr(0, split), -b.x, -b.y, colour);
    DrawTextString(e, std::string_view(b.text).substr(split), -w.originX, -(b.y + w.pitchY),
                   colour);
}

}  // namespace tolv
