// The backlog end to end: what the store keeps through a run of commits, the
// script's lookups, and the viewer in the frames it shows (the page in the
// backlog colour, wrapping, vertical writing, the arrows, how it closes),
// and the logsp text sprites.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "graphics/Pixels.h"
#include "text/Backlog.h"

namespace tolv::test {
namespace {

TEST(Backlog, CommitSequences) {
    struct Case {
        const char* name;
        int limit;
        std::vector<std::string>
            ops;  // "+bytes" append, "c" commit, "#tag", "on", "off", "=n" limit
        std::vector<std::string> pages;
        std::vector<std::string> tags;
        std::string current;
    };
    std::vector<std::string> seventeen;
    for (int i = 1; i <= 17; ++i) {
        seventeen.push_back("#t" + std::to_string(i));
        seventeen.push_back("+p" + std::to_string(i));
        seventeen.push_back("c");
    }
    std::vector<std::string> lastSixteen, lastSixteenTags;
    for (int i = 2; i <= 17; ++i) {
        lastSixteen.push_back("p" + std::to_string(i));
        lastSixteenTags.push_back("t" + std::to_string(i));
    }
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"the 17th page drops the oldest page and tag", 16, seventeen, lastSixteen, lastSixteenTags,
         ""},
        {"two commits with nothing between add one page", 16, {"+a", "c", "c"}, {"a"}, {}, ""},
        {"an empty page adds nothing but trims",
         3,
         {"#1", "+a", "c", "+b", "c", "+c", "c", "=2", "+" + nul, "c"},
         {"b", "c"},
         {},
         ""},
        {"recording off collects nothing, lookbackon goes on with the page",
         16,
         {"+ab", "off", "+cd", "c", "on", "+ef"},
         {},
         {},
         "abef"},
        {"the limit 0 keeps no page", 0, {"#x", "+a", "c", "+b", "c"}, {}, {}, ""},
        {"a negative limit keeps no page either",
         -1,
         {"clear", "+a", "c", "+" + nul, "c"},
         {},
         {},
         ""},
        {"tags go only with pages",
         1,
         {"#1", "#2", "#3", "+a", "c", "+b", "c"},
         {"b"},
         {"2", "3"},
         ""},
        {"a full page drops what comes after",
         16,
         {"+" + std::string(5000, 'x'), "c"},
         {std::string(Backlog::kPageBytes, 'x')},
         {},
         ""},
    };
    for (const Case& c : cases) {
        Backlog b;
        b.recording = true;
        b.pageLimit = c.limit;
        for (const std::string& op : c.ops) {
            if (op == "c") {
                b.CommitPage();
            } else if (op == "clear") {
                b.Clear();
            } else if (op == "on" || op == "off") {
                b.recording = op == "on";
            } else if (op[0] == '+') {
                for (char ch : op.substr(1))
                    b.Append(ch);
            } else if (op[0] == '#') {
                b.AddTag(op.substr(1));
            } else {
                b.pageLimit = std::stoi(op.substr(1));
            }
        }
        EXPECT_EQ(std::vector<std::string>(b.Pages().begin(), b.Pages().end()), c.pages) << c.name;
        EXPECT_EQ(std::vector<std::string>(b.Tags().begin(), b.Tags().end()), c.tags) << c.name;
        EXPECT_EQ(b.Page(0), c.current) << c.name;
    }
}

// The test window: 5 columns, 4 lines of 20-pixel characters at a pitch of
// 24 x 28 from (20, 20), no bold and no shadow, tinting black the
// rectangle (0, 0)-(199, 159) of a white screen.
const char* kWindow = "setwindow 20,20,5,4,20,20,4,8,0,0,0,#000000,0,0,199,159";
constexpr int kOrigin = 20, kPitchX = 24, kPitchY = 28, kFont = 20;

