// The right-click action, the system menu, the slot list and the yes/no
// question: menu screens drawn in the window over the darkened game.
#include "engine/ui/SystemMenu.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "core/MulTable.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/WindowProcedure.h"
#include "engine/graphics/Animation.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/persist/SaveFiles.h"
#include "engine/script/ScriptLoop.h"
#include "engine/text/BacklogViewer.h"
#include "engine/text/ClickWait.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"
#include "engine/video/MoviePlayer.h"

namespace tolv {
namespace {

// Shortest time between two pointer moves while an arrow key is held, which makes at most eight
// steps a second.
constexpr uint32_t kKeyRepeatMs = 125;

void Voice(Engine& e, const std::string& voice) {
    // An empty name means the script gave no sound for this event, so nothing is played.
    if (!voice.empty()) PlayInterfaceVoice(e, voice);
}

// Length in Shift-JIS bytes, where a full-width character takes two. Layout code therefore takes
// bytes * pitchX / 2 as a text's width and bytes * pitchX / 4 as half of it: 8 bytes at pitch 26
// are 104 pixels wide, 52 on each side of the centre.
int Bytes(const std::string& s) {
    return static_cast<int>(s.size());
}

// TextLayer black and its coverage zero: a menu screen draws on a clean page.
void ClearLayer(Engine& e) {
    ScreenBuffers& s = e.screen;
    std::fill(s.textLayer.pixels.begin(), s.textLayer.pixels.end(), 0);
    std::fill(s.textCoverage.begin(), s.textCoverage.end(), 0);
    s.textBlank = true;
}

// A new menu screen: its darkened background is drawn with its first text.
void StartScreen(Engine& e) {
    // Lowering the flag makes the next EnsureMenuBackground compose and tint afresh. Left up, that
    // call would return early and the previous menu screen would stay under the new one.
    e.defs.systemMenu.backgroundDrawn = false;
    ClearLayer(e);
}

// The game composed without the text window and tinted with the menu colour.
void EnsureMenuBackground(Engine& e) {
    SystemMenuState& sm = e.defs.systemMenu;
    // MenuScreen calls this again after its callers already have. The flag makes the second call
    // do nothing, so a heading or question drawn in between is not composed away.
    if (sm.backgroundDrawn) return;
    sm.backgroundDrawn = true;
    // The flag stays false after the call, so code that needs the window composed later has to set
    // or restore it.
    e.play.textWindow.composed = false;
    ComposeScreen(e, nullptr);
    // A movie playing in a corner is part of the screen the menu darkens.
    if (AsyncMovieShowing(e)) PaintMovieOver(e, e.screen.composition);
    const int tint = sm.style.tint;
    // Split lowest byte first, in the order the three bytes of a pixel are stored: a tint of
    // 0x102030 gives {0x30, 0x20, 0x10}.
    const uint8_t by[3] = {static_cast<uint8_t>(tint & 0xFF),
                           static_cast<uint8_t>(tint >> 8 & 0xFF),
                           static_cast<uint8_t>(tint >> 16 & 0xFF)};
    Surface& c = e.screen.composition;
    for (int y = 0; y < c.height; ++y) {
        uint8_t* row = c.Row(y);
        for (int x = 0; x < c.width; ++x)
            for (int i = 0; i < 3; ++i)
                row[x * 3 + i] = MulTable(row[x * 3 + i], by[i]);
    }
    RunEffect(e, 1, 0, "", nullptr);
}

// The page of the text window, kept aside while a menu draws on TextLayer.
class PageBackup {
  public:
    // The page is taken at construction, so the object has to exist before the first ClearLayer of
    // a menu.
    explicit PageBackup(Engine& e)
        : e_(e),
          layer_(e.screen.textLayer),
          coverage_(e.screen.textCoverage),
          blank_(e.screen.textBlank),
          composed_(e.play.textWindow.composed) {}
    // The page copied back, without showing it.
    void Restore() {
        // The kept page is assigned and not moved out, so it can be put back more than once, as
        // when Restore is followed by a later PutBack.
        e_.screen.textLayer = layer_;
        e_.screen.textCoverage = coverage_;
        e_.screen.textBlank = blank_;
        // Only an action from systemcall gets the old flag back here. After a right click the flag
        // stays as the menu code left it, and SaveOrLoad sets it itself.
        if (e_.defs.systemMenu.fromSystemCall) e_.play.textWindow.composed = composed_;
    }
    // Putting the page back: copied back, the screen composed and shown.
    void PutBack() {
        // The layer has to be back before composing, or the composed screen would still hold the
        // menu's text.
        Restore();
        ComposeScreen(e_, nullptr);
        RunEffect(e_, 1, 0, "", nullptr);
    }

