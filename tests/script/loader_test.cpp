// Loading the script: numbered files, header line, error box text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "TestGame.h"
#include "script/Script.h"

namespace tolv::test {
namespace {

// One first line of a script with the screen size and global border it must lead to.
struct HeaderCase {
    const char* firstLine;
    int width, height, border;
};

TEST(LoadScript, HeaderLineSetsScreenAndGlobalBorder) {
    // Each option changes only its own setting: ";value50" keeps 640 by 480 and ";mode800" keeps
    // the border of 200. "value" with no digits after it gives 0, not the default 200.
    const HeaderCase cases[] = {
        {";mode400,value100", 400, 300, 100},
        {";value50", 640, 480, 50},
        {";mode800", 800, 600, 200},
        {";mode320,value3000", 320, 240, 3000},
        {";MODE800", 640, 480, 200},   // capitals are not a header
        {" ;mode800", 640, 480, 200},  // nor is a header after a blank
        {";mode800,value", 800, 600, 0},
        {";value99999", 640, 480, 4096},  // clamped to the variables that exist
        {"; plain comment", 640, 480, 200},
    };
    for (const HeaderCase& c : cases) {
        // The header counts only as the very first line, so it goes in front of the text that Game
        // builds.
        GameRun run = RunScript(std::string(c.firstLine) + "\n" + Game("", ""));
        SCOPED_TRACE(c.firstLine);
        EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
        EXPECT_EQ(run.engine->screen.width, c.width);
        EXPECT_EQ(run.engine->screen.height, c.height);
        // The size has to reach the window's client area and the display as well as the screen
        // settings, or drawing and window would disagree.
        EXPECT_EQ(run.platform->clientWidth, c.width);
        EXPECT_EQ(run.platform->clientHeight, c.height);
        EXPECT_EQ(run.engine->vars.globalBorder, c.border);
        EXPECT_EQ(run.engine->screen.display.width, c.width);
    }
}

// The jump leads from one file into the next, so the error must be reported against 1.txt, with
// lines counted from that file's own start.
TEST(LoadScript, ErrorNamesFileAndLineWithExcerpt) {
    TestGame game;
    game.File("0.txt", Game("", "goto *second"));
    game.File("1.txt", "*second\n; a comment\nbogus 1\n");
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::Error);
    EXPECT_EQ(run.engine->error->file, "1.txt");
    EXPECT_EQ(run.engine->error->line, 3);
    // The excerpt marks the two earlier lines with "|" and the failing one with ">". The failing
    // line ends before its argument, so the "1" does not appear.
    EXPECT_EQ(run.engine->error->text,
              "不正な命令\"bogus\"です。\n\n1.txt line:3\n\n|*second\n|; a comment\n>bogus ");
    EXPECT_EQ(run.ErrorTitle(), "構文エラー");
    ASSERT_EQ(run.platform->boxes.size(), 1u);
    EXPECT_EQ(run.platform->boxes[0].title, "構文エラー");
}

// Names may have two digits, and the missing 01 and 02 do not end the search. The error gives the
// name as the file has it, "03.txt".
TEST(LoadScript, ZeroPaddedNamesAndGapsBetweenFiles) {
    TestGame game;
    game.File("00.txt", Game("", "goto *third"));
    game.File("03.txt", "*third\nbogus\n");
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::Error);
    EXPECT_EQ(run.engine->error->file, "03.txt");
    EXPECT_EQ(run.engine->error->line, 2);
}

TEST(LoadScript, ErrorOnFirstLinesShowsWhatPrecedesIt) {
    GameRun run = RunScript("*define\nbogus");
    ASSERT_EQ(run.exit, ExitKind::Error);
    // So near the top of the script the layout differs: the one preceding line has no "|" and
    // follows the position without a blank line.
    EXPECT_EQ(run.engine->error->text,
              "不正な命令\"bogus\"です。\n\n0.txt line:2\n*define\n>bogus");
}

TEST(LoadScript, WindowsLineEndsAndMissingFinalLineFeed) {
    GameRun run = RunScript("*define\r\ngame\r\n*start\r\nmov %1, 7\r\nend");
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 7);
    // The text has no line feed after its last "end", so loading adds one and then a zero byte.
    // Together with the removal of every carriage return, this lets the readers look for a line
    // feed alone.
    EXPECT_EQ(run.engine->defs.script.buffer.back(), '\0');
    EXPECT_EQ(run.engine->defs.script.buffer[run.engine->defs.script.buffer.size() - 2], '\n');
    EXPECT_EQ(run.engine->defs.script.buffer.find('\r'), std::string::npos);
}

TEST(LoadScript, FileNamesMatchWithoutRegardToCase) {
    TestGame game;
    game.File("0.TXT", Game("", "mov %1, 1"));
    GameRun run = game.Run();
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 1);
}