TEST(Backlog, ScriptLookups) {
    // Three committed pages and "え" being collected; tags from the
    // pretext routine, one per statement.
    GameRun run =
        RunScript(Game("pretextgosub *pre",
                       std::string(kWindow) +
                           "\nlookbackon\nmov $5, \"kept\"\n[a]あ\\\n[b]い\\\n[c]う\\\n[d]え\n"
                           "getlog $1, 0\ngetlog $2, 1\ngetlog $3, 3\ngetlog $4, 9\ngetlog $5, -1\n"
                           "gettaglog $6, 0\ngettaglog $7, 1\ngettaglog $8, 4\ncheckpage %1, 3\n"
                           "checkpage %2, 4\nend\n*pre\nreturn"),
                  "click\nclick\nclick\n");
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Str(1), "え\n");
    EXPECT_EQ(run.Str(2), "う");
    EXPECT_EQ(run.Str(3), "あ");
    EXPECT_EQ(run.Str(4), "あ");    // past the oldest: the oldest
    EXPECT_EQ(run.Str(5), "kept");  // a negative k leaves the variable alone
    EXPECT_EQ(run.Str(6), "");      // tag 0 is always empty
    EXPECT_EQ(run.Str(7), "d");
    EXPECT_EQ(run.Str(8), "a");
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_EQ(run.Num(2), 0);
    // No page at all: an empty text.
    GameRun empty = RunScript(Game("", "lookbackflush\nmov $1, \"x\"\ngetlog $1, 2"));
    EXPECT_EQ(empty.Str(1), "");
}

// Pixels drawn in the backlog colour (red) and in the page's (white).
bool Red(Rgb c) {
    return c.r > 100 && c.g < 40 && c.b < 40;
}
bool White(Rgb c) {
    return c.g > 100;
}
int Count(const Surface& f, int x, int y, int w, int h, bool (*test)(Rgb)) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            n += test(At(f, i, j)) ? 1 : 0;
    return n;
}
// Red pixels in the character cell at (x, y).
int RedCell(const Surface& f, int x, int y) {
    return Count(f, x, y, kFont, kFont, Red);
}

struct ViewerGame {
    TestGame game;
    GameRun run;
    GameRun& Play(const std::string& define, const std::string& start, const std::string& events) {
        game.File("0.txt", Game("lookbackcolor #ff0000\n" + define,
                                "bg white, 1\n" + std::string(kWindow) + "\n" + start));
        run = game.Run(events);
        return run;
    }
    const Surface& Frame() const { return run.platform->LastFrame(); }
    int Played(const std::string& voice) const {
        int n = 0;
        for (const std::string& line : SoundLog(*run.engine))
            if (line == "load 10 " + voice) ++n;
        return n;
    }
};

TEST(BacklogViewer, LaysThePageOutInItsColour) {
    // "あい", a line feed, "か" with two ruby characters; the page after it
    // is on the screen when the wheel opens the viewer and the list ends.
    ViewerGame g;
    g.Play("", "あい\n(か/きく)\\\nえ@", "click\nwheel 1\n");
    ASSERT_EQ(g.run.exit, ExitKind::InputExhausted) << g.run.ErrorMessage();
    const Surface& f = g.Frame();
    EXPECT_GT(RedCell(f, kOrigin, kOrigin), 20);
    EXPECT_GT(RedCell(f, kOrigin + kPitchX, kOrigin), 20);
    EXPECT_GT(RedCell(f, kOrigin, kOrigin + kPitchY), 20);
    EXPECT_EQ(RedCell(f, kOrigin + 2 * kPitchX, kOrigin), 0);
    EXPECT_EQ(RedCell(f, kOrigin + kPitchX, kOrigin + kPitchY), 0);
    // The ruby (10-pixel characters) in the ten rows above "か".
    EXPECT_GT(Count(f, kOrigin, kOrigin + kPitchY - 10, 2 * kPitchX, 8, Red), 5);
    // The window without the current page's text; the screen around it as it was.
    EXPECT_EQ(Count(f, 0, 0, 200, 160, White), 0);
    EXPECT_EQ(At(f, 300, 300), (Rgb{255, 255, 255}));
    EXPECT_FALSE(g.run.engine->backlogShowing);  // put back as the run ended
}

