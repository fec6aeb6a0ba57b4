// What outlives a play, on the headless engine: global variables, read
// marks, "envdata" and the two logs, written by one run and found by the next.
#include <gtest/gtest.h>

#include <fstream>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "engine/persist/PersistentData.h"
#include "engine/script/ScriptLoader.h"
#include "files/GameFiles.h"

namespace tolv::test {
namespace {

namespace fs = std::filesystem;

std::string Int(int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i) & 0xFF));
    return out;
}

TEST(GlobalData, GlobalVariablesCarryOverWithGlobalon) {
    for (const bool on : {true, false}) {
        TestGame game;
        game.File("0.txt", Game(on ? "globalon" : "", "add %300, 5\nmov $301, \"あ\"\nmov %1, 1"));
        GameRun first = game.Run();
        ASSERT_EQ(first.ErrorMessage(), "");
        EXPECT_EQ(fs::exists(game.Folder() / "gloval.sav"), on);
        GameRun second = game.Run();
        EXPECT_EQ(second.Num(300), on ? 10 : 5) << on;
        if (on) {
            // %200 ... %4095, each an int and a text.
            const std::string bytes = *ReadWholeFile(game.Folder() / "gloval.sav");
            EXPECT_EQ(bytes.substr(100 * 5, 4), Int(10));
            EXPECT_EQ(bytes.substr(101 * 5, 4 + 3), Int(0) + Utf8ToSjis("あ") + '\0');
            EXPECT_EQ(bytes.size(), (4096u - 200u) * 5 + 2);
        }
    }
}

TEST(GlobalData, ReadMarksSizeAndRoundTrip) {
    ReadMarks marks;
    marks.Create(1003);
    EXPECT_EQ(marks.bits.size(), 125u);
    marks.Mark(999);
    marks.Mark(1001);
    EXPECT_TRUE(marks.IsRead(999));
    EXPECT_FALSE(marks.IsRead(1001));
    EXPECT_EQ(marks.bits[124], 0x80);

    // Read text is remembered from one run to the next.
    TestGame game;
    game.File("0.txt", Game("kidokuskip", "mov %1, 1\nend\n*never\nmov %2, 2"));
    game.Run();
    const std::string bits = *ReadWholeFile(game.Folder() / "kidoku.dat");
    GameRun again = game.Run();
    EXPECT_EQ(again.engine->global.readMarks.bits.size(),
              static_cast<size_t>(again.engine->defs.script.length / 8));
    EXPECT_TRUE(again.engine->global.readMarks.IsRead(again.engine->defs.labels.Find("start")));
    EXPECT_FALSE(again.engine->global.readMarks.IsRead(again.engine->defs.labels.Find("never")));
    EXPECT_EQ(bits.size(), static_cast<size_t>(again.engine->defs.script.length / 8));
}

// "envdata" written by hand: the 14 items in order.
std::string EnvData(int32_t soundOn, int32_t textSpeed, int32_t autoWait, const std::string& face,
                    const std::string& saveFolder = "") {
    return Int(0) + Int(soundOn) + Int(textSpeed) + Int(0) + face + '\0' + Int(1) + '\0' + Int(10) +
           Int(20) + Int(30) + Int(1) + Int(0) + saveFolder + '\0' + Int(autoWait);
}

TEST(GlobalData, ASaveFolderFromEnvdataStaysInTheGameFolder) {
    // A folder below the game folder is kept; one that leaves it is not
    // followed, and the saves stay in the game folder.
    struct Case {
        const char* folder;
        const char* kept;
    };
    for (const Case& c : {Case{"saves", "saves"}, Case{"saves\\old", "saves\\old"},
                          Case{"..\\..\\escaped", ""}, Case{"saves\\..\\..\\x", ""},
                          Case{"\\tmp", ""}, Case{"/tmp", ""}, Case{"C:\\games", ""}}) {
        TestGame game;
        game.RawFile("envdata", EnvData(1, 1, 0, "", c.folder));
        game.File("0.txt", Game("", "savegame 1"));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "") << c.folder;
        EXPECT_EQ(run.engine->defs.saves.folder, c.kept) << c.folder;
        if (std::string(c.kept).empty()) {
            EXPECT_TRUE(fs::exists(game.Folder() / "save1.dat")) << c.folder;
        }
    }
}

