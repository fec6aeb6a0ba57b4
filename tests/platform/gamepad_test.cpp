// A game controller as the player's mouse and keys, played on the headless
// engine through the events file's `pad` lines, and the left stick's
// pointer speed.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "platform/GamePad.h"

namespace tolv::test {
namespace {

TEST(GamePad, EachButtonReachesTheButtonWaitAsItsMouseOrKey) {
    struct Case {
        const char* events;
        int result;  // what btnwait reports
    };
    const Case cases[] = {
        {"pad a\n", 0},       // the left click, on no button
        {"pad b\n", -1},      // the right click
        {"pad start\n", -1},  // the menu, as the right click
        {"pad lb\n", -2},     // the wheel turned away: the backlog
        {"pad up\n", -40},   {"pad right\n", -41}, {"pad down\n", -42}, {"pad left\n", -43},
    };
    for (const Case& c : cases) {
        GameRun run = RunScript(Game("usewheel", "getcursor\nbtnwait %0\nend"), c.events);
        EXPECT_EQ(run.ErrorMessage(), "") << c.events;
        EXPECT_EQ(run.exit, ExitKind::End) << c.events;
        EXPECT_EQ(run.Num(0), c.result) << c.events;
    }
}

TEST(GamePad, TheStickPointsTheDirectionPadMovesAndAChooses) {
    // Three choices on lines 20 pixels apart from (8, 8) of a 320 x 240 game.
    const std::string script =
        ";mode320\n" +
        Game("",
             "setwindow 8, 8, 16, 6, 16, 16, 0, 4, 0, 0, 0, #404040, 0, 0, 319, 239\n"
             "select \"あああ\", *a, \"いいい\", *b, \"ううう\", *c\n"
             "*a\nmov %0, 1\nend\n*b\nmov %0, 2\nend\n*c\nmov %0, 3\nend");
    struct Case {
        const char* events;
        int chosen;
    };
    const Case cases[] = {
        // The stick brings the pointer in at the corner and onto the first choice.
        {"pad stick 20 15\npad a\n", 1},
        {"pad stick 20 15\npad stick 0 20\npad a\n", 2},
        // The direction pad moves the pointer one choice a press, and wraps.
        {"pad stick 20 15\npad down\npad a\n", 2},
        {"pad stick 20 15\npad up\npad a\n", 3},
        // The stick stops at the picture's edge.
        {"pad stick -500 -500\npad stick 20 55\npad a\n", 3},
    };
    for (const Case& c : cases) {
        GameRun run = RunScript(script, c.events);
        EXPECT_EQ(run.ErrorMessage(), "") << c.events;
        EXPECT_EQ(run.Num(0), c.chosen) << c.events;
    }
}

TEST(GamePad, TheRightShoulderHeldSkipsTextAndLetGoStops) {
    const std::string script = Game("", "あ@い@う@\nmov %0, 1\nえ@\nmov %0, 2");
    // Held, every click wait passes; let go, the next one waits for a click.
    GameRun held = RunScript(script, "pad rb hold\n");
    EXPECT_EQ(held.exit, ExitKind::End);
    EXPECT_EQ(held.Num(0), 2);
    GameRun tapped = RunScript(script, "pad rb\n");
    EXPECT_EQ(tapped.exit, ExitKind::InputExhausted);
    EXPECT_EQ(tapped.Num(0), 0);
}

TEST(GamePad, BadPadLines) {
    std::string why;
    for (const char* bad : {"pad", "pad x", "pad a twice", "pad a hold now", "pad stick 1",
                            "pad stick 1 y", "pad stick 1 2 3"}) {
        EXPECT_FALSE(ParseEvents(bad, why)) << bad;
        EXPECT_EQ(why.rfind("line 1: ", 0), 0u) << why;
    }
}

TEST(StickPointer, RestsInTheDeadZoneAndSpeedsUpWithTheTilt) {
    StickPointer stick;
    EXPECT_EQ(stick.Step(0.2, -0.1, 1000), std::make_pair(0, 0));
    // Full tilt right for a second: the full speed.
    EXPECT_EQ(stick.Step(1.0, 0.0, 1000), std::make_pair(640, 0));
    // Half past the dead zone: a quarter of the speed, down.
    EXPECT_EQ(stick.Step(0.0, 0.625, 1000), std::make_pair(0, 160));
    // A slight tilt held for many short steps still moves, by its carried fractions.
    StickPointer slow;
    int moved = 0;
    for (int i = 0; i < 100; ++i)
        moved += slow.Step(-0.3, 0.0, 10).first;
    // (0.05 / 0.75)^2 * 640 px/s for 1 s, leftward.
    EXPECT_EQ(moved, -2);
}

}  // namespace
}  // namespace tolv::test
