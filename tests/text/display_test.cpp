// Display statements end to end: waits, clickstr, line breaking, the in-line
// codes and the commands, with the page text and the cursor as evidence.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "core/ShiftJis.h"

namespace tolv::test {
namespace {

// 10 columns, 4 lines of 20-pixel characters (pitch 20 x 24), shown at once.
const char* kWindow = "setwindow 8, 8, 10, 4, 20, 20, 0, 4, 0, 0, 0, #000000, 0, 0, 639, 479";

// n clicks, each well after the wait it answers has begun.
std::string Clicks(int n) {
    std::string events;
    for (int i = 0; i < n; ++i)
        events += i == 0 ? "wait 1000\nclick\n" : "wait 200\nclick\n";
    return events;
}

// A game with the test window whose textgosub routine notes the page at each
// wait in $10 ("|" after each) and counts the waits in %10.
GameRun WithTextGosub(const std::string& define, const std::string& start) {
    return RunScript(Game(define + "\ntextgosub *tg", std::string(kWindow) + "\n" + start) +
                     "*tg\ninc %10\ngettext $9\nadd $10, $9\nadd $10, \"|\"\ntexec\nreturn\n");
}

TEST(DisplayStatement, ClickAndPageWaits) {
    // あい@う: the wait comes after い and う follows on the same line.
    GameRun stopped = RunScript(Game("", std::string(kWindow) + "\nあい@う"));
    EXPECT_EQ(stopped.exit, ExitKind::InputExhausted);
    EXPECT_EQ(SjisToUtf8(stopped.engine->play.backlog.CurrentPage()), "あい");

    GameRun run =
        RunScript(Game("", std::string(kWindow) + "\nあい@う\nえ\\\nお\ngettext $1\ngetlog $2, 1"),
                  Clicks(2));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // The page wait committed "あいう" and "え"; "お" starts the new page at
    // the top left and its line feed ends the statement.
    EXPECT_EQ(run.Str(2), "あいう\nえ");
    EXPECT_EQ(run.Str(1), "お");
    EXPECT_EQ(run.engine->play.textWindow.cursor.line, 1);
    EXPECT_EQ(run.engine->play.textWindow.cursor.column, 0);

    // At speed 0 each listed click goes to the next click wait.
    GameRun listed = RunScript(Game("", std::string(kWindow) + "\nあ@い@う"), "click\nclick\n");
    EXPECT_EQ(listed.exit, ExitKind::End) << listed.ErrorMessage();
}

TEST(DisplayStatement, ClickstrWaitsAfterARun) {
    struct Case {
        const char* clickstr;
        const char* text;
        const char* pages;  // the page at each wait
    };
    const Case cases[] = {
        {"。」", "です。」ね", "です。」|"}, {"。", "です。」ね", "です。|"},
        {"。", "あ。。い", "あ。。|"},       {"。", "あ_。い", ""},
        {"。", "あ。@い", "あ。|"},  // the written wait takes the place of clickstr's
    };
    for (const Case& c : cases) {
        GameRun run = WithTextGosub(std::string("clickstr \"") + c.clickstr + "\", 0", c.text);
        ASSERT_EQ(run.exit, ExitKind::End) << c.text << ": " << run.ErrorMessage();
        EXPECT_EQ(run.Str(10), c.pages) << c.clickstr << " " << c.text;
    }
}

TEST(DisplayStatement, TextGosubContinuesTheLineAndTexecEndsIt) {
    // After the clickstr wait the routine changes %1: the rest of the line is
    // collected again from just after "。", so it shows the new value.
    GameRun run = RunScript(
        Game("clickstr \"。\", 0\ntextgosub *tg",
             std::string(kWindow) + "\nmov %1, 1\nです。%1\nあ@\nい\\\nう\ngettext $1\nispage %2") +
        "*tg\nmov %1, 7\ntexec\nreturn\n");
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // texec made the line feed after "あ@" (the last thing on its line) and
    // cleared the page at "い\".
    EXPECT_EQ(run.Str(1), "う");
    EXPECT_EQ(SjisToUtf8(*run.engine->play.backlog.Page(1)), "です。７\nあ\nい");
    EXPECT_EQ(run.Num(2), 1);
}

TEST(DisplayStatement, KinsokuTakesACharacterAlongAndIndentFollows) {
    auto cursorAfter = [](const std::string& define, const std::string& text) {
        GameRun run = RunScript(Game(define, std::string(kWindow) + "\n" + text));
        EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
        const TextCursor c = run.engine->play.textWindow.cursor;
        return std::make_pair(c.line, c.column);
    };
    // Ten columns: "、" would start line 1, so "九" goes down with it. A
    // statement ending in "/" keeps the cursor where the text stopped.
    const std::string text = "一二三四五六七八九十、/";
    EXPECT_EQ(cursorAfter("", text), std::make_pair(1, 2));
    EXPECT_EQ(cursorAfter("", "kinsoku off\n" + text), std::make_pair(1, 1));
    EXPECT_EQ(cursorAfter("", "indent 2\n" + text), std::make_pair(1, 4));
    // A full last line runs out of lines.
    GameRun full = RunScript(Game("", std::string(kWindow) + "\n" + std::string(80, '0')));
    EXPECT_EQ(full.ErrorMessage(), "文字が枠をはみ出してしまいました。");
}

TEST(DisplayStatement, AClickFinishesTheLineAndClickskippageThePage) {
    // 100 ms a character; the click at 700 ms falls inside "あいうえお".
    const std::string start = "textspeed 100\nあいうえお@かき\nあ\\";
    GameRun line = RunScript(Game("", start), "at 700\nclick\n");
    EXPECT_EQ(line.exit, ExitKind::InputExhausted);  // the "@" still waits
    EXPECT_EQ(SjisToUtf8(line.engine->play.backlog.CurrentPage()), "あいうえお");
    EXPECT_LT(line.platform->Now(), 1000u);

    GameRun page = RunScript(Game("clickskippage", start), "at 700\nclick\nwait 2000\nclick\n");
    EXPECT_EQ(page.exit, ExitKind::End) << page.ErrorMessage();
    EXPECT_LT(page.platform->Now(), 2800u);  // no waiting up to the "\"
}

TEST(DisplayStatement, ButtonsBracesSlashAndColours) {
    GameRun run =
        RunScript(Game("", std::string(kWindow) + "\n<1あいう>と<えお>{%10,5,$3,文字 , %11, -2}\n"
                                                  "gettextbtnstr $1, 2\ngettextbtnstr $2, 1\n"
                                                  "gettextbtnstr $4, 3\ntextexbtn 2, \"P1\"\n"
                                                  "setcolor 7, #102030\nか/\nき&7\n"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    const DisplayProgress& progress = run.engine->play.display;
    EXPECT_EQ(run.Str(1), "えお");
    EXPECT_EQ(run.Str(2), "あいう");
    EXPECT_EQ(run.Str(4), "");
    ASSERT_EQ(progress.buttons.size(), 2u);
    EXPECT_EQ(progress.buttons[1].extended, "P1");
    EXPECT_EQ(progress.buttons[0].x, 8);
    EXPECT_EQ(progress.buttons[0].endX, 8 + 3 * 20 - 1);
    EXPECT_EQ(run.Num(10), 5);
    EXPECT_EQ(run.Num(11), -2);
    EXPECT_EQ(run.Str(3), "文字");
    // "か/" and "き" share a line; "&7" leaves the colour for what follows.
    EXPECT_EQ(SjisToUtf8(run.engine->play.backlog.CurrentPage()), "あいうとえお\nかき\n");
    EXPECT_EQ(run.engine->play.textWindow.TextColour(), 0x102030);
}

TEST(DisplayStatement, RubyWiderThanItsBase) {
    GameRun run = RunScript(Game("", std::string(kWindow) + "\nrubyon\n(漢/かんじかんじ)字/"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // Six ruby characters of 10 pixels over a 20-pixel base: 40 pixels more,
    // two columns.
    EXPECT_EQ(run.engine->play.textWindow.cursor.column, 4);
    EXPECT_EQ(SjisToUtf8(run.engine->play.backlog.CurrentPage()), "(漢/かんじかんじ)字");
    // The ruby lies above the base line: coverage in the 10 rows over it.
    const Engine& e = *run.engine;
    const int baseTop = 8 + 24 - 20;  // rubyon sets the base low in its cell
    int covered = 0;
    for (int y = baseTop - 10; y < baseTop; ++y)
        for (int x = 8; x < 8 + 80; ++x)
            covered +=
                e.screen
                    .textCoverage[static_cast<size_t>(e.screen.height - 1 - y) * e.screen.width +
                                  x] > 0;
    EXPECT_GT(covered, 20);
}

TEST(DisplayStatement, GettagReadsTheTagAndStepsOverIt) {
    TestGame game;
    game.File("0.txt", Game("pretextgosub *pre\nzenkakko",
                            std::string(kWindow) + "\n[名前/3]台詞\n【太郎】やあ\n普通") +
                           "*pre\ngettag $1, %2, $3\nadd $4, $1\nadd $4, \"|\"\nreturn\n");
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Str(4), "名前|太郎||");
    const std::vector<std::string> text = {"台詞", "やあ", "普通"};
    EXPECT_EQ(run.Text(), text);
}

TEST(DisplayStatement, Linepage2Threshold) {
    TestGame game;
    game.File("0.txt", Game("linepage2 2", std::string(kWindow) + "\nあ\nい\nう\nえ"));
    GameRun run = game.Run(Clicks(4));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    // Lines 0 and 1 end with a click wait, line 2 (4 - 2) with a page wait.
    const std::vector<std::string> want = {"あ@", "い@", "う\\", "え@"};
    EXPECT_EQ(run.Text(), want);
}

TEST(DisplayStatement, Errors) {
    struct Case {
        std::string define, start, title, message;
    };
    const std::string w = std::string(kWindow) + "\n";
    const Case cases[] = {
        {"", "textmode 0\nあ", "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。"},
        {"", "locate 30, 0\nあ", "エラー！", "文字がウィンドウからはみ出ました"},
        {"", w + "あ/い", "エラー", "表示文中の、/の次は改行文字でなければなりません。"},
        {"", w + "{%1 2}", "エラー", "表示文中の{}の指定が間違っています。"},
        {"", w + "{%4096,2}", "エラー", "表示文中の{}の指定が間違っています。"},
        {"", w + "{$1,あ", "エラー", "表示文中の{}の指定が間違っています。"},
        {"", w + "&256", "エラー", "表示文中の&の色番号は0-255です。"},
        {"", w + "(漢/かん", "エラー", "表示文中のルビ指定（ ( / ) ）が閉じていません。"},
        {"", w + "<あ", "エラー", "表示文中の<に対応する>がありません。"},
        {"", w + "<" + std::string(256, 'x') + ">", "エラー",
         "テキストボタンの文字列は255バイトまでです。"},
        {"", "for %1 = 0 to 100\n<xx>/\nnext", "エラー",
         "テキストボタンは１ページに100個までです。"},
        {"", w + "br\nbr\nbr\nbr", "エラー", "文字が枠をはみ出してしまいました。"},
        {"", "kinsoku maybe", "エラー", "kinsoku命令にはonかoffを指定してください。"},
        {"", "setcolor 256, \"#000000\"", "エラー", "setcolorの番号は0-255です"},
        {"", "linkcolor \"000000\", \"#000000\"", "エラー",
         "linkcolor命令の第一引数はリンク部分の#カラー指定です。"},
        {"", "linkcolor \"#000000\", \"0\"", "エラー",
         "linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。"},
        {"", "gettext %1", "構文エラー", "gettextの引数は文字変数です。"},
        {"", "getlogtext %1, 0", "構文エラー", "getlogtextの引数は文字変数です。"},
        {"", "gettextbtnstr %1, 0", "構文エラー", "gettextbtnstrの第１引数は文字変数です。"},
        {"", "gettag 5", "エラー", "gettag指定が間違っています。"},
        {"textgosub *tg", w + "あ@\n*tg\ntextclear\nあ@", "スタックエラー",
         "textgosub処理のせいでスタックが溢れました。"},
    };
    for (const Case& c : cases) {
        GameRun run = RunScript(Game(c.define, c.start));
        EXPECT_EQ(run.exit, ExitKind::Error) << c.message;
        EXPECT_EQ(run.ErrorTitle(), c.title) << c.message;
        EXPECT_EQ(run.ErrorMessage(), c.message) << c.start;
    }
}

TEST(DisplayStatement, HugeNumbersStayInBounds) {
    // An indent past the window puts the next character outside it.
    GameRun run =
        RunScript(Game("", std::string(kWindow) + "\nindent 2147483647\n一二三四五六七八九十一二"));
    EXPECT_EQ(run.ErrorMessage(), "文字がウィンドウからはみ出ました");
    GameRun ruby =
        RunScript(Game("", std::string(kWindow) + "\nrubyon 2147483647, 2147483647\n(漢/かんじ)"));
    EXPECT_EQ(ruby.exit, ExitKind::Error);
}

TEST(DisplayStatement, StatementsEndingInsideACode) {
    // None of these reads past the statement or fails.
    for (const char* text : {"#12", "!", "!w", "!s", "&", "{}", "あ_", "!sd",
                             "<99999999999ああ><いい>", "!s99999999999"}) {
        GameRun run = RunScript(Game("", std::string(kWindow) + "\n" + text));
        EXPECT_EQ(run.exit, ExitKind::End) << text << ": " << run.ErrorMessage();
    }
}

}  // namespace
}  // namespace tolv::test