TEST(BacklogViewer, WrapsAndGoesRightToLeft) {
    struct Case {
        const char* name;
        std::string start;
        std::vector<std::pair<int, int>> drawn, empty;  // cells (x, y) in pixels
    };
    const int x0 = kOrigin, y0 = kOrigin, px = kPitchX, py = kPitchY;
    // Vertical: lines from the right edge of the 5 columns, 4 characters a line.
    const int right = kOrigin + 4 * kPitchX;
    const Case cases[] = {
        {"the line feed after a wrap only ends it",
         "あいうえおか\nき\\\nえ@",
         {{x0, y0}, {x0 + 4 * px, y0}, {x0, y0 + py}, {x0 + px, y0 + py}},
         {{x0, y0 + 2 * py}}},
        {"a new line without a wrap", "あ\nき\\\nえ@", {{x0, y0}, {x0, y0 + py}}, {{x0 + px, y0}}},
        {"vertical lines from right to left",
         "tateyoko 1\nあい\nう\\\nえ@",
         {{right, y0}, {right, y0 + py}, {right - px, y0}},
         {{x0, y0}, {right, y0 + 2 * py}}},
        {"a vertical wrap moves one line left",
         "tateyoko 1\nあいうえお\\\nえ@",
         {{right, y0 + 3 * py}, {right - px, y0}},
         {{right - px, y0 + py}}},
        {"setwindow3 lays kept pages out anew",
         "あ\\\nsetwindow3 60,60,5,4,20,20,4,8,0,0,0,#000000,0,0,199,159\nえ@",
         {{60, 60}},
         {{x0, y0}}},
    };
    for (const Case& c : cases) {
        ViewerGame g;
        g.Play("", c.start, "click\nwheel 1\n");
        ASSERT_EQ(g.run.exit, ExitKind::InputExhausted) << c.name << g.run.ErrorMessage();
        for (auto [x, y] : c.drawn)
            EXPECT_GT(RedCell(g.Frame(), x, y), 20) << c.name << " at " << x << "," << y;
        for (auto [x, y] : c.empty)
            EXPECT_EQ(RedCell(g.Frame(), x, y), 0) << c.name << " at " << x << "," << y;
    }
}

TEST(BacklogViewer, WhatClosesItAndWhatTurnsPages) {
    struct Case {
        const char* name;
        const char* events;  // after the wheel that opens the viewer at the newest page
        bool closed;         // the click after them reaches the game
        int pageVoices;
    };
    const Case cases[] = {
        {"the wheel toward the player", "wheel -1\n", true, 0},
        {"Down", "key Down\n", true, 0},
        {"Page Down", "key PageDown\n", true, 0},
        {"a click off the arrows", "move 100 100\nclick\n", true, 0},
        {"a right click", "rclick\n", true, 0},
        {"Escape", "key Escape\n", true, 0},
        {"older, older again at the oldest, newer, closed",
         "wheel 1\nwheel 1\nwheel 1\nwheel -1\nwheel -1\nwheel -1\n", true, 5},
        {"Page Up turns to an older page", "key PageUp\n", false, 1},
        {"Up held turns a page every 125 ms", "hold Up\nwait 200\nrelease Up\n", false, 2},
    };
    for (const Case& c : cases) {
        ViewerGame g;
        g.game.Sound("page.wav", 20);
        g.Play("lookbackvoice \"page.wav\"", "あ\\\nい\\\nう\\\nえ@\nmov %1, 1",
               std::string("click\nclick\nclick\nwheel 1\n") + c.events + "click\n");
        EXPECT_EQ(g.run.Num(1), c.closed ? 1 : 0) << c.name;
        EXPECT_EQ(g.Played("page.wav"), c.pageVoices) << c.name;
    }
}