TEST(GlobalData, SettingsAreAppliedAtTheStart) {
    TestGame game;
    game.RawFile("envdata", EnvData(0, 2, 99999, "NoSuchFace"));
    game.File("0.txt", Game("", ""));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    EXPECT_FALSE(e.settings.soundOn);
    EXPECT_EQ(e.settings.textSpeedChoice, 2);
    EXPECT_EQ(e.settings.seVolume, 20);
    EXPECT_EQ(e.settings.autoWait, 0);  // 99999 stands for 0
    ASSERT_NE(e.defs.menu.Find(kMenuWaveOff), nullptr);
    EXPECT_TRUE(e.defs.menu.Find(kMenuWaveOff)->checked);
    EXPECT_TRUE(e.defs.menu.Find(kMenuTextFast)->checked);
    // A face no longer installed is the text face anyway; no font command is posted.
    EXPECT_EQ(e.settings.fontFace, "NoSuchFace");
    EXPECT_EQ(e.window.tickedFont, kMenuFontDefault);
    // The auto-mode wait 0 goes back out as 99999; a stored 0 leaves the
    // wait at its start value.
    const std::string written = *ReadWholeFile(game.Folder() / "envdata");
    EXPECT_EQ(written.substr(written.size() - 4), Int(99999));
    game.RawFile("envdata", EnvData(1, 1, 0, ""));
    EXPECT_EQ(game.Run().engine->settings.autoWait, 1000);
}

TEST(GlobalData, TheLogs) {
    NameLog log;
    log.Add("Pic\\One.BMP");
    log.Add("two/b.jpg");
    const std::string text = LogFileText(log);
    EXPECT_EQ(text.substr(0, 2), "2\n");
    EXPECT_EQ(text.find("one"), std::string::npos);  // masked
    EXPECT_EQ(text[2], '"');
    EXPECT_EQ(text[3], static_cast<char>('p' ^ kScriptMask));
    NameLog back;
    ParseLogFile(text, back);
    EXPECT_EQ(back.Entries(), log.Entries());

    // A picture shown with filelog on is found by fchk in a later run, in
    // lower case with forward slashes.
    TestGame game;
    fs::create_directories(game.Folder() / "Pics");
    Surface s;
    s.Create(4, 4);
    s.WriteBmp(game.Folder() / "Pics" / "Tree.BMP");
    game.File("0.txt", Game("filelog\nlabellog",
                            "lsp 1, \"Pics\\Tree.BMP\", 0, 0\ngoto *there\n*there\n"
                            "if fchk \"pics/tree.bmp\" mov %1, 1\n"
                            "if lchk *there mov %2, 1"));
    GameRun first = game.Run();
    EXPECT_EQ(first.Num(1), 1);
    EXPECT_TRUE(fs::exists(game.Folder() / "Tolvflog.dat"));
    EXPECT_TRUE(fs::exists(game.Folder() / "Tolvllog.dat"));
    game.File("0.txt", Game("filelog\nlabellog",
                            "if fchk \"pics/tree.bmp\" mov %1, 1\n"
                            "if lchk *there mov %2, 1\nend\n*there"));
    GameRun second = game.Run();
    EXPECT_EQ(second.Num(1), 1);
    EXPECT_EQ(second.Num(2), 1);
}

TEST(GlobalData, WhenTheFilesAreWritten) {
    // Once a wait has lasted over a second (not before), and at a button
    // wait's time-out; every end of a run writes them too, an error's included.
    struct Case {
        const char* name;
        std::string start;
        const char* events;
        bool atTheFrame;
    };
    const Case cases[] = {
        {"a short click wait", "click\nprint 1", "wait 500\nclick\n", false},
        {"a long click wait", "click\nprint 1", "wait 1500\nclick\n", true},
        {"a button time-out", "btntime 300\nbtnwait %0\nprint 1", "", true},
    };
    for (const Case& c : cases) {
        TestGame game;
        game.File("0.txt", Game("globalon", "mov %300, 7\n" + c.start + "\nmov %1, 1 / 0"));
        bool atFrame = false;
        game.Before([&](Engine& e) {
            auto* p = dynamic_cast<HeadlessPlatform*>(&e.platform.window);
            p->onPresent = [&](const Surface&) {
                if (e.vars.num[300] == 7) atFrame = fs::exists(game.Folder() / "gloval.sav");
            };
        });
        GameRun run = game.Run(c.events);
        EXPECT_EQ(run.exit, ExitKind::Error) << c.name;
        EXPECT_EQ(atFrame, c.atTheFrame) << c.name;
        EXPECT_TRUE(fs::exists(game.Folder() / "gloval.sav")) << c.name;
        EXPECT_TRUE(fs::exists(game.Folder() / "envdata")) << c.name;
    }
}

