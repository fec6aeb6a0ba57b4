// The right-click and system-menu commands: rmenu, roff, rgosub, rmode,
// menusetwindow, menuselectcolor, menuselectvoice, systemcall and reset.
#include <algorithm>
#include <iterator>

#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/WindowProcedure.h"
#include "engine/script/Arguments.h"
#include "engine/ui/SystemMenu.h"

namespace tolv {
namespace {

// rmenu caption, word, ...: up to the end of the line.
void cmdRmenu(Engine& e) {
    using A = MenuAction;
    // This table and the one in cmdSystemcall are separate and differ: "lookback2" and "end" are
    // known only here, "rmenu" and "loaddlg" only there. A new word has to be added to each table
    // that should accept it.
    static const std::pair<const char*, MenuAction> kWords[] = {{"lookback", A::Lookback},
                                                                {"windowerase", A::WindowErase},
                                                                {"load", A::Load},
                                                                {"save", A::Save},
                                                                {"reset", A::Reset},
                                                                {"skip", A::Skip},
                                                                {"lookback2", A::Lookback2},
                                                                {"resetdlg", A::ResetDialog},
                                                                {"end", A::End}};
    SystemMenuState& sm = e.defs.systemMenu;
    // The old menu goes before the new one is read, so each rmenu replaces the whole list. A fault
    // partway leaves only the items read so far.
    sm.items.clear();
    do {
        SystemMenuItem item;
        item.caption = e.lexer.ReadStringExpr();
        e.lexer.ExpectComma();
        const std::string word = e.lexer.ReadWord();
        const auto known = std::find_if(std::begin(kWords), std::end(kWords),
                                        [&word](const auto& w) { return word == w.first; });
        if (known == std::end(kWords)) {
            ThrowScriptFault("エラー", "rmenu命令へのパラメータが間違っています。");
        }
        // The test comes before the push, so item 50 is accepted and item 51 raises the fault.
        if (sm.items.size() == SystemMenuState::kMaxItems) {
            ThrowScriptFault("エラー", "rmenuの項目は50個までです。");
        }
        item.action = known->second;
        sm.items.push_back(std::move(item));
    } while (e.lexer.NextListItem());
    // The mode changes only after the whole list has been read. rmenu, roff, rgosub and rlookback
    // all write this one field, so the last of them to run decides what a right click does.
    sm.rightClickMode = kRightMenu;
}

void cmdRoff(Engine& e) {
    e.defs.systemMenu.rightClickMode = kRightNothing;
}

void cmdRgosub(Engine& e) {
    // The label is kept apart from the mode, so a later roff or rmenu changes the mode but leaves
    // the label stored.
    e.defs.systemMenu.rgosubLabel = e.lexer.ReadLabel();
    e.defs.systemMenu.rightClickMode = kRightGosub;
}

void cmdRlookback(Engine& e) {
    e.defs.systemMenu.rightClickMode = kRightLookback;
}

void cmdRmode(Engine& e) {
    // This switch belongs to the play state and is separate from rightClickMode: rmode 0 leaves
    // the chosen mode as it is, and rmode 1 makes no new choice.
    e.play.rightClick.enabled = e.lexer.ReadExpr() != 0;
}

// menusetwindow font width, font height, spacing x, spacing y, bold, shadow, #tint
void cmdMenusetwindow(Engine& e) {
    MenuStyle& st = e.defs.systemMenu.style;
    st.fontWidth = ReadNumberThenComma(e);
    st.fontHeight = ReadNumberThenComma(e);
    // The script gives the gap between characters, but the style keeps the full step: width 26 and
    // gap 2 give a pitch of 28. The font size must therefore be read first.
    st.pitchX = st.fontWidth + ReadNumberThenComma(e);
    st.pitchY = st.fontHeight + ReadNumberThenComma(e);
    st.bold = ReadNumberThenComma(e) != 0;
    st.shadow = e.lexer.ReadExpr() != 0;
    // The tint may be left out, and then the earlier one stays.
    if (!e.lexer.NextListItem()) return;
    e.lexer.SkipBlanks();
    if (e.defs.script.Cur() == '#') {
        st.tint = ReadColourArgument(e, "menusetwindowの色指定は#rrggbbです。");
    } else {
        // The value is still read, so that the script position ends up after the argument.
        e.lexer.ReadExpr();  // no "#": the tint stays
    }
}

void cmdMenuselectcolor(Engine& e) {
    const char* message = "menuselectcolorのパラメータが違います。";
    MenuStyle& st = e.defs.systemMenu.style;
    st.highlight = ReadColourArgument(e, message);
    e.lexer.ExpectComma();
    st.normal = ReadColourArgument(e, message);
    e.lexer.ExpectComma();
    st.unavailable = ReadColourArgument(e, message);
}

void cmdMenuselectvoice(Engine& e) {
    MenuStyle& st = e.defs.systemMenu.style;
    // The order of this array is the order of the script's arguments, so moving an entry gives a
    // sound to the wrong event.
    std::string* voices[] = {&st.openVoice,   &st.cancelVoice,      &st.changeVoice,
                             &st.decideVoice, &st.unavailableVoice, &st.yesVoice,
                             &st.noVoice};
    for (size_t i = 0; i < std::size(voices); ++i) {
        // A comma is required before each voice but the first, so the command takes all seven and
        // none can be left off the end.
        if (i > 0) e.lexer.ExpectComma();
        *voices[i] = e.lexer.ReadStringExpr();
    }
}

// systemcall word: the action of a menu item, from the script.
void cmdSystemcall(Engine& e) {
    // Left-button releases already in the queue are dropped first, so the action does not take an
    // earlier click as an answer.
    e.platform.input.DropQueuedEvents({InputEvent::Kind::LeftUp});
    SystemMenuState& sm = e.defs.systemMenu;
    const std::string word = e.lexer.ReadWord();
    using A = MenuAction;
    static const std::pair<const char*, MenuAction> kWords[] = {{"rmenu", A::RightClick},
                                                                {"lookback", A::Lookback},
                                                                {"windowerase", A::WindowErase},
                                                                {"reset", A::Reset},
                                                                {"resetdlg", A::ResetDialog},
                                                                {"skip", A::Skip},
                                                                {"load", A::Load},
                                                                {"save", A::Save},
                                                                {"loaddlg", A::LoadDialog}};
    // The flag is on for as long as this object lives. The destructor turns it off again even when
    // the action or the unknown-word fault throws.
    struct FromSystemCall {
        SystemMenuState& sm;
        explicit FromSystemCall(SystemMenuState& s) : sm(s) { sm.fromSystemCall = true; }
        ~FromSystemCall() { sm.fromSystemCall = false; }
    } from{sm};
    bool known = false;
    for (const auto& [name, code] : kWords) {
        if (word != name) continue;
        known = true;
        RightClickAction(e, code);
    }
    // This word has no MenuAction: it is posted as a window command instead of going through
    // RightClickAction.
    if (word == "automode") {
        known = true;
        PostCommand(e, kMenuAuto);
    } else if (word == "savedlg") {
        known = true;
        // "savedlg" is kept out of the table because it may carry a text, which has to be read
        // past before the action runs.
        if (e.lexer.NextListItem()) e.lexer.ReadStringExpr();  // the text is not used
        RightClickAction(e, MenuAction::SaveDialog);
    }
    if (!known) ThrowScriptFault("エラー", "systemcall命令へのパラメータが間違っています。");
    // The guard object lasts until the function ends, so the flag is cleared by hand here.
    // Otherwise RestartGame would run with it still set.
    sm.fromSystemCall = false;
    // A request for the title is only noted during the action and is carried out here, once the
    // action has returned.
    if (e.requests.title) RestartGame(e);
    e.requests.loadNotice = false;  // the script goes on from the loaded position
}

void cmdReset(Engine& e) {
    // The restart is immediate and does not pass through RightClickAction, as "systemcall reset"
    // does.
    RestartGame(e);
}

}  // namespace

void RegisterMenuCommands(CommandTable& t) {
    t.Add("rmenu", cmdRmenu, kDefineOnly);
    t.Add("roff", cmdRoff, kDefineOnly);
    t.Add("rgosub", cmdRgosub, kDefineOnly);
    t.Add("rlookback", cmdRlookback, kDefineOnly);
    t.Add("rmode", cmdRmode);
    t.Add("menusetwindow", cmdMenusetwindow, kDefineOnly);
    t.Add("menuselectcolor", cmdMenuselectcolor, kDefineOnly);
    t.Add("menuselectvoice", cmdMenuselectvoice, kDefineOnly);
    t.Add("systemcall", cmdSystemcall);
    t.Add("reset", cmdReset);
}

}  // namespace tolv
