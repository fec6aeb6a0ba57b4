// The right-click action and the system menu on the headless engine: each
// mode and systemcall word, the item list over the tinted screen, the slot
// list's texts, the yes/no question, and taking the window off.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TestGame.h"
#include "core/MulTable.h"
#include "core/ShiftJis.h"
#include "engine/ui/SystemMenu.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

// Five items, the longest 8 bytes: at 640 x 480 with pitch 26 x 28 they
// stand at x = 268, y = 184, 212, 240, 268 and 296.
const char* kMenu =
    "rmenu \"セーブ\", save, \"ロード\", load, \"リセット\", reset, \"終了\", end, "
    "\"窓を消す\", windowerase\n"
    "menuselectvoice \"open.wav\", \"cancel.wav\", \"change.wav\", \"decide.wav\", "
    "\"unavail.wav\", \"yes.wav\", \"no.wav\"\n";
constexpr int kItemX = 280;
int ItemY(int j) {
    return 184 + 28 * j + 5;
}

struct MenuGame {
    TestGame game;
    GameRun run;
    MenuGame() {
        for (const char* v : {"open.wav", "cancel.wav", "change.wav", "decide.wav", "unavail.wav",
                              "yes.wav", "no.wav"})
            game.Sound(v, 20);
    }
    GameRun& Play(const std::string& define, const std::string& start, const std::string& events) {
        game.File("0.txt", Game(define, "textspeed 0\n" + start));
        run = game.Run(events);
        return run;
    }
    // How often a voice was played.
    int Played(const std::string& voice) const {
        int n = 0;
        for (const std::string& line : SoundLog(*run.engine))
            if (line == "load 10 " + voice) ++n;
        return n;
    }
};

TEST(RightClick, WhatEachModeOpens) {
    struct Case {
        const char* name;
        std::string define;
        std::string start;
        const char* events;
        const char* voice;  // what shows that it opened
        int times;
    };
    const std::string voices =
        std::string(kMenu).substr(std::string(kMenu).find("menuselectvoice"));
    const std::string roff = voices + "roff";
    const std::string rgosub = voices + "rgosub *routine";
    const std::string rlookback = voices + "rlookback";
    const Case cases[] = {
        {"rmenu: a right click opens the items", kMenu, "あ@", "rclick\nrclick\nclick\n",
         "open.wav", 1},
        {"roff ignores right clicks", roff, "あ@", "rclick\nclick\n", "open.wav", 0},
        {"roff: systemcall save opens the slots", roff, "systemcall save", "rclick\n", "cancel.wav",
         1},
        {"rgosub: systemcall save does nothing", rgosub, "systemcall save\nmov %2, 1", "",
         "cancel.wav", 0},
        {"rlookback: systemcall save opens the viewer", rlookback, "systemcall save", "",
         "unavail.wav", 1},
        {"rmode 0 ignores right clicks", kMenu, "rmode 0\nあ@", "rclick\nclick\n", "open.wav", 0},
    };
    for (const Case& c : cases) {
        MenuGame g;
        GameRun& run = g.Play(c.define, c.start + "\nend\n*routine\nmov %1, 1\nreturn", c.events);
        EXPECT_EQ(run.ErrorMessage(), "") << c.name;
        EXPECT_EQ(run.exit, ExitKind::End) << c.name;
        EXPECT_EQ(g.Played(c.voice), c.times) << c.name;
    }
}

