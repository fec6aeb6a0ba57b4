// The wait module on the headless engine: timed waits, where the player's
// scripted actions land, pinned actions, and a wait a request interrupts.
#include <gtest/gtest.h>

#include "TestGame.h"

namespace tolv::test {
namespace {

// Start-up shows the window 500 ms and restarts 5 ms before *start.
constexpr uint32_t kStart = 505;

TEST(TimedWait, WhatEndsEachKind) {
    struct Case {
        const char* command;
        const char* events;
        bool early;  // ended long before its time
    };
    const Case cases[] = {
        {"wait 1000", "", false},
        {"wait 1000", "click", false},  // a click does not shorten `wait`
        {"wait 1000", "key Return", true},
        // Enter held and let go, seen as the key's state across passes.
        {"wait 1000", "hold Return\nwait 50\nrelease Return", true},
        {"delay 1000", "hold Enter\nwait 50\nrelease Enter", true},
        {"wait 1000", "hold Return", false},  // held, never let go
        {"wait 1000", "hold Ctrl", false},
        {"delay 1000", "", false},
        {"delay 1000", "click", true},
        {"delay 1000", "key Return", true},
        {"delay 1000", "hold Ctrl", true},
        {"delay 1000", "char n", true},  // skip mode
        {"delay -5", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + c.events);
        GameRun run = RunScript(Game("", c.command), c.events);
        ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
        const uint32_t took = run.platform->Now() - kStart;
        if (c.early) {
            EXPECT_LT(took, 100u);
        } else {
            EXPECT_GE(took, 1000u);
            EXPECT_LT(took, 1010u);
        }
    }
}

TEST(ScriptedPlayer, AClickListedBeforeAnEffectReachesTheWaitAfterIt) {
    // The effect and the shake take no input: the click waits for `delay`.
    GameRun run =
        RunScript(Game("", "print 10, 500\nquakex 2, 200\ndelay 100000\nmov %1, 1"), "click\n");
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_LT(run.platform->Now(), kStart + 500 + 200 + 200);
    // `wait MS` counts from when a wait that takes input reaches it.
    GameRun later = RunScript(Game("", "print 10, 500\ndelay 100000"), "wait 300\nclick\n");
    EXPECT_GE(later.platform->Now(), kStart + 500 + 300);
    EXPECT_LT(later.platform->Now(), kStart + 500 + 300 + 100);
}

TEST(ScriptedPlayer, AtPinsAnActionToAMomentEvenMidEffect) {
    TestGame game;
    game.File("0.txt", Game("", "print 10, 500\ndelay 1000"));
    uint32_t seenAt = 0;
    game.Before([&](Engine& e) {
        auto& platform = static_cast<HeadlessPlatform&>(e.platform.window);
        platform.onPresent = [&e, &platform, &seenAt](const Surface&) {
            if (e.input.leftClicked && seenAt == 0) seenAt = platform.Now();
        };
    });
    GameRun run = game.Run("at 700\nclick\n");
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_GE(seenAt, 700u);
    EXPECT_LT(seenAt, kStart + 500);
    // The click was the effect's: the delay after it ran its whole time.
    EXPECT_GE(run.platform->Now(), kStart + 500 + 1000);
}

TEST(Wait, ARequestUnwindsTheCommandThatWaits) {
    // The menu's reset during `delay`: what follows the wait never runs, the
    // game starts again at *start (%200 is global and counts the starts).
    GameRun run =
        RunScript(Game("", "add %200, 1\ndelay 1000\nadd %201, 1"), "menu 40028\nanswer yes\n");
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(200), 2);
    EXPECT_EQ(run.Num(201), 1);
    // The same during an effect: it stops drawing at once.
    TestGame game;
    game.File("0.txt", Game("", "add %200, 1\nprint 10, 1000\nadd %201, 1"));
    int framesAfterReset = 0;
    game.Before([&](Engine& e) {
        static_cast<HeadlessPlatform&>(e.platform.window).onPresent =
            [&e, &framesAfterReset](const Surface&) {
                if (e.requests.menuReset) ++framesAfterReset;
            };
    });
    GameRun fx = game.Run("at 800\nmenu 40028\nanswer yes\n");
    ASSERT_EQ(fx.exit, ExitKind::End) << fx.ErrorMessage();
    EXPECT_EQ(fx.Num(200), 2);
    EXPECT_EQ(fx.Num(201), 1);
    EXPECT_EQ(framesAfterReset, 1);  // RestartGame's own repaint, no effect frame
}

}  // namespace
}  // namespace tolv::test
