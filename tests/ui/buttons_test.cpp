// The button wait on the headless engine: the hit test, the highlight,
// the codes for clicks, keys, the wheel and time-outs, and the table commands.
#include <gtest/gtest.h>

#include <functional>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};

// A 320 x 240 game with a blue button picture and two sprite pictures: a
// two-cell 40 x 20 one (red, then green) and a 40 x 20 one whose left half is
// the leftup transparent colour.
struct ButtonGame {
    TestGame game;
    GameRun run;
    ButtonGame() {
        WritePicture(game, "b.bmp", 200, 100, [](int, int) { return kBlue; });
        WritePicture(game, "two.bmp", 80, 20, [](int x, int) { return x < 40 ? kRed : kGreen; });
        WritePicture(game, "half.bmp", 40, 20, [](int x, int) { return x < 20 ? kBlack : kRed; });
    }
    GameRun& Play(const std::string& start, const std::string& events,
                  const std::string& define = "") {
        game.File("0.txt", ";mode320\n" + Game(define, start));
        run = game.Run(events);
        return run;
    }
    int Num(int n) const { return run.Num(n); }
};

// Two overlapping picture buttons and a text button over both.
const char* kOverlap =
    "setwindow 8, 8, 16, 4, 16, 16, 0, 4, 0, 0, 0, #404040, 0, 0, 319, 239\n"
    "<5ああああ>\n"
    "btndef \"b.bmp\"\n"
    "btn 1, 0, 0, 100, 60, 0, 0\n"
    "btn 2, 50, 0, 100, 60, 0, 0\n";

TEST(ButtonWait, TheHitTestAndTheCodes) {
    struct Case {
        const char* name;
        std::string start;
        const char* events;
        int code;
    };
    const std::string two =
        "btndef \"b.bmp\"\nbtn 1, 10, 100, 40, 40, 0, 0\nbtn 6, 100, 100, 40, 40, 0, 0\n";
    const std::vector<Case> cases = {
        {"the later of two overlapping buttons", std::string(kOverlap) + "btnwait %0",
         "move 60 40\nclick\n", 2},
        {"the first where only it lies", std::string(kOverlap) + "btnwait %0",
         "move 20 40\nclick\n", 1},
        {"a text button beats both", std::string(kOverlap) + "textbtnwait %0",
         "move 30 16\nclick\n", 5},
        {"textclear keeps the page's text buttons",
         std::string(kOverlap) + "textclear\ntextbtnwait %0", "move 30 16\nclick\n", 5},
        {"a click over nothing", two + "btnwait %0", "move 300 10\nclick\n", 0},
        {"a right click", two + "btnwait %0", "move 20 110\nrclick\n", -1},
        {"maskbtn makes 1 inert", two + "maskbtn 5\nbtnwait %0", "move 20 110\nclick\n", 0},
        {"maskbtn leaves 6", two + "maskbtn 5\nbtnwait %0", "move 110 110\nclick\n", 6},
        {"the wheel away", two + "btnwait %0", "wheel 1\n", -2},
        {"the wheel towards", two + "btnwait %0", "wheel -1\n", -3},
        {"above the button area", two + "btnarea 100\nbtnwait %0", "move 20 50\n", -4},
        {"below a negative area", two + "btnarea -100\nbtnwait %0", "move 20 150\n", -4},
        {"inside the area", two + "btnarea 100\nbtnwait %0", "move 20 110\nclick\n", 1},
        {"a mouse-over report", two + "getmouseover 1, 9\nbtnwait %0", "move 110 110\n", 6},
        {"btndown reports the press", two + "btndown 1\nbtnwait %0",
         "move 20 110\nhold LeftButton\nwait 50\n", 1},
        {"Down moves to the first button", two + "btnwait %0",
         "hold Down\nwait 40\nrelease Down\nclick\n", 1},
        {"Up moves to the last button", two + "btnwait %0", "hold Up\nwait 40\nrelease Up\nclick\n",
         6},
        {"Down twice, 125 ms apart", two + "btnwait %0",
         "hold Down\nwait 200\nrelease Down\nclick\n", 6},
    };
    for (const Case& c : cases) {
        ButtonGame g;
        GameRun& run = g.Play(c.start, c.events, "usewheel");
        EXPECT_EQ(run.ErrorMessage(), "") << c.name;
        EXPECT_EQ(run.Num(0), c.code) << c.name;
    }
}