TEST(RightClick, TheRgosubRoutineRunsAndTheWaitComesBack) {
    MenuGame g;
    GameRun& run =
        g.Play("rgosub *routine", "あ@い\nend\n*routine\ninc %1\nreturn", "rclick\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.exit, ExitKind::End);
    EXPECT_EQ(run.Num(1), 1);
    // A full stack at the right click.
    MenuGame full;
    full.Play("rgosub *routine",
              "mov %1, 0\ngosub *deep\nend\n*deep\ninc %1\nif %1 < 1000 gosub *deep\nあ@\nreturn\n"
              "*routine\nreturn",
              "rclick\n");
    EXPECT_EQ(full.run.ErrorTitle(), "スタックエラー");
    EXPECT_EQ(full.run.ErrorMessage(), "rgosub処理のせいでスタックが溢れました。");
}

TEST(RightClick, TheWindowLeavesUntilAClick) {
    // Start mode: the window goes off through the window effect and comes back.
    MenuGame g;
    std::vector<Rgb> seen;
    g.game.Before([&](Engine& e) {
        auto* p = dynamic_cast<HeadlessPlatform*>(&e.platform.window);
        p->onPresent = [&seen](const Surface& frame) { seen.push_back(At(frame, 300, 300)); };
    });
    GameRun& run = g.Play("", "bg white, 1\nあ@\nmov %1, 1",
                          "wait 50\nrclick\nwait 50\nclick\nwait 50\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 1);
    // Grey under the default window, white while it is off, grey again.
    const Rgb grey{0x99, 0x99, 0x99}, white{255, 255, 255};
    const auto shown = std::find(seen.begin(), seen.end(), grey);
    const auto off = std::find(shown, seen.end(), white);
    ASSERT_NE(off, seen.end());
    EXPECT_NE(std::find(off, seen.end(), grey), seen.end());
}

TEST(SystemMenu, ItemsOverTheTintedScreen) {
    MenuGame g;
    // The list stays up when the input runs out: the last frame shows it.
    GameRun& run = g.Play(std::string(kMenu), "bg #4080c0, 1\nあ@", "rclick\nwait 50\n");
    ASSERT_EQ(run.exit, ExitKind::InputExhausted);
    const Surface& menu = run.platform->LastFrame();
    ASSERT_EQ(menu.width, 640);
    const Rgb tinted{MulTable(0x40, 0x99), MulTable(0x80, 0x99), MulTable(0xc0, 0x99)};
    EXPECT_EQ(At(menu, 10, 10), tinted);
    // Text only in the items' rows, from x = 268.
    auto textIn = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(menu, x, y) != tinted) return true;
        return false;
    };
    EXPECT_TRUE(textIn(268, 372, 184, 212));
    EXPECT_TRUE(textIn(268, 372, 296, 324));
    EXPECT_FALSE(textIn(200, 268, 150, 340));
    EXPECT_FALSE(textIn(268, 372, 150, 184));
    EXPECT_FALSE(textIn(268, 372, 324, 360));
    EXPECT_EQ(g.Played("open.wav"), 1);
}

