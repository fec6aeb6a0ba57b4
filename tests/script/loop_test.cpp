// The execution loop: statements, dispatch, display statements.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "engine/script/ScriptLoop.h"

namespace tolv::test {
namespace {

TEST(DisplayStatement, NumericVariablesInFullWidthDigits) {
    GameRun run =
        RunScript(Game("", "mov %10, 1203: mov %11, -5\n%10\n%11\n%12\n!w%10 x\n値は$1。\n?5[1]"));
    ASSERT_EQ(run.exit, ExitKind::Error);  // ?5 was never declared
    EXPECT_EQ(run.ErrorMessage(), "配列の添字指定が間違っています。");
    ASSERT_EQ(run.Text().size(), 5u);
    EXPECT_EQ(run.Text()[0], "１２０３");
    EXPECT_EQ(run.Text()[1], "－５");
    EXPECT_EQ(run.Text()[2], "０");
    EXPECT_EQ(run.Text()[3], "!w%10 x");  // a wait's variable stays for the interpreter
    EXPECT_EQ(run.Text()[4], "値は。");
}

TEST(DisplayStatement, StringsArraysAndBraces) {
    GameRun run =
        RunScript(Game("dim ?1[2]", "mov $1, \"花\": mov ?1[2], 42\n$1と?1[2]\n{%1,7}%1"));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage() << run.ErrorTitle();
    ASSERT_EQ(run.Text().size(), 2u);
    EXPECT_EQ(run.Text()[0], "花と４２");
    // Braces reach the interpreter as written; it makes the assignment.
    EXPECT_EQ(run.Text()[1], "{%1,7}０");
    EXPECT_EQ(run.Num(1), 7);
}

TEST(DisplayStatement, TextGosubSplitsAtClickAndPageWaits) {
    TestGame game;
    game.File("0.txt", Game("textgosub *tg", "一行目@二行目\\\nあ{$1,@}い") + "*tg\nreturn\n");
    GameRun run = game.Run();
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage() << run.ErrorTitle();
    const std::vector<std::string> want = {"一行目@", "二行目\\", "あ{$1,@}い"};
    EXPECT_EQ(run.Text(), want);
    EXPECT_EQ(run.Str(1), "@");
}

TEST(DisplayStatement, LinepageAppendsWaits) {
    TestGame game;
    // The cursor's line 0 is not below 16 - 16.
    game.File("0.txt", Game("linepage: linepage2 16", "あ\nい"));
    GameRun run = game.Run("wait 1000\nclick\nwait 100\nclick\nwait 100\nclick\nwait 100\nclick\n");
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage() << run.ErrorTitle();
    const std::vector<std::string> want = {"あ\\\\", "い\\\\"};
    EXPECT_EQ(run.Text(), want);
}

TEST(DisplayStatement, NotAllowedInDefine) {
    GameRun run = RunScript("*define\nこんにちは\ngame\n");
    EXPECT_EQ(run.ErrorTitle(), "定義ブロックエラー");
    EXPECT_EQ(run.ErrorMessage(), "*defineブロックには、表示文はおけません。");
}

TEST(DisplayStatement, LabelLineFollowedByText) {
    GameRun run = RunScript(Game("", "*here こんにちは"));
    ASSERT_EQ(run.Text().size(), 1u);
    EXPECT_EQ(run.Text()[0], "こんにちは");
    EXPECT_TRUE(run.engine->global.labelLog.Holds("here"));
}

TEST(PretextRoutine, CalledBeforeLineStartTextOnly) {
    TestGame game;
    game.File("0.txt", Game("pretextgosub *pre", "mov %1, 0: 後\n前\n[名前]台詞") +
                           "*pre\ninc %1\nreturn\n");
    GameRun run = game.Run();
    // Text after ":" on a command's line does not call the routine; "前" and
    // the tag do. The routine returns without taking the tag, so the tag is
    // then stepped over rather than handed over again.
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage() << run.ErrorTitle();
    const std::vector<std::string> text = {"後", "前", "台詞"};
    EXPECT_EQ(run.Text(), text);
    const std::vector<std::string> tags = {"", Utf8ToSjis("名前")};
    ASSERT_EQ(run.engine->play.backlog.TagCount(), 2u);
    EXPECT_EQ(run.engine->play.backlog.Tag(2), tags[0]);
    EXPECT_EQ(run.engine->play.backlog.Tag(1), tags[1]);
    EXPECT_EQ(run.Num(1), 2);
}

TEST(Dispatch, UnderscoreForcesTheBuiltIn) {
    GameRun run = RunScript(Game("defsub mov", "mov %1, 5\n_mov %2, 6\nend\n*mov\ninc %3\nreturn"));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage() << run.ErrorTitle();
    EXPECT_EQ(run.Num(1), 0);  // the user's mov ran, then returned to the arguments
    EXPECT_EQ(run.Num(3), 1);
    EXPECT_EQ(run.Num(2), 6);
}

TEST(Dispatch, DefineOnlyCommandOutsideDefine) {
    GameRun run = RunScript(Game("", "dim ?1[3]"));
    EXPECT_EQ(run.ErrorTitle(), "構文エラー");
    EXPECT_EQ(run.ErrorMessage(), "不正な命令\"dim\"です。");
    GameRun forced = RunScript(Game("", "_nosuch 1"));
    EXPECT_EQ(forced.ErrorMessage(), "不正な命令\"nosuch\"です。");
}

TEST(Dispatch, VoiceShortcuts) {
    TestGame game;
    game.Sound("voice/001a.wav", 50).Sound("voice/abc.wav", 50).Sound("voice/9.wav", 50);
    game.Sound("voice/_x2.mp3", 50, 44100, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    game.File("0.txt", Game("", "v001a\ndvAbc\nmv_x2\nV9"));
    GameRun run = game.Run();
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage() << run.ErrorTitle();
    const std::vector<std::string> want = {"play -1 voice\\001a.wav once",
                                           "load 0 voice\\abc.wav",
                                           "play 0 once",
                                           "play 53 voice\\_x2.mp3 once",
                                           "stop -1",
                                           "play -1 voice\\9.wav once"};
    std::vector<std::string> got = SoundLog(*run.engine);
    std::erase_if(got, [](const std::string& line) { return line.rfind("stop 0", 0) == 0; });
    got.resize(std::min(got.size(), want.size()));
    EXPECT_EQ(got, want);
}

TEST(ScriptLoop, ReadMarksStopSkippingAtUnreadText) {
    // During the wait the player turns read-skip off, starts skipping and
    // turns read-skip on again; the unread statement after the wait stops it.
    const std::string events = "menu 40026\nchar n\nmenu 40025\n";
    TestGame game;
    game.File("0.txt", Game("", "wait 100\nmov %1, 1"));
    game.Before([](Engine& e) { e.global.readMarks.present = true; });  // nothing read before
    GameRun run = game.Run(events);
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_FALSE(run.engine->input.skipMode);
    // Without read marks nothing stops it.
    GameRun unmarked = RunScript(Game("", "wait 100\nmov %1, 1"), events);
    EXPECT_TRUE(unmarked.engine->input.skipMode);
}

TEST(FullWidthNumber, Extremes) {
    EXPECT_EQ(FullWidthNumber(-2147483647 - 1), Utf8ToSjis("－２１４７４８３６４８"));
    EXPECT_EQ(FullWidthNumber(0), Utf8ToSjis("０"));
}

}  // namespace
}  // namespace tolv::test
