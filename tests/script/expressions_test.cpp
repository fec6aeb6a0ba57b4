// Variables and expressions: arithmetic, aliases, limits, arrays, strings.
#include <gtest/gtest.h>

#include "TestGame.h"

namespace tolv::test {
namespace {

// The signed rows fit a sign that is read as an operator after an operand of 0: 3*-2 is 3*0-2 =
// -2, 3--2 is 3-0-2 = 1, and -7 mod 3 is 0-(7 mod 3) = -1. In "5 6" the expression ends after the
// 5. Division drops the fraction at each step, so 100/7*7 is 14*7 = 98, and sums wrap around at 32
// bits.
TEST(ReadExpr, ArithmeticTable) {
    struct Case {
        const char* expr;
        int32_t value;
    };
    const Case cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"7 mod 3", 1},
        {"-7 mod 3", -1},
        {"-7/2", -3},
        {"-5", -5},
        {"2+-3", -1},
        {"3*-2", -2},
        {"3--2", 1},
        {"5 6", 5},
        {"7 MOD 4", 3},
        {"10-4-3", 3},
        {"2*(3+(4-1))*2", 24},
        {"2147483647+1", -2147483647 - 1},
        {"-2147483647-1", -2147483647 - 1},
        {"+5", 5},
        {"%%2", 9},
        {"num + 1", 8},
        {"100/7*7", 98},
    };
    std::string script;
    // Results start at %10 to stay clear of %2 and %3, which the script sets for the row "%%2": %2
    // is 3, so %%2 is %3, which is 9.
    int i = 10;
    for (const Case& c : cases)
        script += "mov %" + std::to_string(i++) + ", " + c.expr + "\n";
    GameRun run = RunScript(Game("numalias num, 7", "mov %2, 3: mov %3, 9\n" + script));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // Rows and variables are matched by order alone, so this loop has to start from the same
    // number as the one that wrote the script.
    i = 10;
    for (const Case& c : cases)
        EXPECT_EQ(run.Num(i++), c.value) << c.expr;
}

// Some rows sit right on a limit: 4096 is the first variable number out of range, and 4294967296
// is 2 to the power of 32, the first value that does not fit in 32 bits. The number of nineteen
// digits is reported with its first eighteen.
TEST(ReadExpr, Errors) {
    struct Case {
        const char* statement;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"mov %1, 5 mod3", "構文エラー", "不正な命令\"mod3\"です。"},
        {"mov %1, *3", "エラー", "式が間違っています"},
        {"mov %1, (2+3", "エラー", "式のカッコの対応が間違っています"},
        {"mov %1, (2+3))*4,", "エラー", "式のカッコの対応が間違っています"},
        {"mov %1, ()", "構文エラー", "数字がくるべきところに数字がありません。"},
        {"mov %1, 4/0", "０除算エラー", "０で除算しました。"},
        {"mov %1, 4 mod (1-1)", "０除算エラー", "０で剰余演算しました。"},
        {"mov %1, 1234567890123456789", "構文エラー", "数字が長すぎます。:123456789012345678"},
        {"mov %1, 4294967296", "構文エラー", "数字が32ビットの範囲を超えています。:4294967296"},
        {"mov %4096, 1", "エラー", "変数番号4096は範囲外です（0～4095）。"},
        {"mov %1, %-1", "エラー", "変数番号-1は範囲外です（0～4095）。"},
        {"mov %1, nothing", "構文エラー", "数字がくるべきところに数字がありません。"},
        {"mov $1, nothing", "構文エラー", "文字列が来るべきところに文字列がありません。"},
        {"mov $1, \"abc", "構文エラー", "文字列中に改行が有ります。"},
        {"mov 1, 1", "構文エラー", "movの第一引数は数字／文字変数／配列です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        GameRun run = RunScript(Game("", c.statement));
        EXPECT_EQ(run.exit, ExitKind::Error);
        EXPECT_EQ(run.ErrorTitle(), c.title);
        EXPECT_EQ(run.ErrorMessage(), c.message);
    }
}

// Both "%" and "(" make the reader call itself for what follows. Five thousand levels must end in
// the script error, not use up the program's own stack.
TEST(ReadExpr, DeepNestingIsAnErrorNotACrash) {
    for (const std::string& expr : {std::string(5000, '%') + "1", std::string(5000, '(') + "1"}) {
        GameRun run = RunScript(Game("", "mov %1, " + expr));
        EXPECT_EQ(run.ErrorMessage(), "式の入れ子が深すぎます。");
    }
}

