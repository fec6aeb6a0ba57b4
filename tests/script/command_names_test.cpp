// Commands that had no test of their own: a name that does what its twin
// does gives the same run, and each of the others leaves its own mark. A
// wrong registration (a name bound to another command, or missing) fails.
#include <gtest/gtest.h>

#include <functional>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "engine/authoring/StateReport.h"
#include "engine/ui/SystemMenu.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

// The whole report of a run, for comparing two runs.
// The report without the save folder, which is each game's own.
std::string Report(const GameRun& run) {
    // The report takes in the engine state, the exit kind and the message boxes, so two runs that
    // differ in any of what it lists compare unequal.
    std::string json = StateReportJson(*run.engine, run.exit, run.platform->boxes);
    // The cut runs from the key up to, but not including, the line feed, so the rest of the report
    // keeps its lines. A report without the key comes back whole.
    const size_t at = json.find("\"save_folder\"");
    if (at != std::string::npos) json.erase(at, json.find('\n', at) - at);
    return json;
}

// One script template and the two names to play it with. For btntimer the line "@ 300" becomes
// "btntimer 300" in one run and "btntime 300" in the other.
struct Twin {
    const char* name;
    std::string define, start;  // "@" stands for the command's name
    const char* twin;
};

std::string With(std::string text, const std::string& name) {
    // The search goes on behind the inserted name, so an "@" inside the name would not be replaced
    // again and the loop is sure to end.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + name.size()))
        text.replace(at, 1, name);
    return text;
}

// Nothing here states what a command should do. The twin's run is the expected value, so a twin
// that is itself broken has to be caught by a test of its own.
TEST(CommandNames, AliasesDoWhatTheirTwinsDo) {
    const Twin twins[] = {
        {"btntimer", "", "btndef \"b.bmp\"\nbtn 1, 0, 0, 10, 10, 0, 0\n@ 300\nbtnwait %1",
         "btntime"},
        {"existspbtn", "", "lsp 1, \"b.bmp\", 0, 0\n@ 1, 4\nbtnwait %1", "spbtn"},
        {"setfont", "", "@ \"IPAGothic\"\nあ", "font"},
        {"yugami", "", "@ 100", "flushout"},
        {"defvoicevol", "@ 40", "", "voicevol"},
    };
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.name);
        // Both runs go through this one function, so they get the same picture, script and events
        // and differ in the command name alone. Each call makes a new TestGame, so nothing saved
        // by one run reaches the other.
        auto play = [&](const std::string& name) {
            TestGame game;
            // The picture covers 0 to 7 in both directions, so the pointer at 4, 4 lies on it when
            // it is shown as a sprite at 0, 0. The same point is inside the 10 by 10 area of the
            // btn row.
            WritePicture(game, "b.bmp", 8, 8, [](int, int) { return Rgb{0, 0, 255}; });
            game.File("0.txt", Game(With(t.define, name), With(t.start, name)));
            return game.Run("move 4 4\nwait 10\nclick\n");
        };
        GameRun alias = play(t.name), twin = play(t.twin);
        // Two runs that fail in the same way would have equal reports, so a name that is not
        // registered must be ruled out first.
        EXPECT_EQ(alias.ErrorMessage(), "");
        EXPECT_EQ(Report(alias), Report(twin));
        // Equal end states could still hide a different waiting time, so the platform's clocks are
        // compared too.
        EXPECT_EQ(alias.platform->Now(), twin.platform->Now());
    }
}

// mov5 ... mov9 store as many values as their number says, no more.
TEST(CommandNames, MovNStoresNValues) {
    // For n = 5 the line is "mov5 %10, 11, 22, 33, 44, 55", filling %10 to %14.
    for (int n = 5; n <= 9; ++n) {
        std::string line = "mov" + std::to_string(n) + " %10";
        for (int i = 1; i <= n; ++i)
            line += ", " + std::to_string(i * 11);
        GameRun run = RunScript(Game("", line));
        ASSERT_EQ(run.ErrorMessage(), "") << line;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(run.Num(10 + i), (i + 1) * 11) << line;
        // %10 + n is the first variable behind the stored ones, %15 for mov5, and must still hold
        // its starting 0.
        EXPECT_EQ(run.Num(10 + n), 0) << line;
    }
}

// Matches the beginning of a log entry, so "play 2 once" also finds an entry that goes on with
// further details.
bool Logged(const GameRun& run, const std::string& line) {
    for (const std::string& l : SoundLog(*run.engine))
        if (l.rfind(line, 0) == 0) return true;
    return false;
}

// The predicate is called after the run has ended, so a mark must be something that lasts: a
// setting, a variable, a file, a log entry or the clock. The events are the input fed to the run,
// empty for commands that need none.
struct Mark {
    const char* name;
    std::string define, start, events;
    std::function<bool(const GameRun&)> left;  // the command's mark on the run
};

