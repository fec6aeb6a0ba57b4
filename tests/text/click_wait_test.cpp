// Click waits, traps and the wait commands on the headless engine: the wait
// cursor and what lies under it, skip, autoclick and auto mode, the traps,
// and the commands' results and messages.
#include <gtest/gtest.h>

#include <map>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "core/Surface.h"

namespace tolv::test {
namespace {

constexpr uint32_t kStart = 505;  // start-up shows the window 500 ms, restarts 5 ms before *start
const char* kWindow = "setwindow 8, 8, 10, 4, 20, 20, 0, 4, 0, 0, 0, #404040, 0, 0, 639, 479";

// A wait cursor of three 10 x 8 cells, red 60, 120 and 180; the top-left
// pixel of the picture (black) is the leftup transparent colour.
void WriteCursor(TestGame& game, const std::string& name) {
    Surface s;
    s.Create(30, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 30; ++x)
            s.Row(y)[x * 3 + 2] = static_cast<uint8_t>(x == 0 && y == 0 ? 0 : 60 * (x / 10 + 1));
    s.WriteBmp(game.Folder() / name);
}

int Red(const Surface& s, int x, int y) {
    return s.Row(y)[x * 3 + 2];
}

TEST(ClickWait, TheCursorAnimatesAndTheScreenUnderItComesBack) {
    TestGame game;
    WriteCursor(game, "cursor0.bmp");
    game.File("0.txt", Game("", std::string(kWindow) + "\nあ@"));
    // The red under the cursor's spot (the next character's cell at 28, 8),
    // each time the picture changes.
    std::map<uint32_t, int> seen;
    HeadlessPlatform* platform = nullptr;
    game.Before([&](Engine& e) {
        platform = dynamic_cast<HeadlessPlatform*>(&e.platform.window);
        platform->onPresent = [&](const Surface& frame) {
            if (frame.width > 32) seen[platform->Now()] = Red(frame, 32, 12);
        };
    });
    GameRun run = game.Run("at 1200\nclick\n");
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // ":l/3,160,2": a new cell each 160 ms after the cursor was loaded at the
    // restart, back and forth: 1, 2, 1, 0; the first cell shows only then.
    std::vector<int> cells;
    for (const auto& [at, red] : seen)
        if (at > kStart && at < 1200 && red != 0x40) cells.push_back(red / 60 - 1);
    const std::vector<int> want = {1, 2, 1, 0};
    EXPECT_EQ(cells, want);
    // After the click the screen is as it was under the cursor.
    EXPECT_EQ(Red(run.platform->LastFrame(), 32, 12), Red(run.engine->screen.display, 32, 12));
    EXPECT_NE(Red(run.engine->screen.display, 32, 12), 120);
}

TEST(ClickWait, SkipAutoclickAndAutoMode) {
    // The skip key: no wait, no voice.
    auto voicedGame = [](const std::string& start, const std::string& events) {
        TestGame game;
        game.Sound("c.wav", 20).Sound("p.wav", 20);
        game.File("0.txt", Game("clickvoice \"c.wav\", \"p.wav\"", start));
        return game.Run(events);
    };
    auto loaded = [](const GameRun& run) {
        std::vector<std::string> voices;
        for (const std::string& line : SoundLog(*run.engine))
            if (line.rfind("load ", 0) == 0) voices.push_back(line);
        return voices;
    };
    GameRun skipped = voicedGame("あ@い\\", "hold Ctrl\n");
    ASSERT_EQ(skipped.exit, ExitKind::End) << skipped.ErrorMessage();
    EXPECT_TRUE(loaded(skipped).empty());
    // A click wait plays its voice, a page wait the other, as interface
    // voices on channel 10.
    GameRun voiced = voicedGame("textspeed 0\nあ@い\\", "click\nclick\n");
    ASSERT_EQ(voiced.exit, ExitKind::End) << voiced.ErrorMessage();
    EXPECT_EQ(loaded(voiced), (std::vector<std::string>{"load 10 c.wav", "load 10 p.wav"}));

    // Autoclick ends each wait after its time, clicks and the skip key or not.
    GameRun autoclick = RunScript(
        Game("", "textspeed 0\nautoclick 300\nresettimer\nあ@\ngettimer %1"), "click\nhold Ctrl\n");
    ASSERT_EQ(autoclick.exit, ExitKind::End) << autoclick.ErrorMessage();
    EXPECT_GE(autoclick.Num(1), 300);
    EXPECT_LT(autoclick.Num(1), 320);

    // Auto mode at -30: 30 ms for each character of the statement.
    GameRun automode =
        RunScript(Game("", std::string(kWindow) + "\nautomode_time -30\nmenu_automode\nresettimer\n"
                                                  "一二三四五六七八九十@\ngettimer %1"));
    ASSERT_EQ(automode.exit, ExitKind::End) << automode.ErrorMessage();
    EXPECT_GE(automode.Num(1), 300);  // "一…十@" is 21 bytes: 10 characters
    EXPECT_LT(automode.Num(1), 320);

    // A click during auto mode ends auto mode (at its release), not the
    // wait: the wait is then the player's, and a run whose input is used up
    // there ends (it ran on to the time limit before).
    GameRun stopped = RunScript(
        Game("", std::string(kWindow) + "\nautomode_time 1000\nmenu_automode\nあ@\nmov %1, 1"),
        "wait 500\nclick\n");
    EXPECT_EQ(stopped.exit, ExitKind::InputExhausted);
    EXPECT_EQ(stopped.Num(1), 0);
}

TEST(Traps, FiringStoppingAndResuming) {
    struct Case {
        const char* script;
        const char* events;
        int want;  // %1 at the end
    };
    const std::string tail = "\nmov %1, 1\nend\n*hit\nmov %1, 2\nend\n*timer\nmov %1, 3\nend";
    const Case cases[] = {
        {"trap *hit\ndelay 1000", "click", 2},
        {"trap *hit\ndelay 1000", "rclick", 1},
        {"lr_trap *hit\ntrap2 *hit\ndelay 1000", "rclick", 2},  // trap2 keeps lr_trap's flag
        {"trap *hit\ntrap off\ndelay 1000", "click", 1},
        {"timertrap *timer, 300\ndelay 1000", "", 3},
        {"timertrap *timer, 300\ntrap *hit\ndelay 1000", "", 1},  // trap switches it off
        {"trap *hit\ntrap stop\ndelay 1000\nmov %1, 5\ntrap resume\nmov %1, 6", "click", 2},
        {"trap *hit\ntrap stop\ndelay 1000\ntrap resume", "", 1},
        {"timertrap *timer, 300\ntimertrap stop\nwait 500\nmov %2, 1\ntimertrap resume", "", 3},
    };
    for (const Case& c : cases) {
        GameRun run = RunScript(Game("", std::string(c.script) + tail), c.events);
        ASSERT_EQ(run.exit, ExitKind::End) << c.script << ": " << run.ErrorMessage();
        EXPECT_EQ(run.Num(1), c.want) << c.script;
    }
}

TEST(WaitCommands, ResultsInVariables) {
    GameRun run = RunScript(
        Game("", std::string(kWindow) +
                     "\nlrclick\nclickpos %2, %3\n"
                     "getcursorpos %5, %6\nあ/\ngetcursorpos %7, %8\ngetnextline %9, %10\n"
                     "isskip %11\nisfull %12\ncheckpage %13, 0\ncheckpage %14, 1\n"
                     "lr_trap_value %15\ndelay 2000\ngetmousepos %16, %17\nclickclear"),
        "rclick\nclick\nmove 100 50\nclick\n");
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.engine->defs.sharedReturn.value, 0);  // the right click
    EXPECT_EQ(run.engine->input.clickX, -1);            // clickclear
    EXPECT_EQ(run.Num(5), 8);
    EXPECT_EQ(run.Num(6), 8);
    EXPECT_EQ(run.Num(7), 28);  // one character on
    EXPECT_EQ(run.Num(8), 8);
    EXPECT_EQ(run.Num(9), 8);
    EXPECT_EQ(run.Num(10), 8 + 24);
    EXPECT_EQ(run.Num(11), 0);
    EXPECT_EQ(run.Num(12), 0);
    EXPECT_EQ(run.Num(13), 1);
    EXPECT_EQ(run.Num(14), 0);
    EXPECT_EQ(run.Num(15), 1);  // the left click that ended delay
    EXPECT_EQ(run.Num(16), 100);
    EXPECT_EQ(run.Num(17), 50);
    // getnextline stores through the variables' limits.
    GameRun limited =
        RunScript(Game("intlimit 10, 0, 20", std::string(kWindow) + "\ngetnextline %9, %10"));
    EXPECT_EQ(limited.Num(10), 20);
    // Vertical writing counts lines from the right.
    GameRun vertical =
        RunScript(Game("", std::string(kWindow) + "\ntateyoko 1\nあ/\ngetcursorpos %1, %2"));
    ASSERT_EQ(vertical.exit, ExitKind::End) << vertical.ErrorMessage();
    EXPECT_EQ(vertical.Num(1), 8 + 9 * 20);
    EXPECT_EQ(vertical.Num(2), 8 + 24);
}

TEST(WaitCommands, Errors) {
    struct Case {
        const char* start;
        const char* message;
    };
    const Case cases[] = {
        {"setcursor 2, \"c.bmp\", 0, 0", "カーソルは０（通常）と１（クリック消去用）です。"},
        {"trap maybe",
         "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
        {"timertrap later",
         "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
        {"lr_trap_value on", "getclick命令の引数は数字変数です"},
        {"mousecursor arrow", "mousecursorのパラメータは、offかファイル名です。"},
        {"mousecursor \"none.cur\"", "カーソルファイルが見つかりません。"},
        {"getcursorpos $1, %2", "getcurposの第１，２引数は数字変数です。"},
        {"gettimer $1", "gettimerの引数は数字変数です。"},
        {"clickpos %1, $2", "clickposの第ニ引数は数字変数です。"},
        {"setcursor 0, \"none.bmp\", 0, 0", "ファイルnone.bmpを開けません。"},
    };
    for (const Case& c : cases) {
        GameRun run = RunScript(Game("", c.start));
        EXPECT_EQ(run.exit, ExitKind::Error) << c.start;
        EXPECT_EQ(run.ErrorMessage(), c.message) << c.start;
    }
}

}  // namespace
}  // namespace tolv::test
