// The filter commands, direct drawing into the display picture and the
// picture tools, run as scripts on the headless engine.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestGame.h"
#include "core/MulTable.h"
#include "core/ShiftJis.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

void Solid(TestGame& game, const std::string& name, int w, int h, Rgb c) {
    WritePicture(game, name, w, h, [c](int, int) { return c; });
}

Surface ReadBmp(const fs::path& path) {
    Surface s;
    EXPECT_EQ(s.LoadBmp(path), BmpError::None) << path;
    return s;
}

TEST(DirectDrawing, DrawShowsTheDisplayAndTheNextPrintRestoresIt) {
    TestGame game;
    Solid(game, "red.bmp", 640, 480, Rgb{255, 0, 0});
    game.File("0.txt", Game("",
                            "bg \"red.bmp\", 1\ndrawfill 256 + 10, 20, 30\ndraw\n"
                            "mov %1, 1\ndrawclear\ndraw"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    const Engine& e = *run.engine;
    EXPECT_EQ(At(e.screen.display, 5, 5), kBlack);
    EXPECT_EQ(At(run.platform->LastFrame(), 5, 5), kBlack);
    // The composition and UpdateRect are as the last print left them.
    EXPECT_EQ(At(e.screen.composition, 5, 5), (Rgb{255, 0, 0}));
    EXPECT_TRUE(e.screen.updateRect.Empty());

    game.File("0.txt", Game("", "bg \"red.bmp\", 1\ndrawfill 266, 20, 30\ndraw\nprint 1"));
    GameRun again = game.Run();
    // drawfill takes each value's low 8 bits; print covers it again... only
    // where UpdateRect says: nothing changed, so the fill stays.
    EXPECT_EQ(At(again.platform->LastFrame(), 5, 5), (Rgb{10, 20, 30}));
    game.File("0.txt",
              Game("", "bg \"red.bmp\", 1\ndrawfill 266, 20, 30\ndraw\nbg \"red.bmp\", 1"));
    EXPECT_EQ(At(game.Run().platform->LastFrame(), 5, 5), (Rgb{255, 0, 0}));
}

TEST(DirectDrawing, SpritesKeepTheirCellAndOnlyDrawspKeepsTheAlpha) {
    TestGame game;
    Solid(game, "cells.bmp", 40, 10, Rgb{0, 0, 255});
    game.File("0.txt", Game("",
                            "lsph 3, \":c/2,0,0;cells.bmp\", 0, 0\n"
                            "drawsp 3, 1, 300, 100, 100\n"
                            "lsph 4, \":c/2,0,0;cells.bmp\", 0, 0\n"
                            "drawsp2 4, 5, 100, 300, 300, 100, 100, 0\n"
                            "drawsp3 4, 0, 255, 400, 400, 1000, 0, 0, 1000"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    const Scene& scene = run.engine->play.scene;
    EXPECT_EQ(scene.sprites[3].picture.alpha, 255);
    EXPECT_EQ(scene.sprites[3].picture.currentCell, 1);
    EXPECT_EQ(scene.sprites[4].picture.alpha, -1);  // drawsp2 and drawsp3 put it back
    EXPECT_EQ(scene.sprites[4].picture.currentCell, 0);
    EXPECT_EQ(scene.sprites[4].picture.mode, TransparencyMode::Alpha);
    const Surface& d = run.engine->screen.display;
    EXPECT_EQ(At(d, 100, 100), (Rgb{0, 0, 255}));
    // drawsp2 at alpha 100 in copy mode darkens: M(100, 255).
    const int m = MulTable(100, 255);
    EXPECT_EQ(At(d, 300, 300), (Rgb{0, 0, m}));
    EXPECT_EQ(At(d, 290, 295), (Rgb{0, 0, m}));
    EXPECT_EQ(At(d, 289, 295), kBlack);

    game.File("0.txt", Game("", "drawsp 1000, 0, 0, 0, 0"));
    EXPECT_NE(game.Run().ErrorMessage(), "");
}

TEST(DirectDrawing, WindowCopiesAndTheBackground) {
    TestGame game;
    Solid(game, "green.bmp", 640, 480, Rgb{0, 255, 0});
    Solid(game, "buttons.bmp", 20, 10, Rgb{255, 255, 0});
    game.File("0.txt", Game("",
                            "bg \"green.bmp\", 1\ndrawclear\nofscpy\nmov %1, 1\n"
                            "drawclear\nbgcopy\nbtndef \"buttons.bmp\"\n"
                            "blt 100, 100, 40, 20, 10, 0, 10, 10"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    const Engine& e = *run.engine;
    EXPECT_EQ(At(e.screen.display, 5, 5), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(e.screen.background, 5, 5), (Rgb{0, 255, 0}));
    EXPECT_EQ(e.play.scene.backgroundName, "*bgcpy");
    // blt: the right half of the button picture, doubled, on the window only.
    EXPECT_EQ(At(run.platform->LastFrame(), 139, 119), (Rgb{255, 255, 0}));
    EXPECT_EQ(At(run.platform->LastFrame(), 140, 119), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(e.screen.display, 120, 110), (Rgb{0, 255, 0}));
}

TEST(Filters, MonocroAndNegaCommands) {
    TestGame game;
    Solid(game, "grey.bmp", 640, 480, Rgb{100, 100, 100});
    game.File("0.txt", Game("", "bg \"grey.bmp\", 1\nnega 1\nprint 1"));
    GameRun run = game.Run();
    EXPECT_EQ(At(run.engine->screen.display, 5, 5), (Rgb{155, 155, 155}));
    game.File("0.txt", Game("", "monocro #ff0000\nmonocro off\nmonocro #00ff00\nmov %1, 1"));
    GameRun tinted = game.Run();
    EXPECT_TRUE(tinted.engine->play.scene.monocro);
    EXPECT_EQ(tinted.engine->play.scene.monocroColour, 0x00FF00u);
    for (const char* bad : {"monocro #12345", "monocro red", "monocro"}) {
        game.File("0.txt", Game("", bad));
        GameRun r = game.Run();
        EXPECT_EQ(r.ErrorTitle(), "構文エラー") << bad;
        EXPECT_EQ(r.ErrorMessage(),
                  "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
    }
}

TEST(Gradation, KeyLinesFromTheFirstColourToTheSecond) {
    TestGame game;
    // Key colour (10, 20, 30) on lines 1, 2 and 4 of a 3 x 6 picture.
    WritePicture(game, "g.bmp", 3, 6, [](int x, int y) {
        return (y == 1 || y == 2 || (y == 4 && x == 1)) ? Rgb{10, 20, 30} : Rgb{1, 1, 1};
    });
    game.File("0.txt", Game("",
                            "lsp 2, \":c;g.bmp\", 0, 0\n"
                            "sp_rgb_gradation 2, 0, 0, 0, 100, 200, 255, 10, 20, 30, 128"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    const Surface& s = run.engine->play.scene.sprites[2].picture;
    // j = 3: line 1 the first colour, line 4 the second, line 2 a third of the way.
    EXPECT_EQ(At(s, 0, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(s, 2, 2), (Rgb{100 / 3, 200 / 3, 255 / 3}));
    EXPECT_EQ(At(s, 1, 4), (Rgb{100, 200, 255}));
    EXPECT_EQ(At(s, 0, 4), (Rgb{1, 1, 1}));
    EXPECT_EQ(At(s, 0, 0), (Rgb{1, 1, 1}));
}

TEST(PictureTools, BlackAndWhiteRenderingsBecomeAlphaPictures) {
    TestGame game;
    // 4 x 3: a 2 x 2 opaque red square at (1, 1), the rest background.
    auto square = [](Rgb background) {
        return [background](int x, int y) {
            return (x >= 1 && x < 3 && y >= 1) ? Rgb{255, 0, 0} : background;
        };
    };
    WritePicture(game, "ball_b.bmp", 4, 3, square(kBlack));
    WritePicture(game, "ball_w.bmp", 4, 3, square(kWhite));
    fs::create_directories(game.Folder() / "b");
    fs::create_directories(game.Folder() / "w");
    WritePicture(game, "b/ball3.bmp", 4, 3, square(kBlack));
    WritePicture(game, "w/ball3.bmp", 4, 3, square(kWhite));
    const fs::path out = game.Folder() / "out" / "ball.bmp";
    // bw2a: one column pair and one line cut away: 2 x 2, colour then mask.
    game.File("0.txt", Game("", "bw2a \"ball\""));
    game.Run();
    Surface a = ReadBmp(out);
    ASSERT_EQ(a.width, 4);
    ASSERT_EQ(a.height, 2);
    EXPECT_EQ(At(a, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(a, 2, 1), kBlack);  // opaque
    // bw2a2 over white: black turns clear, red gets (765 - 255) / 3.
    game.File("0.txt", Game("", "bw2a2 \"ball\""));
    game.Run();
    Surface b = ReadBmp(out);
    ASSERT_EQ(b.width, 4);
    EXPECT_EQ(At(b, 3, 0), (Rgb{170, 170, 170}));
    // bw2a3: untrimmed, the mask white where the background was.
    game.File("0.txt", Game("", "bw2a3 \"ball3.bmp\""));
    game.Run();
    Surface c = ReadBmp(game.Folder() / "out" / "ball3.bmp");
    ASSERT_EQ(c.width, 8);
    ASSERT_EQ(c.height, 3);
    EXPECT_EQ(At(c, 4, 0), kWhite);
    EXPECT_EQ(At(c, 5, 1), kBlack);
    // A white picture of another size writes nothing.
    WritePicture(game, "odd_b.bmp", 4, 3, square(kBlack));
    WritePicture(game, "odd_w.bmp", 5, 3, square(kWhite));
    game.File("0.txt", Game("", "bw2a \"odd\""));
    EXPECT_EQ(game.Run().ErrorMessage(), "");
    EXPECT_FALSE(fs::exists(game.Folder() / "out" / "odd.bmp"));
    // A picture of another depth is named as such, not as another size.
    for (int bits : {8, 32}) {
        SCOPED_TRACE(bits);
        Surface deep;
        deep.Create(4, 3, bits);
        ASSERT_TRUE(deep.WriteBmp(game.Folder() / "deep_b.bmp"));
        game.File("0.txt", Game("", "bw2a2 \"deep\""));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(game.Run().ErrorMessage(), "");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(
            said.find("deep_b.bmp is a " + std::to_string(bits) + "-bit picture, not a 24-bit one"),
            std::string::npos)
            << said;
        EXPECT_FALSE(fs::exists(game.Folder() / "out" / "deep.bmp"));
    }
}

TEST(PictureTools, CutChainAndFontFiles) {
    TestGame game;
    WritePicture(game, "p.bmp", 4, 2, [](int x, int y) { return Rgb{x * 60, y * 100, 5}; });
    Solid(game, "q.bmp", 3, 1, Rgb{9, 9, 9});
    game.File("0.txt", Game("",
                            "bmpcut \":c;p.bmp\", 2, 2\nchainbmp \"p.bmp\"\nchainbmp \"q.bmp\"\n"
                            "font2bmp \"ＭＳ ゴシック\", 8, 12"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    Surface tile = ReadBmp(game.Folder() / "_:c;p.bmp10.bmp");
    ASSERT_EQ(tile.width, 2);
    ASSERT_EQ(tile.height, 1);
    EXPECT_EQ(At(tile, 0, 0), (Rgb{120, 0, 5}));
    EXPECT_EQ(At(ReadBmp(game.Folder() / "_:c;p.bmp01.bmp"), 1, 0), (Rgb{60, 100, 5}));
    // out.bmp: p, then q to its right, as high as q; below q's line, black.
    Surface out = ReadBmp(game.Folder() / "out.bmp");
    ASSERT_EQ(out.width, 7);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(At(out, 3, 0), (Rgb{180, 0, 5}));
    EXPECT_EQ(At(out, 4, 0), (Rgb{9, 9, 9}));
    // The font strip: 57 cells, some of them lit.
    Surface font = ReadBmp(game.Folder() / "testfont.bmp");
    EXPECT_EQ(font.width, 57 * 8);
    EXPECT_EQ(font.height, 12);
    EXPECT_NE(std::count(font.pixels.begin(), font.pixels.end(), 0),
              static_cast<long>(font.pixels.size()));

    // Missing inputs write nothing; a name outside the game folder is an error.
    game.File("0.txt", Game("", "chainbmp \"none.bmp\"\nbw2a \"none\""));
    EXPECT_EQ(game.Run().ErrorMessage(), "");
    EXPECT_EQ(ReadBmp(game.Folder() / "out.bmp").width, 7);
    game.File("0.txt", Game("", "bmpcut \"..\\\\p.bmp\", 1, 1"));
    EXPECT_NE(game.Run().ErrorMessage(), "");
}

TEST(PictureTools, ConvgifPutsTheFirstFrameOnTheBackground) {
    TestGame game;
    // A 3 x 2 GIF written with giflib: index 1 red, index 2 transparent.
    int error = 0;
    const std::string path = (game.Folder() / "pic.gif").string();
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
    GifByteType control[4] = {1, 0, 0, 2};  // transparent index 2
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, 3, 2, false, nullptr);
    GifPixelType line0[3] = {1, 2, 3}, line1[3] = {3, 3, 1};
    EGifPutLine(gif, line0, 3);
    EGifPutLine(gif, line1, 3);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    game.RawFile("bad.gif", "GIF89a\xFF\xFF\xFF\xFF");
    game.File("0.txt", Game("", "convgif \"pic.gif\"\nconvgif \"bad.gif\"\nconvgif \"none.gif\""));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    const Surface& bg = run.engine->screen.background;
    EXPECT_EQ(At(bg, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(bg, 1, 0), kBlack);
    EXPECT_EQ(At(bg, 2, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(bg, 2, 1), (Rgb{255, 0, 0}));
    EXPECT_TRUE(run.engine->screen.updateRect.Empty());
}

TEST(DirectDrawing, PanoramatestAndDrawtextLeaveTheDisplayOrTheComposition) {
    TestGame game;
    WritePicture(game, "stripes.bmp", 640, 480, [](int, int y) { return Rgb{y % 256, 0, 0}; });
    game.File("0.txt", Game("", "bg \"stripes.bmp\", 1\npanoramatest"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    // The middle column is not warped, the edges are: the display is as it was.
    const Surface& frame = run.platform->LastFrame();
    EXPECT_EQ(At(frame, 320, 100), (Rgb{100, 0, 0}));
    EXPECT_NE(At(frame, 0, 100), (Rgb{100, 0, 0}));
    EXPECT_EQ(At(run.engine->screen.display, 0, 100), (Rgb{100, 0, 0}));
}

TEST(DirectDrawing, DrawtextPutsTheWindowOnTheDisplayAndGrptestCounts) {
    TestGame game;
    WritePicture(game, "two.bmp", 3, 1, [](int x, int) { return Rgb{x * 10, 0, 0}; });
    game.File("0.txt", Game("", "ああ@\ndrawclear\ndrawtext\ngrptest \"two.bmp\""));
    GameRun run = game.Run("wait 3000\nclick");
    ASSERT_EQ(run.ErrorMessage(), "");
    // The text's pixels are back on the cleared display.
    const Surface& d = run.engine->screen.display;
    const TextWindow& w = run.engine->play.textWindow;
    bool lit = false;
    for (int y = w.top; y < w.top + 40; ++y) {
        for (int x = w.left; x < w.left + 60; ++x)
            lit = lit || At(d, x, y) != kBlack;
    }
    EXPECT_TRUE(lit);
    // Red differs by 10 twice, green and blue by 0 twice each.
    std::ifstream in(game.Folder() / "out.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), Utf8ToSjis("\"two.bmp\" 解析結果\r\n0 = 4\r\n10 = 2\r\n"));
}

}  // namespace
}  // namespace tolv::test
