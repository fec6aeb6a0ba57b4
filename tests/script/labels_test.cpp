// Labels and the shared readers: words, labels, commas, colours.
#include <gtest/gtest.h>

#include "TestGame.h"

namespace tolv::test {
namespace {

// The goto spells the label in capitals and the definition uses mixed case, yet the jump lands. %1
// stays 0 because its mov is jumped over, and %2 is set because running goes on after the label
// line.
TEST(Labels, NamesIgnoreCase) {
    GameRun run = RunScript(Game("", "goto *LATER\nmov %1, 1\n*Later\nmov %2, 2"));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_EQ(run.Num(2), 2);
}

TEST(Labels, LabelFollowedByACommandOnItsLine) {
    GameRun run = RunScript(Game("", "goto *loop1\nmov %1, 5\n*loop1 mov %2, 6\nmov %3, 7"));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_EQ(run.Num(2), 6);
    EXPECT_EQ(run.Num(3), 7);
    // The table holds the offset of the first command after the label's name, not of the "*", so a
    // jump here resumes at "mov %2".
    EXPECT_EQ(run.engine->defs.labels.Find("loop1"),
              static_cast<int32_t>(run.engine->defs.script.buffer.find("mov %2")));
}

TEST(Labels, OnlyLabelsAtALineStartAreEntered) {
    // This label follows a colon on a command's line, so it never gets into the table and the goto
    // fails.
    GameRun run = RunScript(Game("", "goto *inline\nmov %1, 1: *inline"));
    EXPECT_EQ(run.ErrorMessage(), "ラベル*inlineは存在しません");
    EXPECT_EQ(run.ErrorTitle(), "ラベルエラー");
}

TEST(Labels, DuplicateLabelStopsAtLoad) {
    // Game already supplies *start, so the appended line defines it a second time. The leading
    // blanks do not keep it from counting as a line start, and the message gives the name in lower
    // case.
    GameRun run = RunScript(Game("", "") + "  *START\n");
    EXPECT_EQ(run.ErrorMessage(), "ラベル*startの多重定義です。");
    EXPECT_EQ(run.ErrorTitle(), "エラー");
    EXPECT_TRUE(run.Text().empty());
}

TEST(Labels, LabelFromAStringExpression) {
    GameRun run = RunScript(Game("", "mov $1, \"*There\"\ngoto $1\nmov %1, 1\n*there\nmov %2, 2"));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_EQ(run.Num(2), 2);
    // A string must carry its own "*" to name a label; "there" without it is an error of the run,
    // and a plain number is refused with a different message.
    GameRun bad = RunScript(Game("", "goto \"there\""));
    EXPECT_EQ(bad.ErrorTitle(), "実行時エラー");
    GameRun none = RunScript(Game("", "goto 5"));
    EXPECT_EQ(none.ErrorMessage(), "ラベル名が来るべきところにラベル名が来ませんでした。");
}

TEST(Lexer, WordLengthLimit) {
    // 254 bytes is the longest word taken and 255 the first refused, so the two runs pin the limit
    // from both sides.
    const std::string ok(254, 'a');
    GameRun run = RunScript(Game("numalias " + ok + ", 3", "mov %1, " + ok));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 3);
    const std::string tooLong(255, 'b');
    GameRun bad = RunScript(Game("", tooLong));
    EXPECT_EQ(bad.ErrorTitle(), "命令エラー");
    EXPECT_EQ(bad.ErrorMessage(), "長すぎるトークンです:" + tooLong);
}

TEST(Lexer, WordCannotBeginWithADigit) {
    // "1abc" is no word, so it is not a command either: a display statement.
    GameRun run = RunScript(Game("", "1abc"));
    EXPECT_EQ(run.exit, ExitKind::End);
    ASSERT_EQ(run.Text().size(), 1u);
    EXPECT_EQ(run.Text()[0], "1abc");
}

TEST(Lexer, MissingComma) {
    GameRun run = RunScript(Game("", "mov %1 5"));
    EXPECT_EQ(run.ErrorMessage(), "コンマが必要なところにコンマが有りません。");
    EXPECT_EQ(run.ErrorTitle(), "構文エラー");
}

TEST(Lexer, ParseColour) {
    TestGame game;
    game.File("0.txt", Game("", ""));
    GameRun run = game.Run();
    Lexer& lexer = run.engine->lexer;
    EXPECT_EQ(lexer.ParseColour("75FE1B"), 0x75FE1Bu);
    EXPECT_EQ(lexer.ParseColour("75fe1b"), 0x75FE1Bu);
    // Six digits are read and the comma after them does no harm.
    EXPECT_EQ(lexer.ParseColour("000000,"), 0u);
    EXPECT_EQ(FaultOf([&] { lexer.ParseColour("75fe1"); }).message,
              "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
}

}  // namespace
}  // namespace tolv::test
