// Control flow: jumps, calls, loops, conditions, user commands, restart.
#include <gtest/gtest.h>

#include "TestGame.h"

namespace tolv::test {
namespace {

// A loop variable ends one step past its last turn: 4 after 1 to 3, and 0 after 3 down to 1. With
// step 4 the turns are 1, 5 and 9, so three. A loop whose start is already past its limit runs no
// turn and leaves its variable at the start value, 5.
TEST(For, CountsAndFinalValues) {
    GameRun run = RunScript(Game("", R"(
for %1 = 1 to 3: inc %10: next
for %2 = 5 to 1: inc %11: next
for %3 = 3 to 1 step -1
inc %12
next
for %4 = 1 to 10 step 4: inc %13: next)"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(10), 3);
    EXPECT_EQ(run.Num(1), 4);
    EXPECT_EQ(run.Num(11), 0);
    EXPECT_EQ(run.Num(2), 5);
    EXPECT_EQ(run.Num(12), 3);
    EXPECT_EQ(run.Num(3), 0);
    EXPECT_EQ(run.Num(13), 3);
    // Finished and skipped loops alike must leave no entries behind, or a later return would meet
    // them.
    EXPECT_EQ(run.engine->play.callStack.count, 0);
}

TEST(For, SkippedBodyContinuesAfterTheFirstNext) {
    GameRun run = RunScript(Game("", R"(
for %1 = 5 to 1
for %2 = 1 to 2
inc %10
next
inc %11
next
inc %12)"));
    // The outer body is skipped up to the inner `next`; the outer `next` then
    // finds no loop frame.
    EXPECT_EQ(run.ErrorMessage(), "next文とfor文が正しく対応していません。");
    EXPECT_EQ(run.Num(10), 0);
    // The run picks up behind the inner `next`, so this increment happens once, before the second
    // `next` stops the script.
    EXPECT_EQ(run.Num(11), 1);
}

// A return needs the gosub entry on top of the stack, and inside a loop the for entries cover it.
// `break` removes them first, with or without a label, and leaves the loop variable at its current
// value: 2 in the first run and 4 in the second.
TEST(For, ReturnInsideLoopAndBreak) {
    GameRun bad = RunScript(Game("", "gosub *sub\nend\n*sub\nfor %1 = 1 to 3\nreturn\nnext"));
    EXPECT_EQ(bad.ErrorTitle(), "スタックエラー");
    EXPECT_EQ(bad.ErrorMessage(),
              "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないようにして"
              "ください。");
    GameRun good = RunScript(Game("",
                                  "gosub *sub\nmov %5, 1\nend\n*sub\nfor %1 = 1 to 3\n"
                                  "if %1 == 2 break\nnext\nreturn"));
    EXPECT_EQ(good.exit, ExitKind::End) << good.ErrorMessage();
    EXPECT_EQ(good.Num(1), 2);
    EXPECT_EQ(good.Num(5), 1);
    GameRun toLabel =
        RunScript(Game("", "for %1 = 1 to 9\nif %1 == 4 break *out\nnext\n*out\nmov %2, %1"));
    EXPECT_EQ(toLabel.Num(2), 4);
    EXPECT_EQ(toLabel.engine->play.callStack.count, 0);
}

TEST(CallStack, Limits) {
    // 996 entries: gosub 996 levels deep, then a for (4 entries) fits; 997 does not.
    auto deep = [](int levels, const std::string& then) {
        // The first gosub is made with %1 at the full count and each level lowers it by one, so
        // `levels` gives levels + 1 gosubs. The text in `then` runs only at the deepest level,
        // where %1 is 0.
        return Game("", "mov %1, " + std::to_string(levels) +
                            "\ngosub *down\nend\n*down\n"
                            "if %1 > 0 dec %1: gosub *down: return\n" +
                            then + "\nreturn");
    };
    // 995 gives 996 gosub entries, and with 4 for the loop that is exactly 1000. With 996 the
    // total would be 1001, and the `for` is the one to report it.
    GameRun fits = RunScript(deep(995, "for %2 = 1 to 1: next"));
    EXPECT_EQ(fits.exit, ExitKind::End) << fits.ErrorMessage();
    GameRun over = RunScript(deep(996, "for %2 = 1 to 1: next"));
    EXPECT_EQ(over.ErrorMessage(), "for文のせいでスタックが溢れました。");
    // 1001 gosubs with no loop, so this time the gosub itself finds the stack full.
    GameRun gosubFull = RunScript(deep(1000, ""));
    EXPECT_EQ(gosubFull.ErrorMessage(), "gosub文のせいでスタックが溢れました。");
    // The same stack at its other end: taking an entry from an empty one is an error that names
    // the command.
    GameRun returnEmpty = RunScript(Game("", "return"));
    EXPECT_EQ(returnEmpty.ErrorMessage(), "returnとgosub文が正しく対応していません。");
    GameRun noreturnEmpty = RunScript(Game("", "noreturn"));
    EXPECT_EQ(noreturnEmpty.ErrorMessage(), "noreturnとgosub文が正しく対応していません。");
}

TEST(CallStack, EntriesLeftByACutFrameAreCheckedBeforeUse) {
    // noreturn and return *label pop one entry, also out of a for frame;
    // what is left is not trusted by next, return or getparam.
    struct Case {
        const char* name;
        std::string script;
        const char* message;
    };
    // Each script cuts a loop's entries short and then runs a command that expects a whole frame.
    // All must end with a stack error instead of taking a leftover number, such as the step, for a
    // position in the script.
    const Case cases[] = {
        {"noreturn in a nested for, then next",
         Game("", "for %1 = 1 to 3\nfor %2 = 3 to 1 step -1\nnoreturn\nnext\nnext"),
         "next文とfor文が正しく対応していません。"},
        {"a for's step taken by getparam",
         Game("defsub foo",
              "foo 1\nend\n*foo\nfor %1 = 1 to 2 step 100000000\nnoreturn\n"
              "getparam %2\nreturn"),
         "getparamはdefsubで定義した命令の中でしか使えません。"},
        {"return *label out of a for, then return",
         Game("",
              "gosub *sub\nend\n*sub\nfor %1 = 1 to 2 step 100000000\nreturn *t\n*t\n"
              "return"),
         "returnとgosub文が正しく対応していません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run = RunScript(c.script);
        EXPECT_EQ(run.exit, ExitKind::Error);
        EXPECT_EQ(run.ErrorTitle(), "スタックエラー");
        EXPECT_EQ(run.ErrorMessage(), c.message);
    }
}

// `notif` runs its line only if every condition is false. With %1 = 3, "%1 == 4 & $1 != "abc"" has
// two false ones, so %12 is set. "%1 == 3 & $1 == "x"" has one true, so %13 stays 0, although
// negating the whole "and" would have run it. A single & joins like &&, a single = compares, and a
// string never set equals "".
TEST(IfNotif, ConditionLists) {
    GameRun run = RunScript(Game("", R"(mov %1, 3: mov $1, "abc"
if %1 == 3 && $1 == "abc" mov %10, 1
if %1 == 3 && $1 == "abd" mov %11, 1
notif %1 == 4 & $1 != "abc" mov %12, 1
notif %1 == 3 & $1 == "x" mov %13, 1
if "abc" < "abd" mov %14, 1
if $2 == "" mov %15, 1
if %1 <> 4 && %1 >= 3 && %1 <= 3 && %1 > 2 && %1 < 4 && %1 = 3 mov %16, 1
if %1 == 4 mov %17, 1: mov %18, 1
mov %19, 1)"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(10), 1);
    EXPECT_EQ(run.Num(11), 0);
    EXPECT_EQ(run.Num(12), 1);
    EXPECT_EQ(run.Num(13), 0);
    EXPECT_EQ(run.Num(14), 1);
    EXPECT_EQ(run.Num(15), 1);
    EXPECT_EQ(run.Num(16), 1);
    EXPECT_EQ(run.Num(17), 0);
    EXPECT_EQ(run.Num(18), 0);  // the whole rest of the line is guarded
    EXPECT_EQ(run.Num(19), 1);
}

// `lchk` asks whether the run has passed the label, which the goto just did. `fchk` asks for a
// file the test never writes.
TEST(IfNotif, Checks) {
    GameRun run =
        RunScript(Game("", "goto *x\n*x\nif lchk *x mov %1, 1\nif fchk \"a.bmp\" mov %2, 1"));
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_EQ(run.Num(2), 0);
}

// `tablegoto` counts from 0, so 1 picks *t1. `skip 2` counts lines from its own and gives up the
// rest of that line, so the run goes on at the mov to %17. `skip -2` leads back to *back and is
// taken until %19 reaches 3.
TEST(Jumps, GotoGosubTablegotoSkip) {
    GameRun run = RunScript(Game("", R"(mov %1, 1
tablegoto %1, *t0, *t1, *t2
*t0
mov %10, 1: goto *after
*t1
mov %11, 1: goto *after
*t2
mov %12, 1
*after
gosub *sub
mov %13, %14
skip 2: mov %15, 1
mov %16, 1
mov %17, 1
goto *back
mov %18, 1
*back
inc %19
if %19 < 3 skip -2
goto *done
*sub
mov %14, 7: return
*done)"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(11), 1);
    // Both start at 0 and could only be set to 1, so a sum of 0 proves that neither branch ran.
    EXPECT_EQ(run.Num(10) + run.Num(12), 0);
    EXPECT_EQ(run.Num(13), 7);
    EXPECT_EQ(run.Num(15), 0);
    EXPECT_EQ(run.Num(16), 0);
    EXPECT_EQ(run.Num(17), 1);
    EXPECT_EQ(run.Num(18), 0);
    EXPECT_EQ(run.Num(19), 3);
}

// `jumpf` goes forward to the next mark and `jumpb` back to the nearest one before it, the one at
// `inc %4`. That loop runs until %4 is 3.
TEST(Jumps, JumpfJumpb) {
    // The second byte of "×" is the code of "~", but it is no mark.
    GameRun run = RunScript(Game("",
                                 "jumpf\nmov %1, 1\n×mov %2, 1\n~mov %3, 1\n~inc %4\n"
                                 "if %4 < 3 jumpb\nmov %5, %4"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_EQ(run.Num(2), 0);
    EXPECT_EQ(run.Num(3), 1);
    EXPECT_EQ(run.Num(5), 3);
    // A long line of "×" is walked once, not once for every "~" byte in it.
    std::string crosses;
    // The script jumps back 19 times, so a search that started over at every such byte would
    // repeat its work over 40000 characters on each jump.
    for (int i = 0; i < 40000; ++i)
        crosses += "×";
    GameRun far = RunScript(Game("", "~inc %1\nif %1 < 20 jumpb " + crosses));
    ASSERT_EQ(far.exit, ExitKind::End) << far.ErrorMessage();
    EXPECT_EQ(far.Num(1), 20);
}

// Parameters are taken in the order given. The label arrives as text, and no label of that name
// has to exist. The prefixes i and s fetch the number of the variable passed, not its content: %20
// gives 20 and $30 gives 30.
TEST(Defsub, GetparamAllKinds) {
    GameRun run = RunScript(Game("defsub setall", R"(setall *there, "txt", 3+4, %20, $30
end
*setall
getparam $1, $2, %3, i%4, s%5
return)"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Str(1), "*there");
    EXPECT_EQ(run.Str(2), "txt");
    EXPECT_EQ(run.Num(3), 7);
    EXPECT_EQ(run.Num(4), 20);
    EXPECT_EQ(run.Num(5), 30);
}

// The define and start blocks have rules of their own, so some rows put the command where it is
// not allowed. An alias is refused as the left side of a condition even though it is defined, and
// `getparam i%1` refuses the plain 5 because it wants a variable.
TEST(FlowCommands, Errors) {
    struct Case {
        std::string script;  // a whole script
        const char* message;
    };
    const Case cases[] = {
        {Game("", "for %1 = 1 until 3"),
         "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        {Game("if lchk *start mov %1, 1", ""), "lchk条件式は、定義ブロックでは使えません。"},
        {Game("numalias flag, 1", "if flag == 1 mov %1, 1"), "if条件式が間違っています。"},
        {Game("", "if %1 ~ 3 mov %1, 1"), "if条件式が間違っています。"},
        {Game("", "jumpf"), "jumpf命令が~を見つけられませんでした。"},
        {Game("", "jumpb"), "jumpb命令が~を見つけられませんでした。"},
        // Past the end, or back to the first line, which has no line feed before it.
        {"*define\ngame\n*start\nskip 50\n", "SKIPがスクリプトの範囲を飛び出しました。"},
        {"*define\nskip -1\n", "SKIPがスクリプトの範囲を飛び出しました。"},
        {Game("defsub _x", ""), "defsubサブルーチンの一文字目に_は使えません。"},
        {Game("", "getparam %1"), "getparamはdefsubで定義した命令の中でしか使えません。"},
        {Game("defsub f", "f 5\nend\n*f\ngetparam i%1\nreturn"),
         "数字変数があるべきところで数字変数がありません"},
        {Game("defsub f", "f 5\nend\n*f\ngetparam x1\nreturn"), "getparam指定が間違っています。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunScript(c.script).ErrorMessage(), c.message) << c.script;
}

// The first pass finds *marker unseen, passes it, sets %1 and the speed, and restarts. The second
// finds it in the log and goes straight to *finish. That check is also what keeps the script from
// restarting forever.
TEST(Definereset, RunsDefineAgainAndClearsLocals) {
    // The label log outlives the restart and tells the second pass apart.
    // Settings the first pass changed start again from their defaults.
    GameRun run = RunScript(Game("inc %300", R"(if lchk *marker goto *finish
goto *marker
*marker
mov %1, 5
seteffectspeed 2
definereset
*finish
mov %2, %1
mov %3, %300
geteffectspeed %4)"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // The values below could also come from a script that never restarted properly, so the restart
    // itself is checked first.
    EXPECT_TRUE(run.engine->restarted);
    EXPECT_EQ(run.Num(1), 0);
    // Without a saved "gloval.sav" the globals start again from 0.
    EXPECT_EQ(run.Num(3), 1);
    EXPECT_EQ(run.Num(4), 0);
}

}  // namespace
}  // namespace tolv::test
