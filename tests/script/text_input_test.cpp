// The input dialogs of inputstr, input and inputnum on the headless engine:
// each "answer" line is one attempt, each refusal a box.
#include <gtest/gtest.h>

#include <climits>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "script/TextInput.h"

namespace tolv::test {
namespace {

TEST(TextInput, DialogRounds) {
    // The maximum counts Shift-JIS bytes: "あい" is 4 and fits, "あいう" is 6 and is too long. "aあ" has
    // 3 bytes but fails the full-width check that the last argument, 1, turns on. An empty answer
    // is 0 for inputnum but refused by inputstr. Cancel makes inputstr ask again without a box,
    // while input falls back on its default text. Quotes make the word cancel an ordinary answer.
    const struct {
        const char* statement;
        const char* answers;
        const char* caption;
        std::vector<std::string> refusals;  // the boxes, in order
        std::string text;                   // $1, or %1 as a number
    } cases[] = {
        {"inputnum %1, \"数は？\"", "answer -12", "数値入力", {}, "-12"},
        {"inputnum %1, \"数は？\"", "answer", "数値入力", {}, "0"},
        {"inputnum %1, \"数は？\"",
         "answer 1-2\nanswer 5",
         "数値入力",
         {"数値を入力してください。"},
         "5"},
        {"inputnum %1, \"数は？\"",
         "answer 99999999999",
         "数値入力",
         {},
         std::to_string(INT32_MAX)},
        {"inputnum %1, \"数は？\", 200, 60, 120, 20", "answer 7", "数値入力", {}, "7"},
        {"inputstr $1, \"名前\", 4, 1", "answer あい", "文字列入力", {}, "あい"},
        {"inputstr $1, \"名前\", 4, 1",
         "answer あいう\nanswer aあ\nanswer あ",
         "文字列入力",
         {"文字列が長すぎます。", "全て全角文字で入力してください。"},
         "あ"},
        {"inputstr $1, \"名前\", 10, 0",
         "answer\nanswer cancel\nanswer abc",
         "文字列入力",
         {"文字列を入力してください。"},
         "abc"},
        {"inputstr $1, \"名前\", 10, 0", "answer \"cancel\"", "文字列入力", {}, "cancel"},
        {"input $1, \"名前\", \"ゆうき\", 16, 0", "answer cancel", "文字列入力", {}, "ゆうき"},
        {"input $1, \"名前\", \"ゆうき\", 16, 0", "answer はるか", "文字列入力", {}, "はるか"},
        // A maximum of -1 is number mode.
        {"inputstr $1, \"数\", -1, 0",
         "answer x\nanswer 12",
         "数値入力",
         {"数値を入力してください。"},
         "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement + std::string(" / ") + c.answers);
        GameRun run = RunScript(Game("", std::string(c.statement)), c.answers);
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.exit, ExitKind::End);
        // Only inputnum stores into %1. The inputstr case in number mode has a number's caption
        // and check, yet its result is still a string in $1.
        const bool number = std::string(c.statement).rfind("inputnum", 0) == 0;
        EXPECT_EQ(number ? std::to_string(run.Num(1)) : run.Str(1), c.text);
        // Asking again after a refusal leaves a single entry here, even with three answers.
        ASSERT_EQ(run.platform->dialogs.size(), 1u);
        EXPECT_EQ(*run.platform->dialogs.begin(), c.caption);
        std::vector<std::string> shown;
        for (const ShownBox& b : run.platform->boxes) {
            // A refusal box carries the same caption as the dialog that it belongs to.
            EXPECT_EQ(b.title, c.caption);
            shown.push_back(b.text);
        }
        EXPECT_EQ(shown, c.refusals);
    }
}

TEST(TextInput, WrongKindsAndAnswersThatCannotBe) {
    const std::pair<const char*, const char*> errors[] = {
        {"inputstr %1, \"a\", 4, 0", "inputstrの第一引数は文字変数です。"},
        {"input %1, \"a\", \"b\", 4, 0", "inputの第一引数は文字変数です。"},
        {"inputnum $1, \"a\"", "inputnumの第一引数は数字変数です。"},
    };
    for (const auto& [statement, message] : errors) {
        // An answer is at hand, so the run cannot stop for want of input and the error can only
        // come from the kind of variable.
        GameRun run = RunScript(Game("", statement), "answer 1");
        EXPECT_EQ(run.ErrorTitle(), "構文エラー") << statement;
        EXPECT_EQ(run.ErrorMessage(), message);
    }
    // No answer left: the run ends waiting for the player; one with no
    // Shift-JIS form is a mistake in the events.
    EXPECT_EQ(RunScript(Game("", "inputstr $1, \"a\", 4, 0"), "").exit, ExitKind::InputExhausted);
    EXPECT_EQ(RunScript(Game("", "inputstr $1, \"a\", 4, 0"), "answer 😀").exit,
              ExitKind::BadEvents);
}

TEST(TextInput, TheChecksAndTheCut) {
    InputDialogSettings s;
    // The maximum is inclusive: three bytes pass and four are refused.
    s.maximum = 3;
    EXPECT_FALSE(CheckInputText(s, "abc").Refused());
    EXPECT_EQ(CheckInputText(s, "abcd").message, "文字列が長すぎます。");
    s.maximum = -5;  // compared unsigned: never too long
    EXPECT_FALSE(CheckInputText(s, std::string(255, 'a')).Refused());
    // The maximum of -5 is still in force, so from here the width of the characters alone decides.
    s.twoByteOnly = true;
    EXPECT_FALSE(CheckInputText(s, Utf8ToSjis("あい")).Refused());
    EXPECT_TRUE(CheckInputText(s, Utf8ToSjis("あa")).Refused());
    // 255 bytes never end inside a two-byte character.
    const std::string long254 = std::string(254, 'a') + Utf8ToSjis("あ");
    // The text is 256 bytes, and a plain cut at 255 would keep the first half of "あ". The cut
    // drops that half too and returns 254.
    EXPECT_EQ(CutSjis(long254, 255), std::string(254, 'a'));
}

TEST(TextInput, TheTextFieldEndsByTabReturnEscapeOrAClickOutside) {
    // Each field starts with "x" from $1, and typed characters are added after it. Tab gives 1
    // through getret and the other ways of ending give 0. Two Escapes leave the text empty. An
    // answer replaces the whole text, so the result is "はる" and not "xはる". In the last case Return
    // is refused with a box because "x" is one byte wide, and the field stays open for the answer.
    const struct {
        const char* events;
        bool twoByteOnly;
        std::string text;
        int returned;
        size_t boxes;
    } cases[] = {
        {"char a\nchar b\nkey Tab", false, "xab", 1, 0},
        {"key Backspace\nchar あ\nkey Return", false, "あ", 0, 0},
        {"key Escape\nkey Escape", false, "", 0, 0},
        {"move 600 400\nclick", false, "x", 0, 0},
        {"move 150 110\nclick\nchar y\nkey Return", false, "xy", 0, 0},  // a click inside stays
        {"answer はる", false, "はる", 0, 0},
        {"key Return\nanswer あい", true, "あい", 0, 1},  // "x" refused first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        // getret fetches how the field ended, and %2 shows that the script went on afterwards.
        GameRun run = RunScript(
            Game("", std::string("mov $1, \"x\"\ntextfield $1, 100, 100, 300, 130, 10, 20, ") +
                         (c.twoByteOnly ? "1" : "0") + "\ngetret %1\nmov %2, 1"),
            c.events);
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.Num(2), 1);
        EXPECT_EQ(run.Str(1), c.text);
        EXPECT_EQ(run.Num(1), c.returned);
        EXPECT_EQ(run.platform->boxes.size(), c.boxes);
    }
    // A confirmed close ends the run; $1 keeps its value.
    GameRun closed =
        RunScript(Game("", "mov $1, \"x\"\ntextfield $1, 0, 0, 10, 10, 8, 16, 0\nmov %2, 1"),
                  "char z\nclose\nanswer yes");
    EXPECT_EQ(closed.exit, ExitKind::End);
    // The statement after the field did not run. The typed "z" is lost, because the variable is
    // not written when the run is closed.
    EXPECT_EQ(closed.Num(2), 0);
    EXPECT_EQ(closed.Str(1), "x");
    EXPECT_EQ(RunScript(Game("", "textfield %1, 0, 0, 10, 10, 8, 16, 0"), "").ErrorMessage(),
              "textfield命令の第一引数は文字列変数です");
}

}  // namespace
}  // namespace tolv::test
