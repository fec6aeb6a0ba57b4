// The debugging aids on the headless engine: each command and variable read
// a line while the window is open, the same lines in debuglog.txt with the
// debug log on, step mode's box after each command, and nothing at all
// while the window is closed.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "core/WholeFiles.h"
#include "engine/MenuBarActions.h"

namespace tolv::test {
namespace {

const char kScript[] =
    "*define\nnumalias hp, 7\ndim ?3[2]\ngame\n*start\nmov %1, 5\ndebuglog 1\n"
    "mov $2, \"文字\"\nmov %4, %1 + hp + ?3[1]\nmov $5, $2\ndebuglog 0\nmov %6, %1\nend\n";

TEST(DebugAids, LinesOfCommandsAndReads) {
    struct Case {
        bool open, step;
    };
    // Step mode is tried only with the window open. The first case is the control: the same
    // script, `debuglog 1` included, with the window closed.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.open) + std::to_string(c.step));
        TestGame game;
        game.File("0.txt", kScript);
        // The flags are set before the script starts, which is why the commands of the define
        // block are in the expected lines too.
        game.Before([c](Engine& e) {
            e.debug.open = c.open;
            e.debug.stepMode = c.step;
        });
        std::string answers;
        // Twelve answers are more than the ten boxes expected, so a box too many shows up in the
        // count below instead of waiting for an answer.
        for (int i = 0; i < 12; ++i)
            answers += "answer ok\n";
        GameRun run = game.Run(c.step ? answers : "");
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.exit, ExitKind::End);
        const Engine& e = *run.engine;
        std::vector<std::string> lines(e.debug.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = SjisToUtf8(e.debug.lines[i]);
        const std::vector<std::string> logged = {
            "0.txt:8: mov",
            "0.txt:9: mov",
            "数字変数%1へアクセス：値5",
            "エイリアスhpへアクセス：値7",
            "配列変数?3へアクセス：値0",
            "0.txt:10: mov",
            "文字列変数$2へアクセス：値\"文字\"",
            "0.txt:11: debuglog",
        };
        std::vector<std::string> all = {"0.txt:2: numalias", "0.txt:3: dim", "0.txt:4: game",
                                        "0.txt:6: mov", "0.txt:7: debuglog"};
        all.insert(all.end(), logged.begin(), logged.end());
        all.insert(all.end(), {"0.txt:12: mov", "数字変数%1へアクセス：値5", "0.txt:13: end"});
        EXPECT_EQ(lines, c.open ? all : std::vector<std::string>{});
        // From here on the reference e points to a destroyed engine, so everything needed from it
        // has to be copied before this line.
        run.engine.reset();  // the log is closed with the engine
        auto file = ReadWholeFile(game.Folder() / "debuglog.txt");
        // With the window closed the file must not even be created, although the script asks for
        // the log.
        if (!c.open) {
            EXPECT_FALSE(file.has_value());
            continue;
        }
        ASSERT_TRUE(file.has_value());
        // The file holds Shift_JIS text with CR LF line ends, so the UTF-8 expectations are
        // converted line by line.
        std::string expected;
        for (const std::string& line : logged)
            expected += Utf8ToSjis(line) + "\r\n";
        EXPECT_EQ(*file, expected);
        // One box after each command but `end`, each answered.
        EXPECT_EQ(run.platform->boxes.size(), c.step ? 10u : 0u);
        if (c.step) {
            EXPECT_EQ(run.platform->boxes[0].title, "ステップ実行");
            EXPECT_EQ(run.platform->boxes[0].text, "ステップ実行中");
        }
    }
}

TEST(DebugAids, PlacesInNumberedFiles) {
    TestGame game;
    game.File("0.txt", "*define\ngame\n*start\ngoto *b\n");
    game.File("1.txt", "mov %1, 1\n*b\nmov %2, 2\n");
    game.File("3.txt", "\nmov %3, 3\nend\n");
    game.Before([](Engine& e) { e.debug.open = true; });
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    const Engine& e = *run.engine;
    std::vector<std::string> lines;
    for (size_t i = 0; i < e.debug.lines.size(); ++i)
        lines.push_back(SjisToUtf8(e.debug.lines[i]));
    EXPECT_EQ(lines, (std::vector<std::string>{"0.txt:2: game", "0.txt:4: goto", "1.txt:3: mov",
                                               "3.txt:2: mov", "3.txt:3: end"}));
}

TEST(DebugAids, MenuEntriesWithTheMarkerFile) {
    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        TestGame game;
        if (marker) game.RawFile("31415926", "");
        game.File("0.txt", "*define\ngame\n*start\nwait 100\nmov %1, 1\nmov %2, 2\nend\n");
        // The same two menu choices are sent in both passes. Without the marker file they must
        // change nothing.
        GameRun run = game.Run("menu 40101\nmenu 40102\n");
        ASSERT_EQ(run.ErrorMessage(), "");
        Engine& e = *run.engine;
        EXPECT_EQ(e.defs.menu.Find(kMenuDebugLog) != nullptr, marker);
        EXPECT_EQ(e.debug.open, marker);
        EXPECT_EQ(e.debug.stepMode, marker);
        if (!marker) continue;
        EXPECT_TRUE(e.defs.menu.Find(kMenuDebugWindow)->checked);
        EXPECT_FALSE(e.defs.menu.Find(kMenuDebugLog)->checked);
        // After the wait that took the choices: a box after it and each mov.
        EXPECT_EQ(run.platform->boxes.size(), 3u);
        // Keeps the index below from reading an empty list, which would end the test with a crash
        // instead of a failure.
        ASSERT_GE(e.debug.lines.size(), 2u);
        EXPECT_EQ(SjisToUtf8(e.debug.lines[0]), "0.txt:5: mov");
    }
}

}  // namespace
}  // namespace tolv::test
