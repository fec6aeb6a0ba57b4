// Colour arguments: "#rrggbb" written out, or a string expression giving it.
// A bare word is no colour: each command reports its own message.
#include <gtest/gtest.h>

#include "TestGame.h"

namespace tolv::test {
namespace {

// Each row fills either the define text or the start text and leaves the other empty, so printing
// c.define followed by c.start on a failure shows just the offending command.
TEST(ColourArguments, ABareWordGetsTheCommandsOwnMessage) {
    struct Case {
        const char* define;
        const char* start;
        const char* message;
    };
    const Case cases[] = {
        {"lookbackcolor ffffff", "", "lookbackcolorのパラメータは#rrggbbの色指定です。"},
        {"menuselectcolor #ffffff, aaaaaa, #000000", "", "menuselectcolorのパラメータが違います。"},
        {"selectcolor #ffffff, aaaaaa", "", "selectcolorのパラメータが違います。"},
        {"", "setcolor 1, ffffff", "setcolorの第二引数は#カラー指定です。"},
        {"", "linkcolor ffffff, #000000", "linkcolor命令の第一引数はリンク部分の#カラー指定です。"},
        {"", "linkcolor #ffffff, ff", "linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。"},
        {"", "bar 0, 5, 0, 0, 10, 10, 10, red", "barの色指定は#rrggbbです。"},
        {"", "prnum 0, 5, 0, 0, 10, 10, red", "prnumの色指定は#rrggbbです。"},
        {"", "strsp 1, \"a\", 0, 0, 4, 1, 16, 16, 0, 0, 0, 0, red", "strspの色指定は#rrggbbです。"},
        {"", "logsp 1, \"a\", 0, 0, red", "logspの色指定は#rrggbbです。"},
    };
    // Each command gets a run of its own, because the first error ends a script and would hide the
    // rows after it.
    for (const Case& c : cases) {
        GameRun run = RunScript(Game(c.define, c.start));
        EXPECT_EQ(run.ErrorTitle(), "エラー") << c.define << c.start;
        EXPECT_EQ(run.ErrorMessage(), c.message) << c.define << c.start;
    }
}

// The colour is taken from the value of the expression: "#7080" + "90" is joined to "#708090"
// before it is read, giving 0x708090. The alias pale is usable on the very next define line, and
// $1 shows that a variable works as well.
TEST(ColourArguments, StringExpressionsAndAliasesGiveTheColour) {
    GameRun run =
        RunScript(Game("stralias pale, \"#102030\"\nlookbackcolor pale",
                       "mov $1, \"#405060\"\nsetcolor 1, $1\nsetcolor 2, \"#7080\" + \"90\""));
    // An error would leave later colours unset, so the checks below mean something only after this
    // one.
    ASSERT_EQ(run.ErrorMessage(), "");
    const Engine& e = *run.engine;
    EXPECT_EQ(e.defs.display.colourTable[1], 0x405060);
    EXPECT_EQ(e.defs.display.colourTable[2], 0x708090);
    EXPECT_EQ(e.defs.backlogViewer.colour, 0x102030);
}

}  // namespace
}  // namespace tolv::test
