// Value commands: arithmetic, strings, random numbers, system lookups, boxes,
// files, CSV and launched programs.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "script/CommandLine.h"

namespace tolv::test {
namespace {

// One script does all the sums, and each result has its own variable, so a failed check points to
// its statement by number.
TEST(ValueCommands, ArithmeticAndStrings) {
    GameRun run = RunScript(Game("", R"(sin %1, 30: cos %2, 60: sin %3, -30: tan %4, 45
mov %5, 2147483647: add %5, 1
mov %6, 7: sub %6, 10: mul %6, -3: div %6, 2: mod %6, 4
mov %7, -7: mod %7, 3: inc %8: dec %9: dec %9
itoa $1, -12: itoa2 $2, -12: atoi %10, " -42abc": len %11, "あい"
mid $3, "abcde", 2, 4: mid $4, "abc", 3, 1: mid $5, "abcdef", 1, 0
cmp %12, "abc", "abd": cmp %13, "b", "a": cmp %14, "x", "x"
split "a,12", ",", $20, %21, $22
split "あ,い,う", ",", $23, $24
mov $6, "x": add $6, "y" + $6
tan %15, 90)"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // Angles are in degrees and results are scaled by 1000: the sine of 30 degrees is 0.5, which
    // gives 500, and the tangent of 45 degrees is 1, which gives 1000.
    EXPECT_EQ(run.Num(1), 500);
    EXPECT_EQ(run.Num(2), 500);
    EXPECT_EQ(run.Num(3), -500);
    EXPECT_EQ(run.Num(4), 1000);
    // Adding 1 to the largest 32-bit number wraps to the smallest. It is written as a subtraction
    // because 2147483648 does not fit an int.
    EXPECT_EQ(run.Num(5), -2147483647 - 1);
    EXPECT_EQ(run.Num(6), 0);  // (7-10)*-3 = 9, /2 = 4, mod 4 = 0
    // The remainder takes the sign of the dividend, as % does in C++: -7 is -2 times 3 with -1
    // left over.
    EXPECT_EQ(run.Num(7), -1);
    EXPECT_EQ(run.Num(8), 1);
    EXPECT_EQ(run.Num(9), -2);
    EXPECT_EQ(run.Str(1), "-12");
    // itoa2 turns the minus sign into its full-width form as well as the digits.
    EXPECT_EQ(run.Str(2), "－１２");
    // atoi skips the leading blank and stops at the first character that is not a digit.
    EXPECT_EQ(run.Num(10), -42);
    // len counts bytes, so two full-width characters give 4.
    EXPECT_EQ(run.Num(11), 4);
    // Positions count from 0. Four bytes are asked for from position 2 of "abcde", and the three
    // that remain are returned without an error.
    EXPECT_EQ(run.Str(3), "cde");
    // A start equal to the length of the string is still allowed and gives an empty string.
    EXPECT_EQ(run.Str(4), "");
    EXPECT_EQ(run.Str(5), "");
    EXPECT_EQ(run.Num(12), -1);
    EXPECT_EQ(run.Num(13), 1);
    EXPECT_EQ(run.Num(14), 0);
    // "a,12" has two fields for three variables: the second is turned into a number for %21, and
    // $22 ends up empty.
    EXPECT_EQ(run.Str(20), "a");
    EXPECT_EQ(run.Num(21), 12);
    EXPECT_EQ(run.Str(22), "");
    EXPECT_EQ(run.Str(23), "あ");
    // With more fields than variables the rest is dropped; $24 gets "い", not "い,う".
    EXPECT_EQ(run.Str(24), "い");
    // The right side is worked out before $6 changes: "y" + "x" is "yx", and adding that to "x"
    // gives "xyx".
    EXPECT_EQ(run.Str(6), "xyx");
    EXPECT_NE(run.Num(15), 0);  // saturated, not undefined
}

TEST(ValueCommands, MovFamilyAndLimits) {
    // mov3 and mov10 fill consecutive variables from the one named, so mov10 %20 ends at %29. The
    // limit set on %11 applies to these writes too: 2 + 8 is 10, which is held down to 5.
    GameRun run = RunScript(
        Game("intlimit 11, 0, 5", "mov3 %10, 1, 2 + 8, 3\nmov10 %20, 1,2,3,4,5,6,7,8,9,10"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(10), 1);
    EXPECT_EQ(run.Num(11), 5);
    EXPECT_EQ(run.Num(12), 3);
    EXPECT_EQ(run.Num(29), 10);
}

TEST(ValueCommands, RandomNumbersFollowTheCLibraryGenerator) {
    // The headless clock starts at 0, so the generator is seeded with 0.
    GameRun run = RunScript(Game("", "rnd %1, 100: rnd2 %2, 10, 20: rnd %3, 1000: rnd %4, -7"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // Each command draws the next number of the sequence 38, 7719, 21238, 2437, so the order of
    // the statements decides the results.
    EXPECT_EQ(run.Num(1), 38 % 100);
    // Both bounds of rnd2 can come up, which makes 11 possible values from 10 to 20. 7719 % 11 is
    // 8, so the result is 18.
    EXPECT_EQ(run.Num(2), 10 + 7719 % 11);
    EXPECT_EQ(run.Num(3), 21238 % 1000);
    // A negative range is no error. The remainder follows the sign of the drawn number, so 2437 %
    // -7 is 1.
    EXPECT_EQ(run.Num(4), 2437 % -7);
}

TEST(ValueCommands, Errors) {
    struct Case {
        const char* statement;
        const char* title;
        const char* message;
    };
    // mov3 from %4094 would need 4094, 4095 and 4096, and the last is past the end, so the message
    // names 4096 rather than the variable in the script.
    const Case cases[] = {
        {"mov %1, 5: div %1, 0", "０除算エラー", "０で除算しました。"},
        {"mod %1, 0", "０除算エラー", "０で剰余演算しました。"},
        {"rnd %1, 0", "０除算エラー", "０で剰余演算しました。"},
        {"sub $1, 1", "構文エラー", "subの第一引数は数字変数です。"},
        {"mov4 $1, 1, 2, 3, 4", "構文エラー", "mov4の第一引数は数字変数です。"},
        {"mov3 %4094, 1, 2, 3", "エラー", "変数番号4096は範囲外です（0～4095）。"},
        {"movl %1, 1", "エラー", "movlの第一引数は?数字です。"},
        {"inc $1", "構文エラー", "incの引数は数字変数です。"},
        {"itoa2 %1, 1", "構文エラー", "itoaの第一引数は文字変数です。"},
        {"add ?1, 1", "構文エラー", "addの第一引数は数字／文字変数です。"},
        {"split \"a\", \"ab\", $1", "エラー", "splitの分割文字は一文字です"},
        {"split \"a\", \",\", 5", "エラー",
         "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"},
        {"mid $1, \"abc\", -1, 2", "エラー", "midの位置と長さは0以上です（位置-1 長さ2）。"},
        {"date %1, $2, %3", "構文エラー", "dateの第ニ引数は数字変数です。"},
        {"time %1, %2, 3", "構文エラー", "timeの第三引数は数字変数です。"},
        {"yesnobox 1, \"a\", \"b\"", "構文エラー", "yesnoboxの引数は数字変数です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // The first error ends a run, so every statement gets a run of its own.
        GameRun run = RunScript(Game("", c.statement));
        EXPECT_EQ(run.ErrorTitle(), c.title);
        EXPECT_EQ(run.ErrorMessage(), c.message);
    }
}

TEST(SystemCommands, DateTimeVersionWindow) {
    TestGame game;
    game.File("0.txt", ";mode400\n" + Game("", R"(date %1, %2, %1 + 2: time %4, %5, %6
getversion %7: getwindowsize %8, %9: caption "テスト")"));
    // The clock must be set before the script starts, as date and time read it during the run.
    game.Before([](Engine& e) {
        std::tm fixed{};
        ASSERT_TRUE(ParseDateTime("2031-02-03 04:05:06", fixed));
        static_cast<HeadlessPlatform&>(e.platform.window).SetDate(fixed);
    });
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // The year comes back as its last two digits, 2031 as 31.
    EXPECT_EQ(run.Num(1), 31);
    // Months count from 1, unlike tm_mon, where February is 1.
    EXPECT_EQ(run.Num(2), 2);
    EXPECT_EQ(run.Num(3), 3);  // "%1 + 2" names variable 3
    EXPECT_EQ(run.Num(4), 4);
    EXPECT_EQ(run.Num(5), 5);
    EXPECT_EQ(run.Num(6), 6);  // half a second of start-up later
    EXPECT_EQ(run.Num(7), 275);
    // The script reads the clock that was set to 04:05:06, and the half second does not carry it
    // into the next second.
    EXPECT_EQ(run.Num(8), 400);
    EXPECT_EQ(run.Num(9), 300);
    EXPECT_EQ(run.platform->title, "テスト");
}

TEST(SystemCommands, RegistryIniAndDebugMarker) {
    TestGame game;
    game.File("0.txt", Game("chkdbg %300", R"(getreg $1, "Software\Maker\Game", "Path"
getreg $2, "software\maker\game", "missing": getreg $3, "No\Key", "Path"
getini $4, "GAME.INI", "Config", "name": getini $5, "game.ini", "config", "quoted"
getini $6, "game.ini", "other", "name": getini $7, "none.ini", "a", "b")"));
    game.File("game.ini",
              "; settings\r\n[Config]\r\nname = 花子 \r\nquoted=\"a b\"\r\n[Other]\r\n");
    game.File("31415926", "");
    game.RawFile("registry.ini", "[Software\\Maker\\Game]\nPath=C:\\ゲーム\n");
    // The path is set before the run, so that getreg reads this text file in the game folder
    // instead of a real registry.
    game.Before([&](Engine& e) { e.registryFile = game.Folder() / "registry.ini"; });
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Str(1), "C:\\ゲーム");
    // A missing value and a missing key both give an empty string; neither stops the script.
    EXPECT_EQ(run.Str(2), "");
    EXPECT_EQ(run.Str(3), "");
    // Neither the file name nor the section name depends on case, and the blanks around the key
    // and its value are removed.
    EXPECT_EQ(run.Str(4), "花子");
    // One pair of quotes around the value is taken off.
    EXPECT_EQ(run.Str(5), "a b");
    // [Other] has no such key, and the one in [Config] must not be found in its place.
    EXPECT_EQ(run.Str(6), "");
    EXPECT_EQ(run.Str(7), "");
    EXPECT_EQ(run.Num(300), 1);
}

TEST(SystemCommands, MessageBoxesTakeTheirAnswers) {
    // Answers are used up in the order the boxes appear, and mesbox takes one too, so five boxes
    // need five answers. Yes and OK store 1, No and Cancel store 0.
    GameRun run = RunScript(Game("", R"(mesbox "本文", "題"
yesnobox %1, "q", "t": yesnobox %2, "q", "t"
okcancelbox %3, "q", "t": okcancelbox %4, "q", "t"
shell "http://example.invalid/")"),
                            "answer ok\nanswer yes\nanswer no\nanswer ok\nanswer cancel\n");
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_EQ(run.Num(2), 0);
    EXPECT_EQ(run.Num(3), 1);
    EXPECT_EQ(run.Num(4), 0);
    ASSERT_EQ(run.platform->boxes.size(), 5u);
    EXPECT_EQ(run.platform->boxes[0].title, "題");
    EXPECT_EQ(run.platform->boxes[0].text, "本文");
    // shell hands its argument to the platform and shows no box, which is why the count above
    // stays at five.
    EXPECT_EQ(run.platform->opened, std::vector<std::string>{"http://example.invalid/"});
    // A question with no answer left waits for a player who is not there.
    GameRun unanswered = RunScript(Game("", "yesnobox %1, \"q\", \"t\""));
    EXPECT_EQ(unanswered.exit, ExitKind::InputExhausted);
}

TEST(SystemCommands, WinexecWaitsForTheReply) {
    TestGame game;
    // Every winexec is followed by a mov, so each variable tells whether the script went on after
    // that program.
    game.File("0.txt", Game("", R"(winexec "TOOLS\reply.sh continue", 1
mov %1, 1
winexec "sh tools/reply.sh", 1
mov %2, 1
winexec "no-such-program-here", 1
mov %3, 1
winexec "sh tools/reply.sh end", 1
mov %4, 1)"));
    // Started in the game folder; answers through the file it is given.
    game.File("tools/reply.sh",
              "#!/bin/sh\n[ -n \"$1\" ] && echo \"$1\" > \"$TOLVARINE_REPLY\"\nexit 0\n");
    // The first command starts the script file directly and needs the execute bit. The later ones
    // go through sh, which only reads it.
    std::filesystem::permissions(game.Folder() / "tools/reply.sh",
                                 std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    GameRun run = game.Run();
    // A reply of "end" counts as a normal end of the run, not as an error.
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 1);  // a program named with "\" is found in the game folder
    EXPECT_EQ(run.Num(2), 1);  // ended without answering: the script goes on
    EXPECT_EQ(run.Num(3), 1);  // nothing started: nothing to wait for
    EXPECT_EQ(run.Num(4), 0);  // "end" ends the program
}

TEST(CommandLine, WindowsSplittingRules) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitCommandLine(R"(prog a "b c" d)"), (V{"prog", "a", "b c", "d"}));
    // Backslashes that do not stand before a quote are kept as they are, including the two that
    // open a server path.
    EXPECT_EQ(SplitCommandLine(R"("C:\My Tools\x.exe" \\server\path)"),
              (V{"C:\\My Tools\\x.exe", "\\\\server\\path"}));
    // Before a quote, backslashes count in pairs. Three and a quote give one backslash and a
    // literal quote; two and a quote give one backslash, and the quote then opens a quoted part,
    // so "d e" stays in the same argument.
    EXPECT_EQ(SplitCommandLine(R"(p a\\\"b c\\"d e")"), (V{"p", "a\\\"b", "c\\d e"}));
    // Inside quotes, a doubled quote stands for a single one.
    EXPECT_EQ(SplitCommandLine(R"(p "say ""hi""")"), (V{"p", "say \"hi\""}));
    EXPECT_EQ(SplitCommandLine("   "), V{});
}

TEST(FileCommands, ExistReadCreateRemove) {
    TestGame game;
    game.File("0.txt", Game("", R"(fileexist %1, "DATA\Note.TXT": fileexist %2, "nothing.txt"
labelexist %3, *START: labelexist %4, *nowhere
readfile $1, "data/note.txt": mov $2, "kept": readfile $2, "missing.txt"
filecreate "made.txt": fileexist %5, "made.txt": fileremove "made.txt": fileexist %6, "made.txt"
fileremove "never.txt")"));
    // The length is given because the text has a zero byte in it. readfile ends the string at that
    // byte, so $1 is "abc".
    game.RawFile("data/note.txt", std::string("abc\0def", 7));
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // The script's path uses "\" and different capitals, and still finds data/note.txt.
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_EQ(run.Num(2), 0);
    EXPECT_EQ(run.Num(3), 1);
    EXPECT_EQ(run.Num(4), 0);
    EXPECT_EQ(run.Str(1), "abc");
    // When the file is missing, readfile leaves the variable as it was instead of emptying it.
    EXPECT_EQ(run.Str(2), "kept");
    EXPECT_EQ(run.Num(5), 1);
    EXPECT_EQ(run.Num(6), 0);
}

TEST(Csv, WriteScrambledAndReadBack) {
    TestGame game;
    // The first part writes two rows in mode "wc" and reads them back in "rc". The second part
    // uses the plain modes, so that the layout of the file can be checked byte by byte.
    game.File("0.txt",
              Game("stralias greeting, \"やあ\"\nnumalias seven, 7", R"(csvopen "save.csv", "wc"
csvwrite 1, "表,示", greeting, seven
csvwrite -2 * 3, $9
csvclose
csvopen "save.csv", "rc"
csvread %1, $1, $2, $3, %2: csveof %3
csvread %4, $4: csveof %5
csvclose
csvopen "plain.csv", "w": csvwrite "a", 1: csvwrite "b": csvclose
csvopen "plain.csv", "r": csvread $5, %6, $6: csvclose)"));
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_EQ(run.Str(1), "表");  // there is no quoting: the comma splits the field
    EXPECT_EQ(run.Str(2), "示");
    EXPECT_EQ(run.Str(3), "やあ");
    // The comma inside "表,示" makes five fields out of the four written, so the read needs one more
    // variable to reach the 7.
    EXPECT_EQ(run.Num(2), 7);
    // csveof is still 0 after the first row and becomes 1 once the second and last row has been
    // read.
    EXPECT_EQ(run.Num(3), 0);
    // csvwrite takes whole expressions: -2 * 3 is worked out first and stored as -6.
    EXPECT_EQ(run.Num(4), -6);
    // $9 was never set and is written as an empty field.
    EXPECT_EQ(run.Str(4), "");
    EXPECT_EQ(run.Num(5), 1);
    std::ifstream in(game.Folder() / "plain.csv", std::ios::binary);
    const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line break stands between rows, so the last row has none after it. The file is opened in
    // binary mode so that "\r\n" is compared as written.
    EXPECT_EQ(plain, "a,1\r\nb");
    EXPECT_EQ(run.Str(5), "a");
    EXPECT_EQ(run.Num(6), 1);
    EXPECT_EQ(run.Str(6), "b");

    std::ifstream scrambled(game.Folder() / "save.csv", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(scrambled)),
                            std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // The file starts with the digit of the first field, so its first byte shows the scrambling:
    // 0x31 ^ 0x71 is 0x40.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), '1' ^ 0x71);
}

TEST(Csv, Errors) {
    struct Case {
        const char* statements;
        const char* message;
    };
    // The first case leaves a.csv open while it asks for b.csv, since one CSV at a time is the
    // limit. In the last case "nothing" is neither a variable nor a declared alias, so csvwrite
    // has no value to write.
    const Case cases[] = {
        {"csvopen \"a.csv\", \"w\": csvopen \"b.csv\", \"w\"",
         "CSVファイルを二つ同時に開こうとしました。"},
        {"csvread %1", "csvファイルを開いていません。"},
        {"csvwrite 1", "csvファイルを開いていません。"},
        {"csvopen \"missing.csv\", \"r\"", "csvファイルが開けません。"},
        {"csvopen \"a.csv\", \"x\"",
         "csvopenのモード\"x\"は使えません（r、rc、w、wcのどれかです）。"},
        {"csvopen \"a.csv\", \"w\": csvwrite nothing", "csvwriteの指定が間違っています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        GameRun run = RunScript(Game("", c.statements));
        EXPECT_EQ(run.ErrorTitle(), "エラー");
        EXPECT_EQ(run.ErrorMessage(), c.message);
    }
}

}  // namespace
}  // namespace tolv::test
