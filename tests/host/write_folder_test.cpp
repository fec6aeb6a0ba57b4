// Where a game's own files are written when the player cannot write its
// folder: a per-user folder, read first, never anything outside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TestGame.h"
#include "engine/WriteFolder.h"
#include "files/GameFiles.h"

namespace tolv::test {
namespace {

namespace fs = std::filesystem;

TEST(WriteFolder, PerUserFolderFromTheEnvironment) {
    const fs::path game = "/games/My Game 物語";
    const auto base = [](const std::optional<fs::path>& p) {
        return p ? p->parent_path().string() : std::string("none");
    };
    const struct {
        const char* dataHome;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/data", "/home/me", "/data/tolvarine"},
        {nullptr, "/home/me", "/home/me/.local/share/tolvarine"},
        {"relative/data", "/home/me", "/home/me/.local/share/tolvarine"},  // not absolute: ignored
        {"", "/home/me", "/home/me/.local/share/tolvarine"},
        {nullptr, nullptr, "none"},
        {"relative", "also-relative", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base(PerUserFolder(game, c.dataHome, c.home)), c.expected) << c.expected;
    // The folder's own name, spaces and all, then a hash of where it is:
    // two games of one name in different places keep apart.
    const auto one = PerUserFolder("/a/My Game 物語", "/data", nullptr);
    const auto two = PerUserFolder("/b/My Game 物語", "/data", nullptr);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->filename().string().rfind("My Game 物語-", 0), 0u);
    EXPECT_NE(*one, *two);
    EXPECT_EQ(*one, *PerUserFolder("/a/My Game 物語", "/data", nullptr));

    // --save-dir wins; a folder the player can write is used as it is.
    const auto never = [](const fs::path&) { return false; };
    const auto always = [](const fs::path&) { return true; };
    EXPECT_EQ(ChooseWriteFolder(game, fs::path("/chosen"), always).path, "/chosen");
    EXPECT_EQ(ChooseWriteFolder(game, std::nullopt, always).path, game);
    EXPECT_FALSE(ChooseWriteFolder(game, std::nullopt, always).perUser);
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(ChooseWriteFolder(game, std::nullopt, never).path.parent_path(), "/data/tolvarine");
}

// All the files below `folder`, relative.
std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) out.insert(fs::relative(entry.path(), folder).string());
    }
    return out;
}

TEST(WriteFolder, AGameThatCannotBeWrittenKeepsItsFilesInTheUsersFolder) {
    TestGame game;
    TestGame data;  // stands for $XDG_DATA_HOME
    ::setenv("XDG_DATA_HOME", data.Folder().c_str(), 1);
    game.RawFile("gloval.sav", "");  // a shipped file: read when none was written yet
    const auto readOnly = [&](Engine& e) {
        e.writes =
            ChooseWriteFolder(e.gameFolder, std::nullopt, [](const fs::path&) { return false; });
    };
    game.Before(readOnly);
    game.File("0.txt", Game("globalon\nsavedir \"save\"",
                            "add %300, 5\nmov %1, 1\nsavegame 1\ngetret %2\n"
                            "filecreate \"note.txt\"\nfileexist %3, \"note.txt\"\n"
                            "inc %301\nif %301 == 1 loadgame 1\nend"));
    const std::set<std::string> shipped = FilesIn(game.Folder());
    GameRun first = game.Run();
    ASSERT_EQ(first.ErrorMessage(), "");
    EXPECT_EQ(first.Num(2), 0);  // written
    EXPECT_EQ(first.Num(3), 1);
    EXPECT_EQ(first.Num(301), 2);  // loaded back once
    // Nothing new in the game folder; the saves, the global data, the
    // settings and the script's file in the user's.
    std::set<std::string> now = FilesIn(game.Folder());
    EXPECT_EQ(now, shipped);
    const fs::path own = first.engine->writes.path;
    EXPECT_EQ(own.parent_path(), data.Folder() / "tolvarine");
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    const std::set<std::string> kept = FilesIn(own);
    for (const char* file : {"save/save1.dat", "save/gloval.sav", "envdata", "note.txt"})
        EXPECT_TRUE(kept.count(file)) << file;
    // The next run reads them back from there.
    GameRun second = game.Run();
    EXPECT_EQ(second.Num(300), 10);
}

TEST(WriteFolder, WhatCannotBeWrittenIsSaidAndTheGameGoesOn) {
    TestGame game;
    game.RawFile("not-a-folder", "a file where the folder should be");
    const fs::path blocked = game.Folder() / "not-a-folder" / "own";
    game.Before([&](Engine& e) { e.writes = WriteFolder{blocked, true}; });
    game.File("0.txt", Game("", "savegame 1\ngetret %2\nmov %1, 1"));
    GameRun run = game.Run();
    EXPECT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(2), 1);
    EXPECT_EQ(run.Num(1), 1);
    ASSERT_EQ(run.platform->boxes.size(), 1u);
    EXPECT_EQ(run.platform->boxes[0].text, "セーブできませんでした。");

    // A save folder that climbs out of the write folder is the script's error.
    for (const char* folder : {"..\\\\elsewhere", "c:\\\\saves", "/tmp/saves"}) {
        game.File("0.txt", Game(std::string("savedir \"") + folder + "\"", ""));
        EXPECT_NE(game.Run().ErrorMessage(), "") << folder;
    }
}

}  // namespace
}  // namespace tolv::test
