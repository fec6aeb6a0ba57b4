// Selections on the headless engine: the choices in the text window, the
// one under the pointer lit, the arrow keys, and the selection commands.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

// A 320 x 240 game with a window of 16 x 16 characters on lines 20 pixels
// apart from (8, 8), drawn at once.
std::string Selection(const std::string& start, const std::string& define = "") {
    return ";mode320\n" +
           Game(define,
                "setwindow 8, 8, 16, 6, 16, 16, 0, 4, 0, 0, 0, #404040, 0, 0, 319, 239\n" + start);
}

const char* kThree =
    "select \"あああ\", *a, \"いいい\", *b, \"ううう\", *c\n"
    "*a\nmov %0, 1\nend\n*b\nmov %0, 2\nend\n*c\nmov %0, 3\nend";

// The brightest red of a choice's line (choice j on line j from the top).
int Brightest(const Surface& frame, int j) {
    int most = 0;
    for (int y = 8 + 20 * j; y < 8 + 20 * j + 16; ++y)
        for (int x = 8; x < 8 + 16 * 3; ++x)
            most = std::max(most, At(frame, x, y).r);
    return most;
}

TEST(Select, TheChoiceUnderThePointerIsLitAndChosen) {
    TestGame game;
    game.File("0.txt", Selection(kThree));
    Surface lit;
    game.Before([&](Engine& e) {
        auto* p = dynamic_cast<HeadlessPlatform*>(&e.platform.window);
        p->onPresent = [&lit, p](const Surface& frame) {
            if (p->Now() < 2000) lit = frame;
        };
    });
    GameRun run = game.Run("move 20 35\nwait 1500\nat 3000\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(0), 2);
    // While the pointer rests on the second choice it is white, the others grey.
    EXPECT_NEAR(Brightest(lit, 0), 0xAA, 2);
    EXPECT_EQ(Brightest(lit, 1), 0xFF);
    EXPECT_NEAR(Brightest(lit, 2), 0xAA, 2);
    // The page is cleared after the choice.
    EXPECT_EQ(run.engine->play.textWindow.cursor.line, 0);
}

TEST(Select, ArrowKeysMoveOneChoiceEvery125MsAndWrap) {
    struct Case {
        const char* events;
        int chosen;
    };
    const Case cases[] = {
        // From the first choice, Up wraps to the last.
        {"move 20 15\nhold Up\nwait 60\nrelease Up\nclick\n", 3},
        // Held 200 ms: two moves from the first choice, 3 then 2.
        {"move 20 15\nhold Up\nwait 200\nrelease Up\nclick\n", 2},
        // Down from the last wraps to the first.
        {"move 20 55\nhold Down\nwait 60\nrelease Down\nclick\n", 1},
        // A click over no choice is ignored.
        {"move 300 200\nclick\nmove 20 15\nclick\n", 1},
    };
    for (const Case& c : cases) {
        GameRun run = RunScript(Selection(kThree), c.events);
        EXPECT_EQ(run.ErrorMessage(), "") << c.events;
        EXPECT_EQ(run.Num(0), c.chosen) << c.events;
    }
}

TEST(Select, EmptyChoicesSelnumAndSelgosub) {
    // An empty choice is not shown: the first line holds "B".
    GameRun hidden =
        RunScript(Selection("select \"\", *a, \"Ｂ\", *b\n*a\nmov %0, 1\nend\n*b\nmov %0, 2\nend"),
                  "move 20 15\nclick\n");
    EXPECT_EQ(hidden.Num(0), 2);
    // selnum stores the choice's place among all its choices.
    GameRun selnum = RunScript(Selection("selnum %0, \"Ａ\", \"\", \"Ｃ\""), "move 20 35\nclick\n");
    EXPECT_EQ(selnum.Num(0), 2);
    // selgosub comes back after itself; options may go on over lines.
    GameRun gosub = RunScript(Selection("selgosub \"Ａ\", *a,\n \"Ｂ\", *b\nmov %1, 9\nend\n"
                                        "*a\nmov %0, 1\nreturn\n*b\nmov %0, 2\nreturn"),
                              "move 20 35\nclick\n");
    EXPECT_EQ(gosub.ErrorMessage(), "");
    EXPECT_EQ(gosub.Num(0), 2);
    EXPECT_EQ(gosub.Num(1), 9);
}

TEST(Select, Messages) {
    std::string fifty;
    for (int i = 0; i < 51; ++i)
        fifty += std::string(i ? ", " : "") + "\"Ａ\", *a";
    std::string twenty;
    for (int i = 0; i < 21; ++i)
        twenty += std::string(i ? ", " : "") + "\"Ａ\", *a";
    struct Case {
        std::string start;
        const char* message;
    };
    const Case cases[] = {
        {"mov %1, 0\ngosub *deep\nend\n*deep\ninc %1\nif %1 < 1000 gosub *deep\n"
         "selgosub \"Ａ\", *a\n*a\nreturn",
         "gosub文のせいでスタックが溢れました。"},
        {"selnum $1, \"Ａ\"", "selnumの第一引数は数値変数です。"},
        {"getcselnum $1", "getcselnumの第一引数は数字変数です。"},
        {"getcselstr %1, 0", "getcselstrの第一引数は文字変数です。"},
        {"select " + fifty + "\n*a", "選択肢は50個までです。"},
        {"csel " + twenty + "\n*a", "cselの選択肢は20個までです。"},
    };
    for (const Case& c : cases) {
        GameRun run = RunScript(Selection(c.start));
        EXPECT_EQ(run.ErrorMessage(), c.message) << c.start;
    }
    GameRun colour = RunScript(Selection("", "selectcolor \"FFFFFF\", #000000"));
    EXPECT_EQ(colour.ErrorMessage(), "selectcolorのパラメータが違います。");
    // Settings made only in *define.
    for (const char* line :
         {"selectcolor #FF0000, #00FF00", "selectvoice \"\", \"\", \"\"", "btnnowindowerase"}) {
        GameRun late = RunScript(Selection(line));
        const std::string word = std::string(line).substr(0, std::string(line).find(' '));
        EXPECT_EQ(late.ErrorMessage(), "不正な命令\"" + word + "\"です。") << line;
    }
}

TEST(Csel, TheScriptsOwnSelectionScreen) {
    GameRun run = RunScript(Selection("csel \"いち\", *one, \"にに\", *two\nend\n"
                                      "*customsel\ngetcselnum %0\ngetcselstr $0, 1\n"
                                      "cselbtn 0, 0, 40, 100\ncselbtn 1, 1, 40, 140\n"
                                      "selectbtnwait %1\ncselgoto %1\n"
                                      "*one\nmov %2, 1\nend\n*two\nmov %2, 2\nend",
                                      "selectcolor #FF0000, #00FF00"),
                            "move 45 145\nwait 10\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(0), 2);
    EXPECT_EQ(run.Str(0), "にに");
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_EQ(run.Num(2), 2);
}

}  // namespace
}  // namespace tolv::test
