// The player's aids on the headless engine: going back pages, the quick save
// and load, the page text for reading tools and the voice's list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "TestGame.h"
#include "core/ShiftJis.h"

namespace tolv::test {
namespace {

// Writes small scripts into a game folder, plays them with a list of input events and then
// inspects the state the engine is left in. The event list is the only control over the run:
// clicks turn pages and menu numbers trigger the aids, 40201 to go back, 40202 to quick save,
// 40203 to quick load and 40204 to copy the page. Scripts set %1 beside their pages, so its final
// value tells which page was restored. Files left in the folder and the backlog's current page
// confirm the result.
const char* kWindow = "setwindow 8, 8, 16, 6, 16, 16, 0, 4, 0, 0, 0, #404040, 0, 0, 319, 239\n";

// A count of 0 gives an empty string, which the case without any going back relies on.
std::string Repeat(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += line;
    return out;
}

// Both conditions are needed: a slot counts as shown only when it is visible and also has an image
// name.
bool SpriteShown(const GameRun& run, int n) {
    const SpriteSlot& s = run.engine->play.scene.sprites[static_cast<size_t>(n)];
    return s.visible && !s.name.empty();
}

TEST(PlayerAids, GoingBackRestoresEachPageAndStopsAtTheStartOfPlay) {
    struct Case {
        int backs;
        int page;  // the value of %1 on the page shown at the end
        bool sprite5, sprite6;
    };
    // Sprite 5 is loaded before page 1 and cleared before page 3, and sprite 6 is loaded before
    // page 2. Two steps back from page 4 therefore show both, and three show sprite 5 alone.
    const Case cases[] = {
        {0, 4, false, true}, {1, 3, false, true}, {2, 2, true, true},
        {3, 1, true, false}, {4, 1, true, false},  // a fourth finds the start of play
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("going back " + std::to_string(c.backs));
        // A new game for each case keeps variables and files of one run out of the next.
        TestGame game;
        Surface square;
        square.Create(8, 8);
        square.WriteBmp(game.Folder() / "a.bmp");
        game.File("0.txt",
                  ";mode320\n" + Game("", std::string(kWindow) + "mov %1, 1\n"
                                                                 "lsp 5, \":c;a.bmp\", 10, 10\n"
                                                                 "一ページ\\\n"
                                                                 "mov %1, 2\n"
                                                                 "lsp 6, \":c;a.bmp\", 50, 50\n"
                                                                 "二ページ\\\n"
                                                                 "mov %1, 3\n"
                                                                 "csp 5\n"
                                                                 "三ページ\\\n"
                                                                 "mov %1, 4\n"
                                                                 "四ページ\\\n"));
        // Three clicks turn pages 1 to 3 and leave page 4 waiting, so %1 is 4 before the first
        // step back.
        GameRun run = game.Run(Repeat("click\n", 3) + Repeat("menu 40201\n", c.backs));
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.Num(1), c.page);
        EXPECT_EQ(SpriteShown(run, 5), c.sprite5);
        EXPECT_EQ(SpriteShown(run, 6), c.sprite6);
        // The empty first entry lets the page number, which starts at 1, serve as the index.
        const char* names[] = {"", "一", "二", "三", "四"};
        EXPECT_EQ(SjisToUtf8(run.engine->play.backlog.CurrentPage()),
                  std::string(names[c.page]) + "ページ");
        // Going back never reaches a slot.
        EXPECT_FALSE(std::filesystem::exists(game.Folder() / "save1.dat"));
    }
}

TEST(PlayerAids, AChoiceChangedAfterGoingBackLeadsTheOtherWay) {
    const std::string script = ";mode320\n" + Game("", std::string(kWindow) +
                                                           "どちら？\\\n"
                                                           "select \"left\", *a, \"right\", *b\n"
                                                           "*a\nmov %0, 1\n左\\\nend\n"
                                                           "*b\nmov %0, 2\n右\\\nend");
    GameRun first = RunScript(script, "click\nmove 20 15\nclick\n");
    EXPECT_EQ(first.Num(0), 1);
    // Going back from the left branch lands on the question page, not on the choices, so another
    // click must come before the pointer moves. Lines start at y = 8 and are 20 pixels apart: y =
    // 15 is on the first choice, y = 35 on the second.
    GameRun again =
        RunScript(script, "click\nmove 20 15\nclick\nmenu 40201\nclick\nmove 20 35\nclick\n");
    ASSERT_EQ(again.ErrorMessage(), "");
    EXPECT_EQ(again.Num(0), 2);
    EXPECT_EQ(SjisToUtf8(again.engine->play.backlog.CurrentPage()), "右");
}

TEST(PlayerAids, SaveoffStopsGoingBack) {
    // Two clicks reach the third page, after saveon. Both steps back must leave %1 at 3, although
    // two pages were shown earlier.
    GameRun run =
        RunScript(";mode320\n" + Game("", std::string(kWindow) + "mov %1, 1\n一\\\n"
                                                                 "mov %1, 2\nsaveoff\n二\\\n"
                                                                 "saveon\nmov %1, 3\n三\\\n"),
                  "click\nclick\nmenu 40201\nmenu 40201\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 3);  // the pages before saveoff are out of reach
}

TEST(PlayerAids, QuickSaveAndQuickLoad) {
    TestGame game;
    // The *define block's savegame finds nothing to save: getret would read 1.
    game.File("0.txt",
              ";mode320\n" + Game("savegame 1", std::string(kWindow) + "mov %1, 1\n一\\\n"
                                                                       "mov %1, 2\n二\\\n"
                                                                       "mov %1, 3\n三\\\n"));
    // Nothing saved yet: the load says so and the game goes on.
    GameRun none = game.Run("menu 40203\nclick\n");
    ASSERT_EQ(none.ErrorMessage(), "");
    EXPECT_EQ(none.Num(1), 2);
    // The box count is asserted before begin() is read, since an empty container has no first
    // element.
    auto& boxes = static_cast<HeadlessPlatform&>(none.engine->platform.window).boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.begin()->text, "クイックセーブがありません。");

    // This run shares the folder with the one before, which only tried to load and so left no
    // quick save. It saves on page 2, clicks on to page 3, and the load must bring %1 back from 3
    // to 2.
    GameRun run = game.Run("click\nmenu 40202\nclick\nmenu 40203\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 2);
    EXPECT_TRUE(std::filesystem::exists(game.Folder() / "quicksave.dat"));
    EXPECT_FALSE(std::filesystem::exists(game.Folder() / "save1.dat"));
    EXPECT_EQ(SjisToUtf8(run.engine->play.backlog.CurrentPage()), "二");
    // The quick save did not change what getret reads.
    EXPECT_EQ(run.engine->defs.sharedReturn.value, 1);
}

TEST(PlayerAids, TheTextHookTheClipboardAndTheVoice) {
    TestGame game;
    const std::filesystem::path hook = game.Folder() / "hook.txt";
    game.File("0.txt", ";mode320\n" + Game("rubyon", std::string(kWindow) +
                                                         "#FF0000赤い(漢/かん)字#FFFFFF@です\\\n"
                                                         "二ページ目\\\n"
                                                         "select \"はい\", *a, \"いいえ\", *a\n"
                                                         "*a\n"));
    // The aids are switched on before play starts, so that the first page's text already reaches
    // them.
    game.Before([&](Engine& e) {
        e.aids.textHookPath = hook;
        e.aids.textHookOn = true;
        e.aids.voiceOn = true;
    });
    // The first click passes the @ wait, so the copy is taken with the whole first page on screen.
    // Two more clicks reach the choices, where the pointer touches the second before the first;
    // the voice must follow that order.
    GameRun run = game.Run("click\nmenu 40204\nclick\nclick\nmove 20 35\nmove 20 15\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    std::ifstream in(hook);
    std::stringstream text;
    text << in.rdbuf();
    // The hook gets one line per page, without colour codes and with the reading in brackets after
    // its character. The choices are not written to it.
    EXPECT_EQ(text.str(), "赤い漢(かん)字です\n二ページ目\n");
    EXPECT_EQ(run.engine->aids.copied, "赤い漢(かん)字です");
    const std::vector<std::string> spoken(run.engine->aids.spoken.begin(),
                                          run.engine->aids.spoken.end());
    // Unlike the hook, the voice speaks in pieces: the @ wait splits the first page in two, and
    // the second piece does not repeat the first.
    const std::vector<std::string> want = {"赤い漢(かん)字", "です", "二ページ目", "いいえ",
                                           "はい"};
    EXPECT_EQ(spoken, want);
}

// A named pipe that nobody reads loses the page; the game is not held up.
TEST(PlayerAids, APipeWithoutAReaderNeverBlocks) {
    TestGame game;
    const std::filesystem::path pipe = game.Folder() / "pipe";
    // Opening a FIFO for writing normally blocks until a reader opens it, so a blocking open would
    // hang this test rather than fail an expectation.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    game.File("0.txt", ";mode320\n" + Game("", std::string(kWindow) + "一\\\n二\\\nmov %1, 7\n"));
    game.Before([&](Engine& e) {
        e.aids.textHookPath = pipe;
        e.aids.textHookOn = true;
    });
    GameRun run = game.Run("click\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    // %1 is set only after both pages, so 7 proves that play got past the two of them.
    EXPECT_EQ(run.Num(1), 7);
}

}  // namespace
}  // namespace tolv::test
