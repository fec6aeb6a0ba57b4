// The window procedure on the headless backend: input recording, menu
// commands and check groups, the script's menu commands, full screen, the
// dialogs and the close question.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "engine/WindowProcedure.h"

namespace tolv::test {
namespace {

// Runs a game that waits three seconds at *start while the player does
// `events`; %200 (global) counts the starts.
GameRun Feed(const std::string& events, const std::string& define = "",
             std::function<void(Engine&)> before = {}) {
    TestGame game;
    game.File("0.txt", Game(define, "add %200, 1\nwait 3000"));
    if (before) game.Before(before);
    return game.Run(events);
}

TEST(WindowProcedure, ClicksInAutoModeOnlyEndAutoMode) {
    GameRun run = Feed("click\n");
    EXPECT_TRUE(run.engine->input.leftClicked);
    EXPECT_EQ(run.engine->input.lastMessage, 0x113);  // the timer ticked on after the click
    GameRun r = Feed("menu 40019\nmove 5 6\nclick\n");
    const InputState& in = r.engine->input;
    EXPECT_FALSE(in.autoMode);  // the release ended auto mode, and did nothing more
    EXPECT_FALSE(in.leftClicked);
    GameRun on = Feed("menu 40019\nmove 5 6\n");
    EXPECT_TRUE(on.engine->input.autoMode);
    EXPECT_EQ(on.engine->input.lastValue, 5);
    EXPECT_EQ(on.engine->input.mouseY, 6);
}

TEST(WindowProcedure, KeysWheelAndClickPositions) {
    GameRun run = Feed("key Space\nwheel -1\nrclick\n");
    const InputState& in = run.engine->input;
    EXPECT_TRUE(in.leftClicked);  // Space is a click
    EXPECT_TRUE(in.rightClicked);
    EXPECT_EQ(in.clickX, 0);
    GameRun wheel = Feed("wheel -2\n");
    EXPECT_EQ(wheel.engine->input.lastValue, -240);  // towards the player: negative
}

TEST(WindowProcedure, TypingNSkipsUnlessReadSkipHoldsThePlayer) {
    auto marks = [](Engine& e) { e.global.readMarks.present = true; };  // nothing read before
    GameRun held = Feed("char n\n", "", marks);
    EXPECT_FALSE(held.engine->input.skipMode);
    EXPECT_EQ(held.engine->input.lastValue, 'n');
    GameRun skips = Feed("menu 40026\nchar n\n", "", marks);  // read-skip mode off first
    EXPECT_TRUE(skips.engine->input.skipMode);
}

TEST(WindowProcedure, MenuCommandsAndCheckGroups) {
    GameRun run = Feed("menu 40014\nmenu 40018\nmenu 40026\nmenu 40007\nmenu 40019\n", "automode");
    Engine& e = *run.engine;
    EXPECT_EQ(e.settings.textSpeedChoice, 0);
    EXPECT_FALSE(e.settings.soundOn);
    EXPECT_FALSE(e.settings.readSkipMode);
    EXPECT_TRUE(e.settings.pageMode);
    EXPECT_TRUE(e.input.autoMode);
    EXPECT_TRUE(e.defs.menu.Find(40014)->checked);
    EXPECT_FALSE(e.defs.menu.Find(40015)->checked);
    EXPECT_TRUE(e.defs.menu.Find(40018)->checked);
    EXPECT_FALSE(e.defs.menu.Find(40017)->checked);
    EXPECT_TRUE(e.defs.menu.Find(40007)->checked);
    EXPECT_FALSE(e.defs.menu.Find(40008)->checked);
}

TEST(WindowProcedure, DialogsAndBoxes) {
    GameRun run = Feed(
        "menu 40005\nmenu 40030\nanswer 150\nmenu 40024\nanswer 10,20,30\n"
        "menu 40028\nanswer yes\nmenu 40020\nanswer cancel\n");
    Engine& e = *run.engine;
    ASSERT_GE(run.platform->boxes.size(), 2u);
    EXPECT_EQ(run.platform->boxes[0].title, "バージョン情報");
    EXPECT_EQ(run.platform->boxes[0].text,
              SjisToUtf8(e.versionLines[0]) + "\n" + SjisToUtf8(e.versionLines[1]));
    // Clamped to the slider's range; the window's own speed went back to its
    // default with the reset below, the speed table keeps it.
    EXPECT_EQ(e.defs.textSettings.defaultSpeed[0], 100);
    EXPECT_EQ(e.settings.voiceVolume, 10);
    EXPECT_EQ(e.settings.bgmVolume, 30);
    EXPECT_EQ(run.Num(200), 2);  // the reset was confirmed: the game started again
    EXPECT_EQ(run.platform->boxes[1].text, "リセットしますか？");
    const std::vector<std::string> dialogs = {"文字表示設定", "ボリュームの設定",
                                              "ＣＤドライブ選択"};
    EXPECT_EQ(run.platform->dialogs, dialogs);
    GameRun noMusic = Feed("menu 40024\nanswer 1,2,3\n", "delbgmvol");
    EXPECT_EQ(noMusic.engine->settings.bgmVolume, 0);  // the music bar is disabled
}

TEST(WindowProcedure, VersionLinesAndMinimise) {
    GameRun run =
        RunScript(Game("versionstr \"Demo 1.0\", \"by us\"", "minimizewindow\nmenu_full"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_TRUE(run.platform->minimized);
    GameRun box = Feed("menu 40005\n", "versionstr \"Demo 1.0\", \"by us\"");
    ASSERT_EQ(box.platform->boxes.size(), 1u);
    EXPECT_EQ(box.platform->boxes[0].text, "Demo 1.0\nby us");
}

TEST(WindowProcedure, FullScreenAndTheMenuBar) {
    GameRun run = Feed("key Alt\nmenu 40029\nmove 10 5\nmove 10 50\n");
    Engine& e = *run.engine;
    EXPECT_TRUE(e.window.fullScreen);
    EXPECT_TRUE(run.platform->fullScreen);
    EXPECT_TRUE(e.window.menuHidden);  // hidden again once the pointer left the top rows
    EXPECT_EQ(run.platform->menuBar, nullptr);
    GameRun top = Feed("menu 40029\nmove 10 5\n");
    EXPECT_FALSE(top.engine->window.menuHidden);
    EXPECT_NE(top.platform->menuBar, nullptr);
    GameRun deleted = Feed("menu 40029\nmove 10 5\n", "deletemenu");
    EXPECT_EQ(deleted.platform->menuBar, nullptr);
    GameRun back = Feed("menu 40029\nmenu 40029\n");
    EXPECT_FALSE(back.engine->window.fullScreen);
    EXPECT_FALSE(back.platform->fullScreen);
}

TEST(MenuBar, DefaultBarIsTrimmedAtGame) {
    GameRun plain = RunScript(Game("", ""));
    const MenuBar& bar = plain.engine->defs.menu;
    EXPECT_EQ(bar.entries.size(), 9u);
    EXPECT_EQ(plain.engine->defs.menu.Find(40019), nullptr);
    EXPECT_EQ(plain.engine->defs.menu.Find(40024), nullptr);
    EXPECT_EQ(plain.platform->menuBar, &plain.engine->defs.menu.entries);
    GameRun extended = RunScript(Game("mode_ext", ""));
    EXPECT_EQ(extended.engine->defs.menu.entries.size(), 10u);
    EXPECT_NE(extended.engine->defs.menu.Find(40024), nullptr);
}

TEST(MenuBar, InsertmenuBuildsFromTheLastEntry) {
    GameRun run = RunScript(Game(R"(resetmenu
insertmenu "A", CDON
insertmenu "B", cdoff
insertmenu "Sub", SUB
insertmenu "Inner", END, 1
insertmenu "Fonts", FONT)",
                                 ""));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    const MenuBar& bar = run.engine->defs.menu;
    ASSERT_EQ(bar.entries.size(), 4u);
    EXPECT_EQ(bar.entries[0].caption, "Fonts");
    EXPECT_EQ(bar.entries[0].popup.back().id, 40004);
    EXPECT_EQ(bar.entries[1].caption, "Sub");
    ASSERT_EQ(bar.entries[1].popup.size(), 1u);
    EXPECT_EQ(bar.entries[1].popup[0].id, 40001);
    EXPECT_EQ(bar.entries[2].caption, "B");
    EXPECT_EQ(bar.entries[3].caption, "A");
    // The check marks follow the settings: CD audio is on.
    EXPECT_TRUE(bar.entries[3].checked);
    EXPECT_FALSE(bar.entries[2].checked);

    struct Case {
        const char* define;
        const char* message;
    };
    const Case cases[] = {
        {"insertmenu \"A\", CDON", "resetmenuを使わないとメニューをカスタムできません。"},
        {"resetmenu\nresetmenu", "resetmenuは一度だけしか使えません。"},
        {"resetmenu\ninsertmenu \"A\", FLY", "メニューカスタマイズ指定が間違っています。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunScript(Game(c.define, "")).ErrorMessage(), c.message) << c.define;
    }
    GameRun killed = RunScript(Game("killmenu 0", ""));
    EXPECT_EQ(killed.engine->defs.menu.entries.size(), 8u);
}

TEST(CloseSequence, NoKeepsTheGameRunning) {
    // The timer stops while the question is open and starts again after No.
    GameRun stays = RunScript(Game("", "menu_end\nmov %1, 1\nmov %2, 0\nwait 300"), "answer no\n");
    EXPECT_EQ(stays.exit, ExitKind::End);
    EXPECT_EQ(stays.Num(1), 1);
    EXPECT_GE(stays.engine->window.ticks, 18);
    EXPECT_EQ(stays.platform->boxes[0].text, "終了しますか？");
    EXPECT_EQ(stays.platform->boxes[0].title, "終了確認");
    GameRun quits = RunScript(Game("", "menu_end\nmov %1, 1"), "answer yes\n");
    EXPECT_EQ(quits.exit, ExitKind::End);
    EXPECT_EQ(quits.Num(1), 0);
    EXPECT_TRUE(quits.engine->requests.quit);
    // A close during a shake is kept for the wait after it.
    GameRun closed =
        RunScript(Game("", "quake 1, 300\nmov %1, 1\nwait 100\nmov %2, 1"), "close\nanswer yes\n");
    EXPECT_EQ(closed.Num(1), 1);
    EXPECT_EQ(closed.Num(2), 0);
    EXPECT_FALSE(closed.engine->window.timerRunning);  // the timer ends with the run
}

TEST(WindowTimer, TicksEveryThirtyMilliseconds) {
    // menu_full pumps 100 times over about 300 ms; a tick is one message.
    GameRun run = RunScript(Game("", "menu_full"));
    EXPECT_TRUE(run.engine->window.fullScreen);
    EXPECT_GE(run.engine->window.ticks, 9);
    EXPECT_LE(run.engine->window.ticks, 11);
}

}  // namespace
}  // namespace tolv::test
