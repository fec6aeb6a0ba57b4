// Start-up: refusals, config.txt, the instance lock, the temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestGame.h"
#include "files/TempFolder.h"
#include "host/InstanceLock.h"

namespace tolv::test {
namespace {

// Starts the engine on minimal games and checks what start-up leaves behind: the exit kind,
// message boxes, presented frames, and settings read from the folder. The last two tests need no
// game and exercise InstanceLock and TempFolder directly, both inside temporary folders. Where a
// test runs a game through the helpers, the returned GameRun gives access to the engine and
// platform after the run has ended.
TEST(Startup, RefusesScreensBelowSixteenBits) {
    TestGame game;
    game.File("0.txt", Game("", ""));
    // The 8 puts this screen under the sixteen-bit minimum.
    HeadlessPlatform platform({}, 8);
    Engine engine(platform, game.Folder(), game.Folder());
    EXPECT_EQ(RunEngine(engine), ExitKind::Error);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].title, "起動エラー");
    EXPECT_EQ(platform.boxes[0].text, "このプログラムの実行にはハイカラー以上の環境が必要です。");
}

TEST(Startup, WindowShownAfterDefineAndScreenPaintedBlack) {
    GameRun run = RunScript(";mode320\n" + Game("", ""));
    EXPECT_EQ(run.exit, ExitKind::End);
    EXPECT_TRUE(run.platform->shown);
    EXPECT_GE(run.platform->framesPresented, 1);
    EXPECT_EQ(run.platform->LastFrame().width, 320);
    // ASSERT rather than EXPECT, so a wrong frame fails once instead of once for every byte.
    for (uint8_t b : run.platform->LastFrame().pixels)
        ASSERT_EQ(b, 0);
    EXPECT_GE(run.platform->Now(), 505u);  // the 500 ms pause and the loop's 5 ms
}

TEST(Startup, ConfigFileCdFadeOff) {
    struct Case {
        const char* text;
        bool flag;
    };
    // The setting counts when the text begins with the word, whatever follows it; with "x " in
    // front it does not.
    const Case cases[] = {
        {"cdfadeoff\n", true}, {"cdfadeoffXYZ\r\n", true}, {"x cdfadeoff\n", false}, {"", false}};
    for (const Case& c : cases) {
        TestGame game;
        game.File("0.txt", Game("", "")).File("CONFIG.TXT", c.text);
        EXPECT_EQ(game.Run().engine->cdFadeOff, c.flag) << c.text;
    }
}

TEST(Startup, MissingBacklogArrowsAreNoErrorWhateverTheLoadingSettings) {
    // jpegmode would look for "uoncur.jpg" and stop without it; only one of
    // the four pictures is there.
    for (const char* define : {"", "jpegmode", "noloaderror", "jpegmode\nnoloaderror"}) {
        TestGame game;
        game.File("0.txt", Game(define, ""));
        Surface arrow;
        // The width of 4 is what identifies this picture below: arrows[0] must have loaded it from
        // the .bmp even under jpegmode.
        arrow.Create(4, 4);
        arrow.WriteBmp(game.Folder() / "uoncur.bmp");
        GameRun run = game.Run();
        EXPECT_EQ(run.exit, ExitKind::End) << define << ": " << run.ErrorMessage();
        const auto& arrows = run.engine->defs.backlogViewer.arrows;
        EXPECT_EQ(arrows[0].width, 4) << define;
        EXPECT_TRUE(arrows[1].Empty()) << define;
    }
    // A picture that is there but damaged is still the load error.
    TestGame damaged;
    // The file must exist for this case: with no file the arrow would just stay empty, as above.
    damaged.File("0.txt", Game("", "")).RawFile("doncur.bmp", "BM not a picture");
    EXPECT_EQ(damaged.Run().ErrorMessage(), "ロード失敗!");
}

TEST(InstanceLock, SecondCopyIsRefusedUntilTheFirstReleases) {
    TempFolder folder;
    const std::string path = (folder.Path() / "lock").string();
    // Both locks live in one process, so the lock has to belong to the object holding it. A POSIX
    // record lock taken with fcntl belongs to the process and would let the second Acquire
    // succeed.
    InstanceLock first(path), second(path);
    EXPECT_TRUE(first.Acquire());
    EXPECT_FALSE(second.Acquire());
    first.Release();
    EXPECT_TRUE(second.Acquire());
}

TEST(TempFolder, PrivateAndRemovedAtExit) {
    // Declared outside the block so that the path can still be checked once both folders are
    // destroyed.
    std::filesystem::path kept;
    {
        TempFolder a, b;
        kept = a.Path();
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(std::filesystem::is_directory(kept));
        const auto perms = std::filesystem::status(kept).permissions();
        EXPECT_EQ(perms & std::filesystem::perms::others_all, std::filesystem::perms::none);
        // Leaves a file inside, so the removal has to clear the contents too; a plain rmdir fails
        // on a folder that is not empty. The unnamed stream closes at the end of this statement,
        // before the folder goes.
        std::ofstream(kept / "x.wav") << "data";
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace tolv::test