TEST(BacklogViewer, EscapeClosesItOnlyOnceLetGo) {
    ViewerGame g;
    std::vector<std::pair<uint32_t, bool>> frames;  // time, the viewer's text shown
    g.game.Before([&](Engine& e) {
        auto* p = dynamic_cast<HeadlessPlatform*>(&e.platform.window);
        p->onPresent = [&frames, p](const Surface& f) {
            frames.emplace_back(p->Now(), RedCell(f, kOrigin, kOrigin) > 20);
        };
    });
    g.Play("", "あ\\\nえ@\nmov %1, 1",
           "click\nwheel 1\nhold Escape\nwait 300\nrelease Escape\nclick\n");
    ASSERT_EQ(g.run.Num(1), 1) << g.run.ErrorMessage();
    uint32_t opened = 0, closed = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].second && !frames[i - 1].second) opened = frames[i].first;
        if (!frames[i].second && frames[i - 1].second) closed = frames[i].first;
    }
    ASSERT_GT(opened, 0u);
    EXPECT_GE(closed, opened + 300);
}

TEST(BacklogViewer, PictureArrows) {
    // 20 x 10 arrows, each one colour but its top-left pixel (transparent).
    ViewerGame g;
    auto arrow = [&g](const char* name, Rgb colour) {
        WritePicture(g.game, name, 20, 10, [colour](int x, int y) {
            return x == 0 && y == 0 ? Rgb{0, 0, 0} : colour;
        });
    };
    const Rgb olderOn{0, 0, 255}, olderOff{0, 128, 0}, newerOn{255, 0, 255}, newerOff{128, 128, 0};
    arrow("uoncur.bmp", olderOn);
    arrow("uoffcur.bmp", olderOff);
    arrow("doncur.bmp", newerOn);
    arrow("doffcur.bmp", newerOff);
    // The window (0, 0)-(199, 159): the older arrow at (179, 0), the newer at (179, 149).
    std::vector<std::pair<Rgb, Rgb>> seen;  // the two places, frame by frame
    g.game.Before([&seen](Engine& e) {
        auto* p = dynamic_cast<HeadlessPlatform*>(&e.platform.window);
        p->onPresent = [&seen](const Surface& f) {
            seen.emplace_back(At(f, 190, 5), At(f, 190, 155));
        };
    });
    const Rgb black{0, 0, 0};
    // At the newest page only the older arrow; at the middle page both; the
    // pointer strictly inside an arrow lights it, on its edge it does not
    // (x 179 and 180, y 0 and 1; y 159 for the newer arrow); a click
    // on the older arrow turns to the oldest page, which has no older arrow.
    g.Play("", "あ\\\nい\\\nう\\\nえ@",
           "click\nclick\nclick\nwheel 1\nmove 179 5\nmove 180 5\nmove 180 0\nwheel 1\n"
           "move 180 155\nmove 180 159\nmove 180 1\nclick\n");
    ASSERT_EQ(g.run.exit, ExitKind::InputExhausted) << g.run.ErrorMessage();
    // What the two places showed, each change once, from the first arrow on.
    std::vector<std::pair<Rgb, Rgb>> changes;
    for (const auto& both : seen) {
        if (changes.empty() && both.first != olderOff) continue;
        if (changes.empty() || changes.back() != both) changes.push_back(both);
    }
    const std::vector<std::pair<Rgb, Rgb>> expected = {
        {olderOff, black},   {olderOn, black},     {olderOff, black},  // the newest page
        {black, black},      {olderOff, black},    {olderOff, newerOff},
        {olderOff, newerOn}, {olderOff, newerOff}, {olderOn, newerOff},  // the middle page
        {black, black},      {black, newerOff},                          // the oldest
    };
    EXPECT_EQ(changes, expected);
    // The oldest page is the first, "あ".
    EXPECT_GT(RedCell(g.Frame(), kOrigin, kOrigin), 20);
}

