// The window procedure on the headless backend: input recording, menu
// commands and check groups, the script's menu commands, full screen, the
// dialogs and the close question.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "host/WindowProcedure.h"
#include "text/ShiftJis.h"

namespace tolv::test {
namespace {

// Runs a finished game, then feeds the rest of the events to the window procedure.
GameRun Feed(const std::string& events, const std::string& define = "",
             std::function<void(Engine&)> before = {}) {
    TestGame game;
    game.File("0.txt", Game(define, ""));
    if (before) game.Before(before);
    GameRun run = game.Run(events);
    for (int i = 0; i < 100; ++i) {
        if (!PumpMessage(*run.engine, false)) break;
    }
    return run;
}

TEST(WindowProcedure, ClicksInAutoModeOnlyEndAutoMode) {
    GameRun run = Feed("click\n");
    EXPECT_TRUE(run.engine->input.leftClicked);
    TestGame game;
    game.File("0.txt", Game("", ""));
    GameRun r = game.Run("move 5 6\nclick\n");
    Engine& e = *r.engine;
    e.input.autoMode = true;
    PumpMessage(e, false);  // move
    EXPECT_EQ(e.input.lastMessage, 0x200);
    EXPECT_EQ(e.input.lastValue, 5);
    EXPECT_EQ(e.input.mouseY, 6);
    PumpMessage(e, false);  // press
    PumpMessage(e, false);  // release: ends auto mode, nothing more
    EXPECT_FALSE(e.input.autoMode);
    EXPECT_FALSE(e.input.leftClicked);
    EXPECT_EQ(e.input.lastMessage, 0x202);
}

TEST(WindowProcedure, KeysWheelAndClickPositions) {
    GameRun run = Feed("key Space\nwheel -1\nrclick\n");
    const InputState& in = run.engine->input;
    EXPECT_TRUE(in.leftClicked);  // Space is a click
    EXPECT_TRUE(in.rightClicked);
    EXPECT_EQ(in.clickX, 0);
    GameRun wheel = Feed("wheel -2\n");
    EXPECT_EQ(wheel.engine->input.lastValue, -240);  // towards the player: negative
    EXPECT_EQ(wheel.engine->input.lastMessage, 0x20A);
}

TEST(WindowProcedure, TypingNSkipsUnlessReadSkipHoldsThePlayer) {
    GameRun skips = Feed("char n\n", "", [](Engine& e) { e.settings.readSkipMode = false; });
    EXPECT_TRUE(skips.engine->input.skipMode);
    GameRun held = Feed("char n\n", "", [](Engine& e) { e.readMarks.present = true; });
    EXPECT_FALSE(held.engine->input.skipMode);
    EXPECT_EQ(held.engine->input.lastValue, 'n');
}

TEST(WindowProcedure, MenuCommandsAndCheckGroups) {
    GameRun run = Feed("menu 40014\nmenu 40018\nmenu 40026\nmenu 40007\nmenu 40019\n", "automode");
    Engine& e = *run.engine;
    EXPECT_EQ(e.settings.textSpeedChoice, 0);
    EXPECT_FALSE(e.settings.soundOn);
    EXPECT_FALSE(e.settings.readSkipMode);
    EXPECT_TRUE(e.settings.pageMode);
    EXPECT_TRUE(e.input.autoMode);
    EXPECT_TRUE(e.menu.Find(40014)->checked);
    EXPECT_FALSE(e.menu.Find(40015)->checked);
    EXPECT_TRUE(e.menu.Find(40018)->checked);
    EXPECT_FALSE(e.menu.Find(40017)->checked);
    EXPECT_TRUE(e.menu.Find(40007)->checked);
    EXPECT_FALSE(e.menu.Find(40008)->checked);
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
    EXPECT_EQ(e.settings.textSpeed, 100);  // clamped to the slider's range
    EXPECT_EQ(e.settings.voiceVolume, 10);
    EXPECT_EQ(e.settings.bgmVolume, 30);
    EXPECT_TRUE(e.requests.menuReset);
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
    const MenuBar& bar = plain.engine->menu;
    EXPECT_EQ(bar.entries.size(), 9u);
    EXPECT_EQ(plain.engine->menu.Find(40019), nullptr);
    EXPECT_EQ(plain.engine->menu.Find(40024), nullptr);
    EXPECT_EQ(plain.platform->menuBar, &plain.engine->menu);
    GameRun extended = RunScript(Game("mode_ext", ""));
    EXPECT_EQ(extended.engine->menu.entries.size(), 10u);
    EXPECT_NE(extended.engine->menu.Find(40024), nullptr);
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
    const MenuBar& bar = run.engine->menu;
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
    EXPECT_EQ(killed.engine->menu.entries.size(), 8u);
}

TEST(CloseSequence, NoKeepsTheGameRunning) {
    GameRun stays = RunScript(Game("", "menu_end\nmov %1, 1"), "answer no\n");
    EXPECT_EQ(stays.exit, ExitKind::End);
    EXPECT_EQ(stays.Num(1), 1);
    EXPECT_TRUE(stays.engine->window.timerRunning);
    EXPECT_EQ(stays.platform->boxes[0].text, "終了しますか？");
    EXPECT_EQ(stays.platform->boxes[0].title, "終了確認");
    GameRun quits = RunScript(Game("", "menu_end\nmov %1, 1"), "answer yes\n");
    EXPECT_EQ(quits.exit, ExitKind::End);
    EXPECT_EQ(quits.Num(1), 0);
    EXPECT_TRUE(quits.engine->requests.quit);
    GameRun closed = RunScript(Game("", "quake 1, 300\nmov %1, 1"), "close\nanswer yes\n");
    EXPECT_EQ(closed.Num(1), 0);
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