TEST(GlobalData, LogsGrowAndMoveWithSavedir) {
    NameLog many;
    for (int i = 0; i < 10001; ++i)
        many.Add("name" + std::to_string(i) + std::string(600, 'x'));
    NameLog back;
    ParseLogFile(LogFileText(many), back);
    EXPECT_EQ(back.Entries().size(), 10001u);
    EXPECT_EQ(back.Entries().back(), many.Entries().back());
    // A count larger than the names present gives the names present.
    NameLog few;
    ParseLogFile("99999999\n\"" + std::string(1, static_cast<char>('a' ^ kScriptMask)) + "\"", few);
    EXPECT_EQ(few.Entries(), std::vector<std::string>{"a"});
    // A huge count and no quote: nothing, at once.
    ParseLogFile("4000000000;x", few);
    EXPECT_TRUE(few.Entries().empty());

    TestGame game;
    fs::create_directories(game.Folder() / "sv");
    game.File("0.txt", Game("savedir \"sv\"\nlabellog", "goto *here\n*here"));
    game.Run();
    EXPECT_TRUE(fs::exists(game.Folder() / "sv" / "Tolvllog.dat"));
    EXPECT_FALSE(fs::exists(game.Folder() / "Tolvllog.dat"));
}

TEST(GlobalData, DamagedFilesGiveTheDefaults) {
    TestGame game;
    game.RawFile("gloval.sav", Int(5) + std::string(3000, 'q') + '\0' + Int(6) + "ab");
    game.RawFile("envdata", Int(1) + Int(0));  // cut short: nothing applied
    game.RawFile("Tolvflog.dat", "12\n\"");
    game.File("0.txt", Game("globalon\nfilelog", ""));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(200), 5);
    EXPECT_EQ(run.engine->vars.str[200].size(), 2047u);
    EXPECT_EQ(run.Num(201), 6);
    EXPECT_EQ(run.Str(201), "ab");
    EXPECT_EQ(run.Num(202), 0);
    EXPECT_TRUE(run.engine->settings.soundOn);
    EXPECT_FALSE(run.engine->window.fullScreen);
    // Only the pictures this run loaded (the wait cursors and the backlog
    // arrows, "uoncur.bmp" and the like) are in the file log.
    for (const std::string& name : run.engine->global.fileLog.Entries())
        EXPECT_TRUE(name.find("cursor") != std::string::npos ||
                    name.find("cur.bmp") != std::string::npos)
            << name;
}

TEST(GlobalData, FilesLargerThanTheirFormatAreNotRead) {
    // Larger than their format can hold (sparse files: nothing is written to
    // the disk), each counts as damaged and gives the defaults at once.
    TestGame game;
    game.File("0.txt", Game("globalon\nfilelog\nkidokuskip", "mov %1, 1"));
    const std::pair<const char*, uintmax_t> files[] = {{"envdata", uintmax_t{1} << 30},
                                                       {"gloval.sav", uintmax_t{1} << 30},
                                                       {"Tolvflog.dat", uintmax_t{1} << 30},
                                                       {"kidoku.dat", 4096}};
    for (const auto& [name, size] : files) {
        game.RawFile(name, std::string(8, '\xFF'));
        std::filesystem::resize_file(game.Folder() / name, size);
    }
    testing::internal::CaptureStderr();
    GameRun run = game.Run();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.ErrorMessage(), "");
    // Each file is named once, though the run reads "envdata" twice.
    for (const auto& [name, size] : files) {
        const std::string line = std::string("tolvarine: ") + name + " is larger than it can be";
        const size_t first = said.find(line);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
    }
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_EQ(run.Num(200), 0);  // no globals read
    EXPECT_FALSE(run.engine->window.fullScreen);
    // The read marks are the run's own, as with no file at all.
    TestGame fresh;
    fresh.File("0.txt", Game("globalon\nfilelog\nkidokuskip", "mov %1, 1"));
    EXPECT_EQ(run.engine->global.readMarks.bits, fresh.Run().engine->global.readMarks.bits);
}

}  // namespace
}  // namespace tolv::test
