// The script's menu-bar commands and window and input options.
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/MenuBarActions.h"
#include "engine/WindowProcedure.h"
#include "engine/text/Waits.h"

namespace tolv {
namespace {

// The flag has two uses: it refuses a second resetmenu, and it unlocks insertmenu, which then
// builds the menu up from an empty bar.
void cmdResetmenu(Engine& e) {
    if (e.window.menuCustomised) ThrowScriptFault("エラー", "resetmenuは一度だけしか使えません。");
    e.window.menuCustomised = true;
    e.defs.menu.entries.clear();
    e.defs.menu.Changed();
}

// insertmenu label, keyword [, depth]: at position 0 of the bar, or of the
// popup of the first entry, depth times over.
void cmdInsertmenu(Engine& e) {
    if (!e.window.menuCustomised) {
        ThrowScriptFault("エラー", "resetmenuを使わないとメニューをカスタムできません。");
    }
    std::string label = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string keyword = e.lexer.ReadWord();
    // This points into the nested entry lists themselves, so nothing may be inserted or erased
    // between the walk below and the final insert.
    std::vector<MenuItem>* target = &e.defs.menu.entries;
    e.lexer.SkipBlanks();
    if (e.defs.script.Cur() == ',') {
        e.lexer.ExpectComma();
        // Depth 0 or less stays on the bar, 1 goes into the first entry's popup, and 2 into the
        // popup of that popup's first entry.
        for (int32_t depth = e.lexer.ReadExpr(); depth > 0; --depth) {
            // The empty test must come first, since front() on an empty vector is undefined.
            if (target->empty() || !target->front().isPopup) {
                ThrowScriptFault("エラー", "メニューカスタマイズ指定が間違っています。");
            }
            target = &target->front().popup;
        }
    }
    if (keyword == "textspeed") e.textSpeedFromDialog = true;
    MenuItem item;
    item.caption = std::move(label);
    // MenuKeyword gives 0 for a word that is no plain menu command, and only then are the two
    // popup kinds tried. A sub popup starts empty and is filled by later insertmenu calls that
    // give a depth.
    if (const int id = MenuKeyword(keyword)) {
        item.id = id;
    } else if (keyword == "font") {
        item.isPopup = true;
        e.defs.menu.FillFonts(item, e.platform.host.FontFaces());
    } else if (keyword == "sub") {
        item.isPopup = true;
    } else {
        ThrowScriptFault("エラー", "メニューカスタマイズ指定が間違っています。");
    }
    // Inserting at the front means a script lists its entries in reverse: inserting A, then B,
    // shows B before A. It also makes a sub just added the first entry, so the next insertmenu
    // with one more depth lands inside it.
    target->insert(target->begin(), std::move(item));
    e.defs.menu.Changed();
}

void cmdDeletemenu(Engine& e) {
    // Only the flag is set here; the entries themselves stay in the menu definition.
    e.window.menuDeleted = true;
}

void cmdKillmenu(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    // The index counts entries of the bar from 0, and one out of range is ignored without a fault.
    // Later entries move down after an erase, so killmenu 0 given twice removes the first two.
    if (n >= 0 && n < static_cast<int32_t>(e.defs.menu.entries.size())) {
        e.defs.menu.entries.erase(e.defs.menu.entries.begin() + n);
        e.defs.menu.Changed();
        ShowMenuBar(e);
    }
}

// The menu_ commands act as if the player chose the entry: pump, post, pump,
// fifty rounds of `RoundMs` each side.
template <int Id, int RoundMs = 3>
void cmdMenuChoice(Engine& e) {
    // The first rounds let messages already waiting be handled before the command is posted.
    // Posting only queues it, so the second rounds let it take effect before the script goes on.
    // At the default of 3 that makes 150 on each side; menu_cd_off, with 5, waits 250.
    Wait wait(e, WaitAccepts::Nothing);
    auto rounds = [&] {
        for (int i = 0; i < 50; ++i)
            wait.Turn(RoundMs);
    };
    rounds();
    PostCommand(e, Id);
    rounds();
}

// Serves both automode and mode_ext, which are two names for the same option. Like the option
// commands after it, it only switches the option on.
void cmdExtendedMenu(Engine& e) {
    e.window.extendedMenu = true;
}
void cmdUsewheel(Engine& e) {
    e.window.useWheel = true;
}
void cmdUseescspc(Engine& e) {
    e.window.useEscSpace = true;
}
void cmdCtrlalt(Engine& e) {
    e.window.ctrlAlt = true;
}
void cmdModeKanade(Engine& e) {
    e.window.modeKanade = true;
}
void cmdModeSaya(Engine& e) {
    e.defs.scene.modeSaya = true;
}
void cmdDelbgmvol(Engine& e) {
    e.window.noMusicBar = true;
}
void cmdMinimizewindow(Engine& e) {
    e.platform.window.Minimize();
}

}  // namespace

// Commands that shape the menu or set an option are registered with kDefineOnly. The menu_
// commands and minimizewindow act at once on the running window and are registered without it.
void RegisterWindowCommands(CommandTable& t) {
    t.Add("resetmenu", cmdResetmenu, kDefineOnly);
    t.Add("insertmenu", cmdInsertmenu, kDefineOnly);
    t.Add("deletemenu", cmdDeletemenu, kDefineOnly);
    t.Add("killmenu", cmdKillmenu, kDefineOnly);
    t.Add("menu_full", cmdMenuChoice<kMenuFull>);
    t.Add("menu_window", cmdMenuChoice<kMenuWindow>);
    t.Add("menu_click_page", cmdMenuChoice<kMenuClickPage>);
    t.Add("menu_click_def", cmdMenuChoice<kMenuClickDefault>);
    t.Add("menu_automode", cmdMenuChoice<kMenuAuto>);
    t.Add("menu_dwavvol", cmdMenuChoice<kMenuVolume>);
    t.Add("menu_cd_on", cmdMenuChoice<kMenuCdOn>);
    t.Add("menu_end", cmdMenuChoice<kMenuEnd>);
    t.Add("menu_cd_off", cmdMenuChoice<kMenuCdOff, 5>);
    t.Add("automode", cmdExtendedMenu, kDefineOnly);
    t.Add("mode_ext", cmdExtendedMenu, kDefineOnly);
    t.Add("usewheel", cmdUsewheel, kDefineOnly);
    t.Add("useescspc", cmdUseescspc, kDefineOnly);
    t.Add("ctrlalt", cmdCtrlalt, kDefineOnly);
    t.Add("mode_kanade", cmdModeKanade, kDefineOnly);
    t.Add("mode_saya", cmdModeSaya, kDefineOnly);
    t.Add("delbgmvol", cmdDelbgmvol, kDefineOnly);
    t.Add("minimizewindow", cmdMinimizewindow);
}

}  // namespace tolv