TEST(SystemMenu, SavingAndLoadingThroughTheSlotList) {
    MenuGame g;
    // Slot 3 of 12: save there from the menu; then loading slot 5 (empty) is refused.
    GameRun& run =
        g.Play(std::string(kMenu) + "savenumber 12",
               "mov %1, 7\nあ@\nmov %1, 8\nsystemcall load\nmov %2, 1",
               "rclick\nmove " + std::to_string(kItemX) + " " + std::to_string(ItemY(0)) +
                   "\nclick\nmove 100 160\nclick\nmove 220 272\nclick\nclick\n"
                   "move 100 216\nclick\nrclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_TRUE(std::filesystem::exists(g.game.Folder() / "save3.dat"));
    EXPECT_EQ(g.Played("unavail.wav"), 1);
    EXPECT_EQ(g.Played("yes.wav"), 1);
    EXPECT_EQ(run.Num(2), 1);
    Engine& e = *run.engine;
    bool exists = false;
    const std::string line = SjisToUtf8(SlotLine(e, 2, exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(line.substr(0, std::string("しおり　３　").size()), "しおり　３　");
    EXPECT_EQ(SjisToUtf8(SlotCaption(e, SlotLine(e, 2, exists))), "しおり　３");
    EXPECT_EQ(SjisToUtf8(SlotLine(e, 4, exists)), "しおり　５　－－－－－－－－－－－－");
    EXPECT_FALSE(exists);
    EXPECT_EQ(SjisToUtf8(SlotLine(e, 10, exists)), "しおり１１　－－－－－－－－－－－－");
    EXPECT_EQ(SjisToUtf8(SlotCaption(e, SlotLine(e, 10, exists))), "しおり１１");
}

TEST(SystemMenu, ThePageComesBackWithItsWindowAfterASave) {
    // The page as it stands before the menu, and after a save through the
    // slot list (or the list cancelled): the same picture, window and text.
    const std::string script = "bg white, 1\nあいう@";
    const std::string toSlots = "wait 50\nrclick\nmove " + std::to_string(kItemX) + " " +
                                std::to_string(ItemY(0)) + "\nclick\nmove 200 165\n";
    struct Case {
        const char* name;
        std::string events;
    };
    const Case cases[] = {
        {"saved", toSlots + "click\nmove 220 272\nclick\n"},
        {"slot list cancelled", toSlots + "rclick\n"},
    };
    MenuGame before;
    before.Play(kMenu, script, "wait 50\n");
    const Surface& page = before.run.platform->LastFrame();
    for (const Case& c : cases) {
        MenuGame g;
        GameRun& run = g.Play(kMenu, script, c.events);
        ASSERT_EQ(run.exit, ExitKind::InputExhausted) << c.name << run.ErrorMessage();
        EXPECT_TRUE(run.engine->play.textWindow.composed) << c.name;
        EXPECT_EQ(At(run.platform->LastFrame(), 300, 300), (Rgb{0x99, 0x99, 0x99})) << c.name;
        EXPECT_EQ(run.platform->LastFrame().pixels, page.pixels) << c.name;
    }
    MenuGame saved;
    saved.Play(kMenu, script, cases[0].events);
    EXPECT_TRUE(std::filesystem::exists(saved.game.Folder() / "save1.dat"));
}

TEST(SystemMenu, AResetOrALoadFromTheMenuEndsTheClickWait) {
    // Back to the title, or a load, takes over at once: with nothing more
    // for the player to do, the page is shown again from the start.
    auto item = [](int j) {
        return "rclick\nmove " + std::to_string(kItemX) + " " + std::to_string(ItemY(j)) +
               "\nclick\n";
    };
    const std::string yes = "move 220 272\nclick\n";
    const std::string slot1 = "move 200 165\nclick\n";
    struct Case {
        const char* name;
        std::string events;
    };
    const Case cases[] = {
        {"reset", item(2) + yes},
        {"load", item(0) + slot1 + yes + item(1) + slot1 + yes},
    };
    for (const Case& c : cases) {
        MenuGame g;
        GameRun& run = g.Play(kMenu, "あ@\nend", c.events);
        ASSERT_EQ(run.ErrorMessage(), "") << c.name;
        EXPECT_EQ(run.exit, ExitKind::InputExhausted) << c.name;
        EXPECT_EQ(run.Text(), (std::vector<std::string>{"あ@", "あ@"})) << c.name;
    }
}

TEST(SystemMenu, TheSlotDateIsFullWidth) {
    TestGame game;
    game.File("0.txt", Game("", ""));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    std::ofstream(game.Folder() / "save1.dat") << "x";
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    std::filesystem::last_write_time(game.Folder() / "save1.dat",
                                     std::filesystem::file_time_type::clock::now() +
                                         std::chrono::seconds(when - std::time(nullptr)));
    bool exists = false;
    EXPECT_EQ(SjisToUtf8(SlotLine(e, 0, exists)), "しおり１　　３月　４日　９時０５分");
}

TEST(SystemMenu, TheQuestions) {
    struct Case {
        const char* name;
        std::string start;
        std::string events;
        ExitKind exit;
        int opens;  // the items and questions shown
    };
    const std::string item2 = "move " + std::to_string(kItemX) + " " + std::to_string(ItemY(2));
    const std::string item3 = "move " + std::to_string(kItemX) + " " + std::to_string(ItemY(3));
    const Case cases[] = {
        // "いいえ" at the reset question goes back to the items after a right click...
        {"reset, no, from a right click", "あ@\nend",
         "rclick\n" + item2 + "\nclick\nmove 380 272\nclick\nrclick\nclick\n", ExitKind::End, 3},
        // ... and back to the game after systemcall reset.
        {"reset, no, from systemcall", "systemcall reset\nmov %1, 1\nend", "move 380 272\nclick\n",
         ExitKind::End, 1},
        // "end" quits without the window's own question.
        {"end, yes", "あ@\nend", "rclick\n" + item3 + "\nclick\nmove 220 272\nclick\n",
         ExitKind::End, 2},
    };
    for (const Case& c : cases) {
        MenuGame g;
        GameRun& run = g.Play(kMenu, c.start, c.events);
        EXPECT_EQ(run.ErrorMessage(), "") << c.name;
        EXPECT_EQ(run.exit, c.exit) << c.name;
        EXPECT_EQ(g.Played("open.wav"), c.opens) << c.name;
        for (const ShownBox& box : run.platform->boxes)
            EXPECT_NE(box.text, "終了しますか？") << c.name;
    }
    // Reset, yes: back to the title (the script starts again).
    MenuGame g;
    GameRun& run = g.Play(kMenu, "inc %300\nあ@\nend",
                          "rclick\n" + item2 + "\nclick\nmove 220 272\nclick\nclick\n");
    EXPECT_EQ(run.Num(300), 2);
    // The menu bar's reset ends a menu at once.
    MenuGame m;
    GameRun& reset = m.Play(kMenu, "inc %300\nあ@\nend", "rclick\nmenu 40028\nanswer yes\nclick\n");
    EXPECT_EQ(reset.ErrorMessage(), "");
    EXPECT_EQ(reset.Num(300), 2);
}

TEST(SystemMenu, Messages) {
    struct Case {
        std::string define, start;
        const char* message;
    };
    const Case cases[] = {
        {"rmenu \"a\", nothing", "", "rmenu命令へのパラメータが間違っています。"},
        {"", "systemcall nothing", "systemcall命令へのパラメータが間違っています。"},
        {"menuselectcolor #ffffff, \"aaaaaa\", #555599", "",
         "menuselectcolorのパラメータが違います。"},
        {"savenumber 21", "", "savenumberは1～20です（21）。"},
    };
    for (const Case& c : cases) {
        GameRun run = RunScript(Game(c.define, c.start));
        EXPECT_EQ(run.ErrorMessage(), c.message) << c.define << c.start;
    }
}

}  // namespace
}  // namespace tolv::test