TEST(ButtonWait, ReportedKeys) {
    struct Case {
        const char* key;
        const char* enabling;  // a command, or "useescspc" in *define
        int code;
    };
    const Case cases[] = {
        {"PageUp", "getpageup", -12}, {"PageUp", "getpage", -12},   {"PageDown", "getpage", -13},
        {"Insert", "getinsert", -50}, {"Z", "getzxc", -51},         {"X", "getzxc", -52},
        {"C", "getzxc", -53},         {"Return", "getenter", -19},  {"Tab", "gettab", -20},
        {"F1", "getfunction", -21},   {"F12", "getfunction", -32},  {"Up", "getcursor", -40},
        {"Right", "getcursor", -41},  {"Down", "getcursor", -42},   {"Left", "getcursor", -43},
        {"Space", "useescspc", -11},  {"Escape", "useescspc", -10},
    };
    for (const Case& c : cases) {
        const bool define = std::string(c.enabling) == "useescspc";
        ButtonGame g;
        g.Play(std::string(define ? "" : c.enabling) + "\nbtn 1, 10, 10, 20, 20, 0, 0\nbtnwait %0",
               std::string("key ") + c.key + "\n", define ? c.enabling : "");
        EXPECT_EQ(g.Num(0), c.code) << c.key << " with " << c.enabling;
    }
    // Without its command a key is not reported: the wait goes on to the click.
    ButtonGame g;
    g.Play("btn 1, 10, 10, 20, 20, 0, 0\nbtnwait %0",
           "key PageDown\nkey F1\nkey Space\nmove 300 200\nclick\n");
    EXPECT_EQ(g.Num(0), 0);
    // spclclk keeps Space out of the reports; Space is then a click.
    ButtonGame s;
    s.Play("spclclk\nbtn 1, 10, 10, 20, 20, 0, 0\nbtnwait %0", "move 15 15\nkey Space\n",
           "useescspc");
    EXPECT_EQ(s.Num(0), 1);
}

TEST(ButtonWait, TheTableAfterTheWait) {
    ButtonGame g;
    // A button number empties the table under btnwait; btnwait2 keeps it;
    // a right click and a time-out keep it under both.
    g.Play(
        "btndef \"b.bmp\"\nbtn 1, 10, 10, 20, 20, 0, 0\n"
        "btnwait %0\nbtnwait %1\n"
        "btn 2, 10, 10, 20, 20, 0, 0\nbtnwait2 %2\nbtnwait2 %3\nbtnwait %4\n"
        "btntime 100\nbtnwait %5\nbtntime -1\nbtnwait %6",
        "move 15 15\nclick\nclick\nclick\nclick\nrclick\nwait 200\nclick\n");
    EXPECT_EQ(g.Num(0), 1);
    EXPECT_EQ(g.Num(1), 0);  // the table was emptied
    EXPECT_EQ(g.Num(2), 2);
    EXPECT_EQ(g.Num(3), 2);
    EXPECT_EQ(g.Num(4), -1);
    EXPECT_EQ(g.Num(5), -2);
    EXPECT_EQ(g.Num(6), 2);
}

TEST(ButtonWait, TimeOuts) {
    for (const bool wheel : {true, false}) {
        ButtonGame g;
        g.Play(
            "btn 1, 10, 10, 20, 20, 0, 0\nresettimer\nbtntime 3000\nbtnwait %0\n"
            "gettimer %1\ngetbtntimer %2",
            "", wheel ? "usewheel" : "");
        EXPECT_EQ(g.Num(0), wheel ? -5 : -2);
        EXPECT_GE(g.Num(1), 3000);
        EXPECT_LT(g.Num(1), 3100);
        EXPECT_EQ(g.Num(2), 3000);
    }
    // btntime2 waits for the voice to end; btntime does not.
    for (const bool voice : {true, false}) {
        ButtonGame g;
        g.game.Sound("v.wav", 600);
        g.Play(std::string("dwave 0, \"v.wav\"\nbtn 1, 10, 10, 20, 20, 0, 0\nresettimer\n") +
                   (voice ? "btntime2 100" : "btntime 100") + "\nbtnwait %0\ngettimer %1",
               "");
        EXPECT_EQ(g.Num(0), -2);
        if (voice) {
            EXPECT_GE(g.Num(1), 590);
        } else {
            EXPECT_LT(g.Num(1), 200);
        }
    }
}