TEST(LoadScript, BadScriptsGiveAClearError) {
    // An empty message means that the script must run to a normal end.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The binary case gives its length, 16, because the bytes contain zeros that would otherwise
    // cut the string short. The lead byte 0x81 before a line feed must not take that line feed as
    // its second half: "end" would then become part of the text, and the run would go off the end
    // of the file.
    const Case cases[] = {
        {"empty", "", "ラベル*defineは存在しません"},
        {"no define", "*start\nend\n", "ラベル*defineは存在しません"},
        {"no start", "*define\ngame\n", "ラベル*startは存在しません"},
        {"runs off the end", "*define\ngame\n*start\n", "ファイルの終端に達しました。"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "ラベル*defineは存在しません"},
        {"lead byte at end of line", "*define\ngame\n*start\n\x82\xa0\x81\nend", ""},
        {"lead byte at end of file", "*define\ngame\n*start\n\x81", "ファイルの終端に達しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        // RawFile rather than File, because the table holds Shift-JIS and binary bytes.
        game.RawFile("0.txt", c.bytes);
        GameRun run = game.Run();
        EXPECT_EQ(run.ErrorMessage(), c.message);
        EXPECT_EQ(run.exit, *c.message ? ExitKind::Error : ExitKind::End);
    }
}

TEST(GameFiles, OnlyRegularFilesAreRead) {
    // A FIFO, a link to an endless device and a folder where a file should
    // be: each is refused at once with the file's own error.
    const std::string script = Game("", "mov %1, 1");
    // Opening a FIFO to read blocks until something writes to it, so a loader that simply opened
    // it would hang here. ASSERT_EQ returns from the lambda alone; the test itself goes on.
    auto fifo = [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    // Reading /dev/zero never reaches an end, so a read until end of file would fill the memory.
    auto zero = [](const std::filesystem::path& p) {
        std::filesystem::create_symlink("/dev/zero", p);
    };
    auto folder = [](const std::filesystem::path& p) { std::filesystem::create_directory(p); };
    // 2200000000 is above 2147483647, the largest signed 32-bit number, and the size alone must be
    // enough to refuse the file.
    auto huge = [](const std::filesystem::path& p) {
        std::ofstream(p) << "";
        std::filesystem::resize_file(p, 2200000000);  // sparse: takes no disk
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* file;
        std::string script;
        const char* message;  // "" = the run goes on
    };
    // A script that cannot be read stops the run, and so does a CSV that cannot be opened. An
    // unreadable config.txt, INI or readfile source is passed over silently.
    const Case cases[] = {
        {"FIFO script", fifo, "0.txt", "", "スクリプトファイル0.txtを読めません。"},
        {"/dev/zero script", zero, "0.txt", "", "スクリプトファイル0.txtを読めません。"},
        {"folder script", folder, "0.txt", "", "スクリプトファイル0.txtを読めません。"},
        {"2.2 GB script", huge, "0.txt", "",
         "スクリプトファイル0.txtが大きすぎます（スクリプト全体で2GBまで）。"},
        {"FIFO config.txt", fifo, "config.txt", script, ""},
        {"FIFO CSV", fifo, "a.csv", Game("", "csvopen \"a.csv\", \"r\""),
         "csvファイルが開けません。"},
        {"/dev/zero INI", zero, "a.ini", Game("", "getini $1, \"a.ini\", \"s\", \"k\""), ""},
        {"/dev/zero readfile", zero, "a.txt", Game("", "readfile $1, \"a.txt\""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        // With no script given, the odd file is 0.txt itself. It must not exist beforehand, since
        // mkfifo, the link and the folder are all made at that path.
        if (!c.script.empty()) game.File("0.txt", c.script);
        c.make(game.Folder() / c.file);
        GameRun run = game.Run();
        EXPECT_EQ(run.ErrorMessage(), c.message);
        EXPECT_EQ(run.exit, *c.message ? ExitKind::Error : ExitKind::End);
    }
}

TEST(LoadScript, NoScriptAtAll) {
    TestGame game;
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::Error);
    EXPECT_EQ(run.ErrorTitle(), "スクリプトエラー");
    EXPECT_NE(run.ErrorMessage().find("0.txt"), std::string::npos);
    // No script was loaded, so there is no position to turn into a file name.
    EXPECT_EQ(run.engine->error->file, "");
}

TEST(PositionToFileLine, CountsLinesFromTheStartOfEachFile) {
    // Each table entry is the position of a file's last byte. File 0 covers 0 to 3, file 1 has the
    // same end and so holds nothing, and file 2 covers 4 to 8.
    Script s;
    s.buffer = std::string("a\nb\nc\nd\n\n") + '\0';
    s.fileTable.fill(0);
    s.fileTable[0] = 3;  // "a\nb\n"
    s.fileTable[1] = 3;  // an empty file
    s.fileTable[2] = 8;
    s.fileTable[99] = 16777215;
    EXPECT_EQ(PositionToFileLine(s, 0).line, 1);
    EXPECT_EQ(PositionToFileLine(s, 2).line, 2);
    EXPECT_EQ(PositionToFileLine(s, 5).file, 2);
    EXPECT_EQ(PositionToFileLine(s, 5).line, 1);
    EXPECT_EQ(PositionToFileLine(s, 7).line, 2);
}

}  // namespace
}  // namespace tolv::test