// Commands that switch something off or back follow one that switches it on where the start value
// alone could pass: resetcdrestorevol comes after 1234 was set, and textshow after texthide. The
// trap rows put `end` before *hit, so %1 becomes 1 only if the right click jumps there.
TEST(CommandNames, EachLeavesItsMark) {
    // The two cellcheck rows offer the command a plain sprite and one made with ":l/2,100,0;". A
    // table of exactly one button shows that it takes one of them and passes over the other, where
    // a plain button command would be expected to add both.
    const Mark marks[] = {
        {"abssetcursor", "", "abssetcursor 0, \"b.bmp\", 30, 40", "",
         [](const GameRun& r) {
             // The width of 8 is that of b.bmp, so the row also proves that the picture was loaded
             // and not just its name and offsets accepted.
             const WaitCursor& c = r.engine->play.waits.cursors[0];
             return !c.relative && c.offsetX == 30 && c.offsetY == 40 && c.picture.width == 8;
         }},
        {"addkinsoku", "setkinsoku \"、\", \"「\"\naddkinsoku \"。\", \"（\"", "", "",
         [](const GameRun& r) {
             // Both characters must be there, the one from setkinsoku first, so addkinsoku has to
             // append and not replace. The engine holds the lists in Shift_JIS, hence the
             // conversion before comparing with the UTF-8 literals.
             return SjisToUtf8(r.engine->defs.kinsoku.lineStart) == "、。" &&
                    SjisToUtf8(r.engine->defs.kinsoku.lineEnd) == "「（";
         }},
        {"automode_time2", "automode_time2 100, 700, 5000", "", "",
         [](const GameRun& r) {
             // Three different values pin down the order of the arguments: shortest wait, normal
             // wait, longest wait.
             const PlayerSettings& s = r.engine->settings;
             return s.autoWaitMin == 100 && s.autoWait == 700 && s.autoWaitMax == 5000;
         }},
        {"ctrlalt", "ctrlalt", "", "", [](const GameRun& r) { return r.engine->window.ctrlAlt; }},
        {"mode_kanade", "mode_kanade", "", "",
         [](const GameRun& r) { return r.engine->window.modeKanade; }},
        {"mode_saya", "mode_saya", "", "",
         [](const GameRun& r) { return r.engine->defs.scene.modeSaya; }},
        {"kidokumode", "", "kidokumode 0", "",
         [](const GameRun& r) { return !r.engine->settings.readSkipMode; }},
        {"lookbackoff", "", "lookbackoff", "",
         [](const GameRun& r) { return !r.engine->play.backlog.recording; }},
        {"rubyoff", "", "rubyon\nrubyoff", "",
         [](const GameRun& r) {
             // The flag is kept in two places, the display settings and the current text window,
             // and rubyoff must clear both.
             return !r.engine->defs.display.rubyOn && !r.engine->play.textWindow.ruby;
         }},
        {"setcdrestorevol", "", "setcdrestorevol 1234", "",
         [](const GameRun& r) { return r.engine->cd.restoreVolume == 1234; }},
        {"resetcdrestorevol", "", "setcdrestorevol 1234\nresetcdrestorevol", "",
         [](const GameRun& r) { return r.engine->cd.restoreVolume == -1; }},
        {"savename", "savename \"記録\", \"再開\", \"頁\"", "", "",
         [](const GameRun& r) {
             return SjisToUtf8(r.engine->defs.saves.saveCaption) == "記録" &&
                    SjisToUtf8(r.engine->defs.saves.loadCaption) == "再開" &&
                    SjisToUtf8(r.engine->defs.saves.slotWord) == "頁";
         }},
        {"strsph", "", "strsph 3, \"あ\", 0, 0, 4, 1, 16, 16, 0, 0, 0, 0", "",
         [](const GameRun& r) {
             // A slot never loaded could be invisible as well. The picture that is not empty shows
             // that the sprite was made and then kept hidden.
             const auto& s = r.engine->play.scene.sprites[3];
             return !s.visible && !s.picture.Empty();
         }},
        {"logsph2", "", "logsph2 4, \"あ\", 0, 0, 16, 16, 0, 0", "",
         [](const GameRun& r) {
             const auto& s = r.engine->play.scene.sprites[4];
             return !s.visible && !s.picture.Empty();
         }},
        {"textbtnoff", "", "textbtnoff", "",
         [](const GameRun& r) { return r.engine->defs.display.buttonsOff; }},
        {"textbtnstart", "", "textbtnstart 40\n<あ>\ngettextbtnstr $1, 40", "",
         [](const GameRun& r) { return r.Str(1) == "あ"; }},
        {"texthide", "", "あ\ntexthide", "",
         [](const GameRun& r) { return r.engine->play.textWindow.textHidden; }},
        {"textshow", "", "あ\ntexthide\ntextshow", "",
         [](const GameRun& r) { return !r.engine->play.textWindow.textHidden; }},
        {"textcommit", "", "あいう\ntextcommit\ngetlog $1, 1", "",
         [](const GameRun& r) { return r.Str(1).find("あいう") != std::string::npos; }},
        {"transmode", "transmode copy", "", "",
         [](const GameRun& r) {
             return r.engine->defs.pictures.defaultTransparency == TransparencyMode::Copy;
         }},
        {"getskipoff", "", "getskipoff", "",
         [](const GameRun& r) { return r.engine->defs.buttons.settings.reportModes; }},
        {"escoutcursor", "", "escoutcursor 12, 34", "",
         [](const GameRun& r) {
             const ButtonSettings& s = r.engine->defs.buttons.settings;
             return s.escapeMoves && s.escapeX == 12 && s.escapeY == 34;
         }},
        {"movemousecursor", "", "movemousecursor 50, 60\ngetmousepos %1, %2", "",
         [](const GameRun& r) { return r.Num(1) == 50 && r.Num(2) == 60; }},
        {"puttext", "", "puttext \"あいう\"", "",
         [](const GameRun& r) { return r.Text() == std::vector<std::string>{"あいう"}; }},
        {"waittimer", "", "resettimer\nwaittimer 700", "",
         [](const GameRun& r) { return r.platform->Now() >= 505 + 700; }},
        {"spbtn2", "", "lsp 1, \"b.bmp\", 0, 0\nspbtn 1, 4\nspbtn2 1, 6\nbtnwait %1",
         "move 4 4\nwait 10\nclick\n", [](const GameRun& r) { return r.Num(1) == 6; }},
        {"cellcheckspbtn", "",
         "lsp 1, \"b.bmp\", 0, 0\ncellcheckspbtn 1, 4\nlsp 2, \":l/2,100,0;b.bmp\", 20, 0\n"
         "cellcheckspbtn 2, 5\nbtnwait %1",
         "move 4 4\nwait 10\nclick\nmove 21 4\n",
         [](const GameRun& r) { return r.engine->defs.buttons.table.size() == 1; }},
        {"cellcheckexbtn", "",
         "lsp 1, \"b.bmp\", 0, 0\ncellcheckexbtn 1, 4, \"P1\"\nlsp 2, \":l/2,100,0;b.bmp\", 20, 0\n"
         "cellcheckexbtn 2, 5, \"P2\"",
         "", [](const GameRun& r) { return r.engine->defs.buttons.table.size() == 1; }},
        {"dwaveplay", "", "dwaveload 2, \"s.wav\"\ndwaveplay 2\nwait 10", "",
         [](const GameRun& r) { return Logged(r, "play 2 once"); }},
        {"dwaveplayloop", "", "dwaveload 2, \"s.wav\"\ndwaveplayloop 2\nwait 10", "",
         [](const GameRun& r) { return Logged(r, "play 2 loop"); }},
        {"dwavestop", "", "dwave 2, \"s.wav\"\ndwavestop 2", "",
         [](const GameRun& r) { return Logged(r, "stop 2"); }},
        {"lookbackbutton", "lookbackbutton \"b.bmp\", \"b.bmp\", \"b.bmp\", \"b.bmp\"", "", "",
         [](const GameRun& r) { return r.engine->defs.backlogViewer.arrows[3].width == 8; }},
        {"menusetwindow", "menusetwindow 20, 22, 2, 4, 1, 0, #102030", "", "",
         [](const GameRun& r) {
             // The pitch is the character size plus the gap: 20 + 2 = 22 across and 22 + 4 = 26
             // down. The 1 after the gaps turns bold on.
             const MenuStyle& st = r.engine->defs.systemMenu.style;
             return st.pitchX == 22 && st.pitchY == 26 && st.bold && st.tint == 0x102030;
         }},
        {"menu_click_page", "", "menu_click_page", "",
         [](const GameRun& r) { return r.engine->settings.pageMode; }},
        {"menu_click_def", "", "menu_click_page\nmenu_click_def", "",
         [](const GameRun& r) { return !r.engine->settings.pageMode; }},
        {"savescreenshot", "", "getscreenshot 8, 6\nsavescreenshot \"shot.bmp\"", "",
         [](const GameRun& r) {
             // Saving has to write the file into the game folder and also give up the captured
             // picture.
             return std::filesystem::exists(r.engine->gameFolder / "shot.bmp") &&
                    r.engine->screen.screenshot.Empty();
         }},
        {"setwindow2", "", "setwindow2 #203040", "",
         [](const GameRun& r) { return r.engine->play.textWindow.backgroundColour == 0x203040; }},
        {"r_trap", "", "r_trap *hit\nwait 100\nend\n*hit\nmov %1, 1", "rclick\n",
         [](const GameRun& r) { return r.Num(1) == 1; }},
        {"lr_trap2", "", "lr_trap2 *hit\nwait 100\nend\n*hit\nmov %1, 1", "rclick\n",
         [](const GameRun& r) { return r.Num(1) == 1; }},
    };
    // Every row gets the picture and the sound, used or not, so a new row can name b.bmp or s.wav
    // without any setup.
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.name);
        TestGame game;
        WritePicture(game, "b.bmp", 8, 8, [](int, int) { return Rgb{0, 0, 255}; });
        game.Sound("s.wav", 200);
        game.File("0.txt", Game(m.define, m.start));
        GameRun run = game.Run(m.events);
        // Checked apart from the mark, since a mark may already be set when a later command of the
        // row fails.
        EXPECT_EQ(run.ErrorMessage(), "");
        EXPECT_TRUE(m.left(run));
    }
}

}  // namespace
}  // namespace tolv::test