TEST(ButtonWait, HighlightsOnTheScreen) {
    ButtonGame g;
    // A picture button shows its place in the button picture while lit and
    // the screen again when the pointer leaves; a sprite button shows cell 1
    // while lit and is back in cell 0 after the wait.
    std::vector<Rgb> seen;
    g.game.Before([&](Engine& e) {
        auto* p = dynamic_cast<HeadlessPlatform*>(&e.platform.window);
        p->onPresent = [&seen](const Surface& frame) {
            if (frame.width == 320) seen.push_back(At(frame, 15, 15));
        };
    });
    GameRun& run = g.Play(
        "btndef \"b.bmp\"\nbtn 1, 10, 10, 20, 20, 0, 0\n"
        "lsp 3, \":c/2,0,3;two.bmp\", 100, 100\nspbtn 3, 2\nbtnwait2 %0\n"
        "mov %1, 0",
        "move 15 15\nwait 10\nmove 300 10\nwait 10\nmove 110 110\nwait 10\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(0), 2);
    EXPECT_NE(std::find(seen.begin(), seen.end(), kBlue), seen.end());
    EXPECT_EQ(seen.back(), kBlack);
    EXPECT_EQ(At(run.platform->LastFrame(), 110, 110), kGreen);  // lit when clicked
    EXPECT_EQ(run.engine->play.scene.sprites[3].picture.currentCell, 0);
}

TEST(ButtonWait, TransbtnAndExtendedButtons) {
    // Under transbtn the transparent half of a sprite does not react.
    for (const auto& [x, code] : {std::pair{105, 0}, std::pair{125, 4}}) {
        ButtonGame g;
        g.Play("lsp 1, \"half.bmp\", 100, 100\nspbtn 1, 4\ntransbtn\nbtnwait %0",
               "move " + std::to_string(x) + " 110\nclick\n");
        EXPECT_EQ(g.Num(0), code) << x;
    }
    // An extended button runs its string while lit and the default one otherwise.
    ButtonGame g;
    GameRun& run = g.Play(
        "lsp 1, \":c/2,0,3;two.bmp\", 100, 100\nlsp 2, \":c/2,0,3;two.bmp\", 200, 100\n"
        "lsp 3, \"half.bmp\", 200, 200\n"
        "exbtn_d \"P2,0P3\"\nexbtn 1, 7, \"P2,1 C3\"\nbtnwait2 %0",
        "move 110 110\nwait 10\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(0), 7);
    const auto& sprites = run.engine->play.scene.sprites;
    EXPECT_EQ(sprites[2].picture.currentCell, 1);
    EXPECT_FALSE(sprites[3].visible);
    EXPECT_EQ(At(run.platform->LastFrame(), 210, 110), kGreen);
}

TEST(ButtonCommands, TableLimitsAndMessages) {
    struct Case {
        std::string start;
        const char* message;
    };
    const Case cases[] = {
        {"for %1 = 1 to 600\nbtn %1, 0, 0, 1, 1, 0, 0\nnext",
         "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？"},
        {"btnwait $1", "btnwaitの第一引数は数字変数です。"},
        {"textbtnwait $1", "textbtnwaitの第一引数は数字変数です。"},
        {"selectbtnwait $1", "textbtnwaitの第一引数は数字変数です。"},
        {"tbtnwait $1", "tbtnwaitの第一引数は数字変数です。"},
        {"getbtntimer $1", "getbtntimerの第一引数は数字変数です。"},
        {"isdown $1", "isdownの引数は数字変数です。"},
        {"getret 5", "getretの第一引数は数字／文字変数／配列です。"},
        {"spstr \"S1(a.wav)\"", "拡張ボタン指定が間違っています：S1(a.wav)"},
        {"spstr \"P12345678901234567890\"", "数字が長すぎます。:12345678901234567890"},
    };
    for (const Case& c : cases) {
        ButtonGame g;
        g.Play(c.start, "");
        EXPECT_EQ(g.run.ErrorMessage(), c.message) << c.start;
    }
    // 511 buttons fit; btncancel beyond the count empties the table; delbtn
    // takes a button off the screen.
    ButtonGame g;
    g.Play(
        "for %1 = 1 to 511\nbtn %1, 0, 0, 10, 10, 0, 0\nnext\nbtncancel 1000\n"
        "btn 1, 10, 10, 20, 20, 0, 0\nbtn 2, 10, 10, 20, 20, 0, 0\nbtn 2, 50, 10, 20, 20, 0, 0\n"
        "delbtn 2\nbtnwait2 %0\nbtnwait2 %2",
        "move 15 15\nclick\nmove 55 15\nclick\n");
    EXPECT_EQ(g.run.ErrorMessage(), "");
    EXPECT_EQ(g.Num(0), 1);
    EXPECT_EQ(g.Num(2), 0);
}

TEST(ButtonCommands, IsdownTbtnwaitAndGetret) {
    ButtonGame g;
    GameRun& run = g.Play(
        "spstr \"P9999999999999999999,1M9999999999999999999,1,1\"\n"
        "isdown %0\nwait 10\nisdown %1\n"
        "lrclick\ngetret %2\ngetret ?5[1]\n"
        "mov %3, 7\ntbtnwait %3",
        "hold LeftButton\nwait 20\nrelease LeftButton\nrclick\n", "dim ?5[3]");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(0), 0);
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_EQ(run.Num(2), 0);  // a right click ends lrclick with 0
    EXPECT_EQ(run.Num(3), 0);
}

}  // namespace
}  // namespace tolv::test