TEST(BacklogViewer, SpriteArrows) {
    // Two-cell sprites: cell 0 green, cell 1 blue (each cell's top-left pixel black).
    ViewerGame g;
    WritePicture(g.game, "arrows.bmp", 40, 10, [](int x, int y) {
        if (x % 20 == 0 && y == 0) return Rgb{0, 0, 0};
        return x < 20 ? Rgb{0, 128, 0} : Rgb{0, 0, 255};
    });
    std::vector<Rgb> olderSeen;
    g.game.Before([&olderSeen](Engine& e) {
        auto* p = dynamic_cast<HeadlessPlatform*>(&e.platform.window);
        p->onPresent = [&olderSeen](const Surface& f) { olderSeen.push_back(At(f, 305, 205)); };
    });
    g.Play("lookbacksp 5, 6",
           "lsph 5, \":c/2,0,3;arrows.bmp\", 300, 200\nlsph 6, \":c/2,0,3;arrows.bmp\", 300, 250\n"
           "あ\\\nい\\\nえ@\nmov %1, 1",
           "click\nclick\nwheel 1\nmove 305 205\nmove 400 400\nclick\nclick\n");
    ASSERT_EQ(g.run.Num(1), 1) << g.run.ErrorMessage();
    const Rgb green{0, 128, 0}, blue{0, 0, 255};
    const auto on = std::find(olderSeen.begin(), olderSeen.end(), green);
    ASSERT_NE(on, olderSeen.end());
    const auto lit = std::find(on, olderSeen.end(), blue);
    ASSERT_NE(lit, olderSeen.end());
    EXPECT_NE(std::find(lit, olderSeen.end(), green), olderSeen.end());
    // Closed: both sprites invisible again, the screen without them.
    EXPECT_FALSE(g.run.engine->play.scene.sprites[5].visible);
    EXPECT_FALSE(g.run.engine->play.scene.sprites[6].visible);
    EXPECT_EQ(At(g.run.platform->LastFrame(), 305, 205), (Rgb{255, 255, 255}));
}

TEST(BacklogViewer, NoPageKeptPlaysTheUnavailableVoice) {
    ViewerGame g;
    g.game.Sound("unavail.wav", 20);
    g.Play("maxkaisoupage 0\nmenuselectvoice \"\", \"\", \"\", \"\", \"unavail.wav\", \"\", \"\"",
           "あ\\\nえ@\nmov %1, 1", "click\nwheel 1\nclick\n");
    ASSERT_EQ(g.run.Num(1), 1) << g.run.ErrorMessage();
    EXPECT_EQ(g.Played("unavail.wav"), 1);
    EXPECT_EQ(g.run.engine->play.backlog.PageCount(), 0u);
}

TEST(LogSprite, ThreeColoursAndTheWindowUnchanged) {
    GameRun run =
        RunScript(Game("", std::string(kWindow) +
                               "\nlogsp 3, \"あい\", 10, 20, #ff0000, #00ff00, #0000ff\n"
                               "logsph 4, \"う\", 0, 0\nlogsp2 5, \"え\", 0, 0, 30, 30, 2, 2\n"));
    ASSERT_EQ(run.ErrorMessage(), "");
    const Engine& e = *run.engine;
    const SpriteSlot& s = e.play.scene.sprites[3];
    EXPECT_EQ(s.name, "bklg");
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.picture.cellCount, 3);
    // A page of the window: 5 columns x 24, 4 lines x 28, the mask beside each cell.
    EXPECT_EQ(s.picture.width, 3 * 2 * 5 * kPitchX);
    EXPECT_EQ(s.picture.height, 4 * kPitchY);
    EXPECT_EQ(e.play.scene.sprites[4].name, "bklg");
    EXPECT_FALSE(e.play.scene.sprites[4].visible);
    EXPECT_EQ(e.play.scene.sprites[4].picture.cellCount, 1);
    EXPECT_EQ(e.play.scene.sprites[5].picture.width, 2 * 5 * 32);  // logsp2's pitch
    const TextWindow& w = e.play.textWindow;
    EXPECT_EQ(std::vector<int>({w.fontWidth, w.fontHeight, w.pitchX, w.pitchY}),
              std::vector<int>({kFont, kFont, kPitchX, kPitchY}));
}

TEST(BacklogCommands, Messages) {
    GameRun bad = RunScript(Game("lookbackcolor \"red\"", ""));
    EXPECT_EQ(bad.ErrorTitle(), "エラー");
    EXPECT_EQ(bad.ErrorMessage(), "lookbackcolorのパラメータは#rrggbbの色指定です。");
    GameRun sprite = RunScript(Game("lookbacksp 5, 1000", ""));
    EXPECT_EQ(sprite.ErrorMessage(), "スプライト番号1000は0～999です。");
}

}  // namespace
}  // namespace tolv::test