TEST(Strings, LiteralLengthAndConcatenation) {
    // 2046 bytes is the longest literal accepted. One more is refused, and the message quotes the
    // first 2046. Joining has a limit too: 2046 + 2 characters fail although each part is allowed.
    const std::string ok(2046, 'x');
    GameRun run =
        RunScript(Game("stralias s, \"ab\"", "mov $1, \"" + ok + "\"\nmov $2, s+\"c\"+$3+s"));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Str(1), ok);
    // $3 was never set and adds nothing: "ab" + "c" + "" + "ab".
    EXPECT_EQ(run.Str(2), "abcab");

    GameRun tooLong = RunScript(Game("", "mov $1, \"" + std::string(2047, 'y') + "\""));
    EXPECT_EQ(tooLong.ErrorMessage(), "文字列が長すぎます。:" + std::string(2046, 'y'));
    GameRun grown = RunScript(Game("", "mov $1, \"" + ok + "\"+\"zz\""));
    EXPECT_EQ(grown.ErrorTitle(), "構文エラー");
}

// A condition in front of two strings picks the first if it holds. *seen holds because the run has
// passed that label, *unseen was never passed, and the test writes no a.bmp.
TEST(Strings, FileAndLabelConditions) {
    GameRun run =
        RunScript(Game("",
                       "goto *seen\n*seen\nmov $1, [*seen] \"yes\" \"no\"\n"
                       "mov $2, [*unseen] \"yes\" \"no\"\nmov $3, (\"a.bmp\") \"yes\" \"no\""));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Str(1), "yes");
    EXPECT_EQ(run.Str(2), "no");
    EXPECT_EQ(run.Str(3), "no");
}

// Alias names do not depend on case: B clashes with b, and the message shows the name in lower
// case.
TEST(Aliases, DefinitionRules) {
    GameRun run = RunScript(Game("numalias a, 1\nnumalias a, 2", ""));
    EXPECT_EQ(run.ErrorMessage(), "数字エイリアスaが二重定義されています。");
    GameRun str = RunScript(Game("stralias b, \"x\"\nstralias B, \"y\"", ""));
    EXPECT_EQ(str.ErrorMessage(), "文字列エイリアスbが二重定義されています。");
}

// The limit belongs to the variable, not to the command. %10 is cut to 100 and raised to 0, while
// mov3 puts 200 into %11 untouched. The split comes last, so %10 is read as 700 at the end.
TEST(IntLimit, ClampsStoresThatApplyLimits) {
    GameRun run = RunScript(Game("intlimit 10, 0, 100",
                                 "mov %10, 500: mov %1, %10\nmov %10, -3: mov %2, %10\n"
                                 "mov3 %10, 1, 200, 3: mov %3, %10\nsplit \"700\", \",\", %10"));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 100);
    EXPECT_EQ(run.Num(2), 0);
    EXPECT_EQ(run.Num(11), 200);  // only variable 10 is limited
    EXPECT_EQ(run.Num(3), 1);
    EXPECT_EQ(run.Num(10), 700);  // split stores without limits
}

// The number in `dim` is the highest index, not the count: ?7[4] has five elements, which movl
// fills with 1 to 5, so ?7[4] is 5.
TEST(Arrays, DeclareReadWriteAndCheck) {
    GameRun run = RunScript(Game("dim ?0[2][3]\ndim ?7[4]",
                                 "mov ?0[2][3], 5: mov ?0[1][0], 6: mov %1, ?0[2][3] + ?0[1][0]\n"
                                 "movl ?7, 1, 2, 3, 4, 5: mov %2, ?7[4]"));
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 11);
    EXPECT_EQ(run.Num(2), 5);
    // Elements lie row by row. ?0[2][3] has 3 rows of 4, so the last one is at 2 * 4 + 3 = 11.
    EXPECT_EQ(run.engine->vars.FindArray(0)->elements[2 * 4 + 3], 5);

    struct Case {
        const char* define;
        const char* statement;
        const char* message;
    };
    // The range messages count dimensions from 1 and name the highest index allowed. The last row
    // asks for about ten thousand million elements and has to be refused before any memory is
    // taken for them.
    const Case cases[] = {
        {"dim ?0[2][3]", "mov %1, ?0[3][0]",
         "配列の添字が宣言された範囲を超えています（第1次元 最大値2 指定値3）"},
        {"dim ?0[2][3]", "mov %1, ?0[1][-1]",
         "配列の添字が宣言された範囲を超えています（第2次元 最大値3 指定値-1）"},
        {"dim ?0[2][3]", "mov %1, ?0[1]", "配列の添字指定が間違っています。"},
        {"", "mov %1, ?9[1]", "配列の添字指定が間違っています。"},
        {"dim ?0[2]", "mov %1, ?0[1", "配列変数指定が間違っています。"},
        {"dim ?0[2]\ndim ?0[3]", "", "配列変数の二重宣言です。"},
        {"dim %0[2]", "", "Dim文の第一引数は~数字です。"},
        {"dim ?0[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]", "",
         "配列変数指定が間違っています。"},
        {"dim ?0[100000][100000]", "", "配列が大きすぎます。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        GameRun bad = RunScript(Game(c.define, c.statement));
        EXPECT_EQ(bad.ErrorMessage(), c.message);
    }
}

}  // namespace
}  // namespace tolv::test