  private:
    Engine& e_;
    Surface layer_;
    std::vector<uint8_t> coverage_;
    bool blank_;
    bool composed_;
};

struct MenuEntry {
    std::string text;  // Shift-JIS
    // Pixels. Drawing passes x and y negated, and the code that fills them keeps both at 1 or more
    // so that the negated values stay below zero. Width and height are the area that reacts to the
    // pointer, whatever the length of the text.
    int x = 1, y = 1, width = 0, height = 0;
    int colour = 0;  // when not highlighted
    bool available = true;
    std::string voice;  // played when it is chosen
};

// The loop every menu screen shares: the entry under the pointer lit, Up
// and Down (and Left and Right with `leftRight`) moving the pointer, a
// click choosing, a right click or Escape cancelling. The chosen entry, or
// -1 for cancel.
int MenuScreen(Engine& e, std::vector<MenuEntry>& entries, bool leftRight) {
    const MenuStyle& st = e.defs.systemMenu.style;
    InputState& in = e.input;
    EnsureMenuBackground(e);
    // Lighting an entry is only drawing its text again at the same place in the other colour, so
    // an entry has to be drawn unlit before another takes over.
    auto draw = [&](int i, bool lit) {
        const MenuEntry& m = entries[static_cast<size_t>(i)];
        DrawTextString(e, m.text, -m.x, -m.y, lit ? st.highlight : m.colour);
    };
    const int count = static_cast<int>(entries.size());
    for (int i = 0; i < count; ++i)
        draw(i, false);
    auto under = [&](int x, int y) {
        for (int i = 0; i < count; ++i) {
            const MenuEntry& m = entries[static_cast<size_t>(i)];
            // Right and bottom edges are outside: x 10 with width 20 covers 10 to 29, so stacked
            // lines do not share a pixel row. Where areas overlap, the entry with the lower index
            // wins.
            if (x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height) return i;
        }
        return -1;
    };
    // Clicks made before the menu appeared would otherwise choose or cancel at once; both the
    // queue and the flags already raised have to be emptied.
    e.platform.input.DropQueuedClicks();
    in.leftClicked = in.rightClicked = false;
    // Entries light up on a mouse move message, so one is posted to light the entry the pointer
    // already rests on. With modeKanade nothing is lit until the pointer or a key moves.
    if (!e.window.modeKanade) e.platform.input.PostPointerMove();
    int lit = -1;
    Wait wait(e, WaitAccepts::Player);
    // Set one interval back so that the first key press acts without delay. The unsigned
    // subtraction also holds when it wraps: at Now() 100 the difference is still 125.
    uint32_t lastKeyMove = e.platform.host.Now() - kKeyRepeatMs;
    for (;;) {
        if (!wait.Turn(5)) continue;
        const uint32_t now = e.platform.host.Now();
        const bool back = KeyDown(e, "Up") || (leftRight && KeyDown(e, "Left"));
        const bool on = KeyDown(e, "Down") || (leftRight && KeyDown(e, "Right"));
        // The count test keeps the modulo below from dividing by zero. A menu without entries can
        // only be cancelled.
        if (count > 0 && (back || on) && now - lastKeyMove >= kKeyRepeatMs) {
            lastKeyMove = now;
            // Wraps at both ends, and lit is -1 while nothing is lit. With 4 entries, Up from -1
            // or 0 goes to 3, Down from -1 goes to 0, and Down from 3 goes to 0.
            const int next = back ? (lit <= 0 ? count - 1 : lit - 1) : (lit + 1) % count;
            const MenuEntry& m = entries[static_cast<size_t>(next)];
            // Keys only move the pointer, one pixel inside the entry. The mouse move branch below
            // does the lighting, the voice and the reading aloud, so keys and pointer share one
            // path.
            e.platform.window.MovePointer(m.x + 1, m.y + 1);
        }
        if (in.lastMessage == kMsgMouseMove) {
            const int now_under = under(in.mouseX, in.mouseY);
            // The last message can stay a mouse move over several turns; comparing with lit keeps
            // the voice from playing again for the same entry.
            if (now_under != lit) {
                if (lit >= 0) draw(lit, false);
                if (now_under >= 0) {
                    Voice(e, st.changeVoice);
                    draw(now_under, true);
                    SpeakSelected(e, entries[static_cast<size_t>(now_under)].text);
                }
                // Becomes -1 when the pointer leaves the entries, so a click on empty space
                // chooses nothing.
                lit = now_under;
            }
        }
        if (in.leftClicked) {
            in.leftClicked = false;
            // An unavailable entry still lights up, but a click on it only plays its voice and the
            // loop goes on.
            if (lit >= 0 && !entries[static_cast<size_t>(lit)].available) {
                Voice(e, st.unavailableVoice);
            } else if (lit >= 0) {
                draw(lit, false);
                Voice(e, entries[static_cast<size_t>(lit)].voice);
                return lit;
            }
        }
        if (in.rightClicked || KeyDown(e, "Escape")) {
            // Waits for the key to be let go, because KeyDown reads its present state. A held
            // Escape that cancelled the question would otherwise also cancel the slot list shown
            // next.
            while (KeyDown(e, "Escape"))
                wait.Turn(5);
            in.rightClicked = false;
            if (lit >= 0) draw(lit, false);
            Voice(e, st.cancelVoice);
            return -1;
        }
    }
}

// The system menu's items, centred on the darkened screen.
int ItemList(Engine& e) {
    SystemMenuState& sm = e.defs.systemMenu;
    const MenuStyle& st = sm.style;
    Voice(e, st.openVoice);
    EnsureMenuBackground(e);
    // Set after EnsureMenuBackground, which lowers composed. The darkened screen is made without
    // the window, while what follows the item list counts the window as composed and shown.
    e.play.textWindow.composed = true;
    e.play.textWindow.shown = true;
    const int n = static_cast<int>(sm.items.size());
    int longest = 0;
    for (const SystemMenuItem& item : sm.items)
        longest = std::max(longest, Bytes(item.caption));
    const int W = e.screen.width, H = e.screen.height;
    std::vector<MenuEntry> entries;
    for (int j = 0; j < n; ++j) {
        MenuEntry m;
        m.text = sm.items[static_cast<size_t>(j)].caption;
        // Items share the left edge and width of the longest caption. With W 640, pitchX 26 and a
        // longest caption of 12 bytes, x is 320 - 78 = 242 and the width is 156.
        m.x = std::max(1, W / 2 - (st.pitchX * longest) / 4);
        // Item n / 2 sits on the middle line and the others are stacked around it. With H 480,
        // pitchY 28 and 4 items, the tops run from 184 to 268.
        m.y = std::max(1, H / 2 - (n / 2 - j) * st.pitchY);
        m.width = longest * st.pitchX / 2;
        m.height = st.pitchY;
        m.colour = st.normal;
        m.voice = st.decideVoice;
        entries.push_back(std::move(m));
    }
    return MenuScreen(e, entries, false);
}

// YesNoPrompt: 1 yes, 0 no, -1 cancelled.
int YesNoPrompt(Engine& e, const std::string& question) {
    const MenuStyle& st = e.defs.systemMenu.style;
    Voice(e, st.openVoice);
    EnsureMenuBackground(e);
    const int W = e.screen.width, H = e.screen.height;
    const int qx = std::max(1, W / 2 - (Bytes(question) * st.pitchX) / 4);
    // The question stands one line above the middle and the answers one line below it.
    const int qy = std::max(1, H / 2 - st.pitchY);
    DrawTextString(e, question, -qx, -qy, e.play.textWindow.TextColour());
    std::vector<MenuEntry> options(2);
    // The trailing full-width space makes this answer three characters long like the other, so
    // both fill the shared width of 3 * pitchX. With W 640 and pitchX 26 they cover 216 to 293 and
    // 372 to 449.
    options[0].text = Utf8ToSjis("はい　");
    options[0].x = std::max(1, W / 2 - 4 * st.pitchX);
    options[0].voice = st.yesVoice;
    options[1].text = Utf8ToSjis("いいえ");
    options[1].x = std::max(1, W / 2 + 2 * st.pitchX);
    options[1].voice = st.noVoice;
    for (MenuEntry& m : options) {
        m.y = std::max(1, H / 2 + st.pitchY);
        m.width = 3 * st.pitchX;
        m.height = st.pitchY;
        m.colour = st.normal;
    }
    const int chosen = MenuScreen(e, options, true);
    // Index 0 is yes, so the first two values swap and -1 stays. Callers go on only at 1, which
    // makes a cancel count as a no.
    return chosen == 0 ? 1 : chosen == 1 ? 0 : -1;
}

// "%2d月%2d日%2d時%02d分" of a slot's time, full-width.
std::string SlotDate(const std::tm& t) {
    char ascii[64];
    std::snprintf(ascii, sizeof ascii, "%2d月%2d日%2d時%02d分", t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    std::string out;
    for (const char* p = ascii; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            // Each full-width digit takes 3 bytes in UTF-8, so the digit 7 is cut out at offset
            // 21.
            out += Utf8ToSjis(std::string("０１２３４５６７８９").substr((*p - '0') * 3, 3));
        } else if (*p == ' ') {
            out += Utf8ToSjis("　");
        } else {
            // The kanji of the format, a whole UTF-8 character at a time.
            const auto lead = static_cast<unsigned char>(*p);
            // The lead byte tells the character's length: 月 begins with 0xE6, so 3 bytes are
            // converted together. The pointer then skips len - 1, as the loop's own step adds the
            // last one.
            const int len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            out += Utf8ToSjis(std::string(p, static_cast<size_t>(len)));
            p += len - 1;
        }
    }
    return out;
}

struct ChosenSlot {
    // Counted from 0, or -1 when the list was cancelled, in which case the caption stays empty.
    // Slot files are numbered from 1, so users of the index add one.
    int index = -1;
    std::string caption;
};

// SlotMenu: the slots with their dates; an empty slot cannot be loaded.
ChosenSlot SlotMenu(Engine& e, bool saving) {
    const SaveSettings& saves = e.defs.saves;
    const MenuStyle& st = e.defs.systemMenu.style;
    // SlotLine and SlotCaption clamp in the same way and have to agree on the number width. The
    // lower bound also guarantees that lines[0] exists below.
    const int n = std::clamp(saves.slotCount, 1, 20);
    const int W = e.screen.width, H = e.screen.height;
    EnsureMenuBackground(e);
    const std::string& heading = saving ? saves.saveCaption : saves.loadCaption;
    // The heading is two rows above the first slot, leaving one row empty. With 10 slots, H 480
    // and pitchY 28 it stands at 72 and the first slot at 128.
    DrawTextString(e, heading, -std::max(1, W / 2 - (Bytes(heading) * st.pitchX) / 4),
                   -std::max(1, H / 2 - (n / 2 + 1) * st.pitchY), e.play.textWindow.TextColour());
    std::vector<MenuEntry> lines;
    for (int i = 0; i < n; ++i) {
        MenuEntry m;
        bool exists = false;
        m.text = SlotLine(e, i, exists);
        // Any slot can be saved to, but only an existing one loaded. The colour depends on
        // existence alone, so an empty slot looks dim even in the save list, where it can be
        // chosen.
        m.available = saving || exists;
        m.colour = exists ? st.normal : st.unavailable;
        m.voice = st.decideVoice;
        lines.push_back(std::move(m));
    }
    // The first line's length centres the whole block and gives every slot the same area for the
    // pointer.
    const int firstBytes = Bytes(lines[0].text);
    const int left = std::max(1, W / 2 - (firstBytes * st.pitchX) / 4);
    const int right = W / 2 + (firstBytes * st.pitchX) / 4;
    const int top = std::max(1, H / 2 - (n / 2 - 1) * st.pitchY);
    for (int i = 0; i < n; ++i) {
        MenuEntry& m = lines[static_cast<size_t>(i)];
        m.x = left;
        m.y = top + i * st.pitchY;
        m.width = right - left;
        m.height = st.pitchY;
    }
    ChosenSlot chosen;
    chosen.index = MenuScreen(e, lines, false);
    if (chosen.index >= 0)
        chosen.caption = SlotCaption(e, lines[static_cast<size_t>(chosen.index)].text);
    return chosen;
}

// Codes 3 and 2: the slot list, the question, then the save or the load.
void SaveOrLoad(Engine& e, bool saving, PageBackup& page) {
    // The slot list composes the game without the window; the page must come
    // back with the window as it stood when the list opened (after a right
    // click the item list has counted it composed).
    const bool composed = e.play.textWindow.composed;
    auto putBack = [&] {
        // Set before PutBack, because that composes the screen with this flag.
        e.play.textWindow.composed = composed;
        page.PutBack();
    };
    // Declining the question returns to a freshly drawn list; cancelling the list is the way out
    // without saving or loading.
    for (;;) {
        StartScreen(e);
        const ChosenSlot slot = SlotMenu(e, saving);
        if (slot.index < 0) {
            putBack();
            return;
        }
        StartScreen(e);
        const std::string question =
            slot.caption + Utf8ToSjis(saving ? "にセーブします。よろしいですか？"
                                             : "をロードします。よろしいですか？");
        if (YesNoPrompt(e, question) != 1) continue;
        if (saving) {
            SaveGame(e, slot.index + 1);
            putBack();
        } else if (LoadGame(e, slot.index + 1)) {
            // The page is not put back here, since the copy belongs to the game that was just
            // replaced. The notice makes RightClickEndsWait end the wait that led here.
            e.requests.loadNotice = true;  // the load rebuilt the screen
        } else {
            putBack();  // refused: the game goes on as it was
        }
        return;
    }
}

void ShowWindowChips(Engine& e, bool visible) {
    // Only the flags change; the sprites appear or vanish at the next compose.
    for (int n : e.defs.textSettings.windowChips)
        e.play.scene.sprites[static_cast<size_t>(n)].visible = visible;
}

// Code 1: the text window off the screen until a click, Space or Escape.
void TakeWindowOff(Engine& e) {
    TextWindow& w = e.play.textWindow;
    InputState& in = e.input;
    const bool composed = w.composed;
    w.composed = false;
    ShowWindowChips(e, false);
    // The rectangle includes its right and bottom edges, so a width of 640 gives 0 to 639.
    const Rect all{0, 0, e.screen.width - 1, e.screen.height - 1};
    // Raised for this one compose only, so that later composing does not treat the window as
    // erased.
    e.play.scene.composingErasedView = true;
    ComposeScreen(e, nullptr);
    e.play.scene.composingErasedView = false;
    RunWindowEffect(e, all);
    // A click still queued from before would bring the window back at once.
    e.platform.input.DropQueuedEvents({InputEvent::Kind::LeftUp, InputEvent::Kind::LeftDown});
    in.rightClicked = false;
    Wait wait(e, WaitAccepts::Player);
    for (;;) {
        if (wait.Turn(5) &&
            (in.leftClicked || in.rightClicked || KeyDown(e, "Space") || KeyDown(e, "Escape"))) {
            break;
        }
        // Runs on the turns that do not end the wait, so animations go on while the window is
        // away.
        AnimationStep(e);
    }
    // The key has to be up before returning, or the same press could act on the wait that follows.
    while (KeyDown(e, "Space") || KeyDown(e, "Escape"))
        wait.Turn(5);
    in.leftClicked = in.rightClicked = false;
    w.composed = composed;
    e.platform.input.DropQueuedEvents({InputEvent::Kind::LeftUp});
    ShowWindowChips(e, true);
    ComposeScreen(e, nullptr);
    RunWindowEffect(e, all);
}

void BackToTitle(Engine& e) {
    StopAllMusic(e, true);
    // This only raises a request. RightClickEndsWait reports it, so the surrounding wait ends and
    // the title can follow.
    e.requests.title = true;
}

// Codes 6 and 7: the save/load dialog, which lists nothing and does nothing.
void SaveLoadDialog(Engine& e, bool saving) {
    e.platform.dialogs.ChooseFromList(saving ? "セーブメニュー" : "ロードメニュー", {}, -1);
}

}  // namespace

std::string SlotLine(const Engine& e, int i, bool& exists) {
    const SaveSettings& saves = e.defs.saves;
    const int n = std::clamp(saves.slotCount, 1, 20);
    const std::string space = Utf8ToSjis("　");
    std::string line =
        saves.slotWord + (n > 9 && i < 9 ? space : "") + FullWidthNumber(i + 1) + space;
    struct stat info {};
    // A slot counts as used when its file can be examined, and the date shown is the file's last
    // modification in local time.
    exists = ::stat(SlotPath(e, i + 1, ".dat").c_str(), &info) == 0;
    if (!exists) return line + Utf8ToSjis("－－－－－－－－－－－－");
    std::tm t{};
    localtime_r(&info.st_mtime, &t);
    return line + SlotDate(t);
}

std::string SlotCaption(const Engine& e, const std::string& line) {
    // The slot word plus the number column of SlotLine, at two bytes a character: 4 bytes with
    // more than 9 slots, else 2. Changing the layout there means changing this count too.
    const size_t bytes =
        e.defs.saves.slotWord.size() + (std::clamp(e.defs.saves.slotCount, 1, 20) > 9 ? 4 : 2);
    return line.substr(0, bytes);
}

bool RightClickEndsWait(const Engine& e) {
    return e.play.rightClick.rgosubNotice || e.requests.title || e.requests.loadNotice;
}

void RightClickAction(Engine& e, MenuAction request) {
    SystemMenuState& sm = e.defs.systemMenu;
    const bool click = request == MenuAction::RightClick;
    // A disabled right click stops clicks only; an action asked for by systemcall still runs.
    if (click && (sm.rightClickMode == kRightNothing || !e.play.rightClick.enabled)) return;
    // The menus below wait for input themselves, so a second request can arrive while one is
    // running; it is ignored.
    if (sm.active) return;
    sm.active = true;
    // Lowers the flag on every way out, including the script fault thrown below. If it stayed up,
    // no later right click would be answered.
    struct Done {
        SystemMenuState& sm;
        ~Done() { sm.active = false; }
    } done{sm};
    TextWindow& w = e.play.textWindow;
    if (sm.rightClickMode == kRightGosub) {
        if (!click) return;
        e.play.rightClick.rgosubNotice = true;
        // Tested before the push, so the stack never grows past its capacity here.
        if (e.play.callStack.count >= CallStack::kCapacity) {
            ThrowScriptFault("スタックエラー", "rgosub処理のせいでスタックが溢れました。");
        }
        // The present script position is what the routine returns to, so it has to be pushed
        // before GotoLabel changes it.
        e.play.callStack.Push(e.defs.script.pos);
        GotoLabel(e, sm.rgosubLabel);
        return;
    }
    // In this mode the backlog opens for clicks and systemcall actions alike, whatever action was
    // requested.
    if (sm.rightClickMode == kRightLookback) {
        BacklogViewer(e);
        return;
    }
    // Applies to clicks only. An action from systemcall passes on to the switch below.
    if (sm.rightClickMode == kRightErase && click) {
        if (w.shown) TakeWindowOff(e);
        return;
    }
    // Taken once, before the loop clears the layer, so it holds the game's page however often the
    // items are shown again.
    PageBackup page(e);
    for (;;) {
        MenuAction code = request;
        if (click) {
            sm.backgroundDrawn = false;
            w.shown = false;
            ClearLayer(e);
            const int chosen = ItemList(e);
            if (chosen < 0) {
                page.PutBack();
                return;
            }
            // Clicks and systemcall share the switch from here. What still differs is that a click
            // has drawn the items over the page, which each case has to undo.
            code = sm.items[static_cast<size_t>(chosen)].action;
        }
        switch (code) {
            case MenuAction::Lookback:
                // Removes the darkened item list from the screen before the viewer opens.
                ComposeScreen(e, nullptr);
                RunEffect(e, 1, 0, "", nullptr);
                if (click) {
                    page.Restore();
                    if (BacklogViewer(e) == 0) {
                        ComposeScreen(e, nullptr);
                        RunEffect(e, 1, 0, "", nullptr);
                    }
                } else {
                    BacklogViewer(e);
                }
                return;
            case MenuAction::WindowErase:
                // The item list cleared the layer, and TakeWindowOff composes from it when the
                // window returns, so the page has to be back first.
                if (click) page.Restore();
                if (!click || w.shown) TakeWindowOff(e);
                return;
            case MenuAction::Load:
            case MenuAction::Save:
                SaveOrLoad(e, code == MenuAction::Save, page);
                return;
            case MenuAction::Reset:
            case MenuAction::End: {
                sm.backgroundDrawn = false;
                ClearLayer(e);
                const char* question = code == MenuAction::Reset
                                           ? "リセットします。よろしいですか？"
                                           : "終了します。よろしいですか？";
                if (YesNoPrompt(e, Utf8ToSjis(question)) == 1) {
                    if (code == MenuAction::Reset) {
                        BackToTitle(e);
                    } else {
                        ConfirmedClose(e);
                    }
                    return;
                }
                // Continues the outer loop, which clears the layer and builds the item list anew.
                // A systemcall has no list to return to and puts the page back instead.
                if (click) continue;  // back to the items
                page.PutBack();
                return;
            }
            case MenuAction::Skip:
                PostCommand(e, kMenuSkip);
                page.PutBack();
                return;
            case MenuAction::SaveDialog:
            case MenuAction::LoadDialog:
                SaveLoadDialog(e, code == MenuAction::SaveDialog);
                // A systemcall drew no menu in the window before the dialog, so only a click has a
                // page to put back.
                if (click) page.PutBack();
                return;
            case MenuAction::ResetDialog:
                if (e.platform.dialogs.MessageBox(
                        "タイトルに戻る", "タイトルに戻ります。よろしいですか？", BoxButtons::YesNo,
                        BoxIcon::Question) == BoxAnswer::Yes) {
                    BackToTitle(e);
                } else if (click) {
                    page.PutBack();
                }
                return;
            case MenuAction::RightClick:  // not an item's action
            case MenuAction::Lookback2:
                ClearTextPage(e);
                w.shown = w.composed = false;
                return;
        }
    }
}

}  // namespace tolv
