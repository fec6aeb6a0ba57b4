// The text window: the glyph blend from a known GlyphBuffer, the window's
// composition over each kind of background, cells to pixels, showing,
// hiding and erasing, the commands, and strings drawn with the real font.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "core/MulTable.h"
#include "core/ShiftJis.h"
#include "engine/graphics/Compose.h"
#include "engine/text/TextDrawing.h"
#include "graphics/Pixels.h"
#include "text/GlyphRenderer.h"

namespace tolv::test {
namespace {

int M(int a, int b) {
    return a * b / 255;
}

// A started engine whose game has ended; statements run on it with RunStatements.
struct Started {
    GameRun run;
    Engine& e;
    explicit Started(const std::string& define = "")
        : run(RunScript(";mode320\n" + Game(define, ""))), e(*run.engine) {
        EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
        e.requests.Clear();
    }
    uint8_t* Display(int x, int y) { return e.screen.display.Row(y) + x * 3; }
    uint8_t Coverage(int x, int y) {
        return e.screen
            .textCoverage[static_cast<size_t>(e.screen.height - 1 - y) * e.screen.width + x];
    }
};

// Every pixel of a 3x3 block.
std::vector<std::pair<int, int>> FullBlock() {
    std::vector<std::pair<int, int>> all;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            all.emplace_back(x, y);
    return all;
}

// Fills a 3x3 block of GlyphBuffer (output pixel i, j) with a pattern of white pixels.
void Pattern(Surface& g, int i, int j, const std::vector<std::pair<int, int>>& on) {
    for (auto [dx, dy] : on) {
        uint8_t* p = g.Row(3 * j + dy) + (3 * i + dx) * 3;
        p[0] = p[1] = p[2] = 255;
    }
}

TEST(DrawGlyph, TheFilterTheStoresAndTheBlend) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> on;
        int k;
    };
    const auto all = FullBlock();
    const Case cases[] = {
        {"full block", all, 255}, {"centre", {{1, 1}}, 63}, {"corner", {{2, 2}}, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started st;
        TextWindow& w = st.e.play.textWindow;
        w.fontWidth = w.fontHeight = 2;
        w.shadow = false;
        w.red = 200;
        w.green = 100;
        w.blue = 50;
        st.e.screen.display.Fill(0x808080);
        Surface& g = st.e.screen.glyph;
        std::fill(g.pixels.begin(), g.pixels.end(), 0);
        Pattern(g, 0, 0, c.on);
        BlendGlyph(st.e, 10, 20, false);
        EXPECT_EQ(st.Coverage(10, 20), c.k);
        EXPECT_EQ(st.Coverage(11, 20), 0);
        const uint8_t* t = st.e.screen.textLayer.Row(20) + 30;
        EXPECT_EQ(t[0], M(50, c.k));
        EXPECT_EQ(t[2], M(200, c.k));
        const uint8_t* d = st.Display(10, 20);
        EXPECT_EQ(d[0], std::min(255, M(128, 255 - c.k) + M(50, c.k)));
        EXPECT_EQ(d[2], std::min(255, M(128, 255 - c.k) + M(200, c.k)));
        EXPECT_EQ(st.Display(11, 20)[0], 128);
        // The character's rectangle reached the window.
        EXPECT_EQ(st.run.platform->LastFrame().Row(20)[30], d[0]);
    }
}

TEST(DrawGlyph, OnePixelAndCustomShadows) {
    const auto all = FullBlock();
    {
        // The one-pixel shadow of the last column falls in the next cell.
        Started st;
        TextWindow& w = st.e.play.textWindow;
        w.fontWidth = w.fontHeight = 2;
        st.e.screen.display.Fill(0x808080);
        Surface& g = st.e.screen.glyph;
        std::fill(g.pixels.begin(), g.pixels.end(), 0);
        Pattern(g, 1, 0, all);
        BlendGlyph(st.e, 10, 20, true);
        EXPECT_EQ(st.Display(11, 20)[0], 255);  // white text
        EXPECT_EQ(st.Display(12, 20)[0], 0);    // its shadow, outside the cell
        EXPECT_EQ(st.Display(10, 20)[0], 128);
        // Drawn instantly: the window does not show it yet.
        EXPECT_EQ(st.run.platform->LastFrame().Row(20)[33], 0);
        // At the screen's last column the shadow has nowhere to go.
        BlendGlyph(st.e, 318, 0, true);
        EXPECT_EQ(st.Display(319, 0)[0], 255);
    }
    {
        Started st;
        TextWindow& w = st.e.play.textWindow;
        w.fontWidth = w.fontHeight = 2;
        w.shadowDistanceOn = true;
        w.shadowDx = 3;
        w.shadowDy = 2;
        st.e.screen.display.Fill(0x808080);
        Surface& g = st.e.screen.glyph;
        std::fill(g.pixels.begin(), g.pixels.end(), 0);
        Pattern(g, 0, 0, {{1, 1}});  // k = 63
        BlendGlyph(st.e, 10, 20, true);
        EXPECT_EQ(st.Display(13, 22)[0], M(128, 255 - 63));
        EXPECT_EQ(st.Display(11, 20)[0], 128);  // no one-pixel shadow
        // Far off the screen: nothing is written outside the buffers.
        BlendGlyph(st.e, 319, 239, true);
        BlendGlyph(st.e, -5, -5, true);
    }
}

TEST(ComposeTextWindow, BackgroundsTextAndHiddenText) {
    struct Case {
        int colour;
        int expected;  // the window's pixel over white
    };
    for (const Case& c : {Case{0xFFFFFF, 255}, Case{0x000000, 0}, Case{0x999999, 153}}) {
        SCOPED_TRACE(c.colour);
        Started st;
        TextWindow& w = st.e.play.textWindow;
        w.backgroundColour = c.colour;
        w.left = 10, w.top = 10, w.right = 50, w.bottom = 40;
        w.composed = true;
        st.e.screen.composition.Fill(0xFFFFFF);
        ComposeTextWindow(st.e, nullptr);
        EXPECT_TRUE(w.shown);
        EXPECT_EQ(st.e.screen.composition.Row(20)[30], c.expected);
        EXPECT_EQ(st.e.screen.composition.Row(5)[30], 255);  // outside the window
    }
    // Text over the background, with its shadow; hidden text leaves the background.
    Started st;
    TextWindow& w = st.e.play.textWindow;
    w.backgroundColour = 0xFFFFFF;
    w.left = 0, w.top = 0, w.right = 100, w.bottom = 100;
    ScreenBuffers& s = st.e.screen;
    s.composition.Fill(0x808080);
    s.textCoverage[static_cast<size_t>(s.height - 1 - 20) * s.width + 30] = 255;
    s.textLayer.Row(20)[90] = 200;
    s.textBlank = false;  // written by hand here
    ComposeTextWindow(st.e, nullptr);
    EXPECT_EQ(s.composition.Row(20)[90], 200);
    EXPECT_EQ(s.composition.Row(20)[93], 0);  // the shadow to its right
    s.composition.Fill(0x808080);
    w.textHidden = true;
    ComposeTextWindow(st.e, nullptr);
    EXPECT_EQ(s.composition.Row(20)[90], 128);
    // textmode off: nothing at all.
    w.textMode = false;
    w.backgroundColour = 0;
    ComposeTextWindow(st.e, nullptr);
    EXPECT_EQ(s.composition.Row(50)[150], 128);
}

TEST(CellToPixel, BothWritingModesAndRuby) {
    TextWindow w;
    w.originX = 10, w.originY = 20, w.columns = 5, w.pitchX = 30, w.pitchY = 40;
    w.fontWidth = 24, w.fontHeight = 26;
    struct Case {
        bool vertical, ruby;
        int column, line;
        Point want;
    };
    const Case cases[] = {
        {false, false, 2, 3, {70, 140}},
        {false, true, 2, 3, {70, 140 + 40 - 26}},
        {true, false, 2, 3, {10 + 30 * (5 - 3 - 1), 20 + 40 * 2}},
        {true, true, 2, 3, {10 + 30 * 1 + 24 - 30, 100}},
    };
    for (const Case& c : cases) {
        w.vertical = c.vertical;
        w.ruby = c.ruby;
        EXPECT_EQ(CellToPixel(w, c.column, c.line), c.want) << c.vertical << c.ruby;
    }
}

TEST(TextCommands, SetwindowAndItsErrors) {
    TestGame game;
    Surface frame;
    frame.Create(60, 30);
    frame.WriteBmp(game.Folder() / "win.bmp");
    game.File("0.txt",
              Game("", "setwindow 8, 9, 20, 10, 16, 18, 2, 4, 30, 0, 1, \"win.bmp\", 5, 7"));
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    const TextWindow& w = run.engine->play.textWindow;
    EXPECT_EQ(w.originX, 8);
    EXPECT_EQ(w.pitchX, 18);
    EXPECT_EQ(w.pitchY, 22);
    EXPECT_EQ(w.speed, 30);
    EXPECT_FALSE(w.bold);
    EXPECT_EQ(w.backgroundColour, -1);
    // A picture background takes its right and bottom edges from the picture.
    EXPECT_EQ((Rect{w.left, w.top, w.right, w.bottom}), (Rect{5, 7, 64, 36}));

    struct Case {
        const char* statement;
        const char* message;
    };
    const Case cases[] = {
        {"setwindow 0,0,-1,10,16,16,0,0,0,0,0,#000000,0,0,9,9",
         "setwindowの縦横文字数指定が間違っています。"},
        {"setwindow3 0,0,1,-10,16,16,0,0,0,0,0,#000000,0,0,9,9",
         "setwindowの縦横文字数指定が間違っています。"},
        {"setwindow 0,0,1,1,0,16,0,0,0,0,0,#000000,0,0,9,9",
         "setwindowの文字の大きさ0×16が間違っています（1から画面の大きさまで）。"},
        {"setwindow 0,0,1,1,16,16,0,0,0,0,0,\"none.bmp\",0,0", "ファイルnone.bmpを開けません。"},
        {"spfont cloud", "spfontの引数は、文字列もしくはclearです。"},
        {"windowchip 1000", "windowchipのスプライト番号1000は範囲外です（0～999）。"},
    };
    for (const Case& c : cases) {
        const bool define = std::string(c.statement).rfind("windowchip", 0) == 0;
        GameRun bad = RunScript(define ? Game(c.statement, "") : Game("", c.statement));
        EXPECT_EQ(bad.ErrorMessage(), c.message) << c.statement;
    }
}

TEST(TextCommands, ShowHideEraseAndTheBacklog) {
    Started st;
    Engine& e = st.e;
    TextWindow& w = e.play.textWindow;
    RunStatements(e, "setwindow 10,10,5,2,20,20,0,0,0,0,0,#000000,20,20,100,80");
    EXPECT_FALSE(w.shown);
    e.screen.background.Fill(0xFFFFFF);
    RunStatements(e, "texton");
    EXPECT_TRUE(w.shown);
    EXPECT_EQ(st.run.platform->LastFrame().Row(50)[150], 0);  // the black window
    EXPECT_EQ(e.screen.composition.Row(10)[300], 255);        // the white picture beside it
    // textoff erases even under erasetextwindow 0; picture commands would not.
    RunStatements(e, "erasetextwindow 0");
    EraseTextWindow(e);
    EXPECT_TRUE(w.shown);
    RunStatements(e, "textoff");
    EXPECT_FALSE(w.shown);
    EXPECT_EQ(st.run.platform->LastFrame().Row(50)[150], 255);

    // setwindow3 keeps the backlog; setwindow empties it.
    for (char c : std::string("ab"))
        e.play.backlog.Append(c);
    RunStatements(e, "textclear");
    ASSERT_EQ(e.play.backlog.PageCount(), 1u);
    RunStatements(e, "setwindow3 10,10,5,2,20,20,0,0,0,0,0,#000000,20,20,100,80");
    EXPECT_EQ(e.play.backlog.PageCount(), 1u);
    RunStatements(e, "setwindow 10,10,5,2,20,20,0,0,0,0,0,#000000,20,20,100,80");
    EXPECT_EQ(e.play.backlog.PageCount(), 0u);
}

TEST(TextCommands, TateyokoAppliesOnAnEmptyPage) {
    Started st;
    TextWindow& w = st.e.play.textWindow;
    RunStatements(st.e, "locate 2, 0\ntateyoko 1");
    EXPECT_TRUE(w.verticalSetting);
    EXPECT_FALSE(w.vertical);  // mid-page: not until the page is cleared
    RunStatements(st.e, "locate 0, 0\ntateyoko 1");
    EXPECT_TRUE(w.vertical);
}

TEST(TextCommands, SpeedsFontsAndChips) {
    GameRun run =
        RunScript(Game("defaultspeed 50, 20, 5\nsettextspeed 10, 90\nwindowchip 3\n"
                       "defaultfont \"IPAGothic\"",
                       "font \"Other\"\ntextspeeddefault\nspfont \"X\"\nmojitype 2\n"
                       "shadedistance 2, 3"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    Engine& e = *run.engine;
    EXPECT_EQ(e.defs.textSettings.defaultSpeed[0], 50);
    EXPECT_EQ(e.play.textWindow.speed, -1);
    EXPECT_EQ(EffectiveSpeed(e.play.textWindow, e.defs.textSettings, 1), 20);
    EXPECT_EQ(e.settings.textSpeedMax, 90);
    EXPECT_EQ(e.defs.textSettings.windowChips, std::vector<int>{3});
    EXPECT_EQ(e.play.textWindow.currentFace, "IPAGothic");  // game put the default face in force
    EXPECT_EQ(e.settings.fontFace, "Other");                // for the next page
    EXPECT_EQ(e.defs.textSettings.spriteFont.width, 26);    // copied from the window
    EXPECT_EQ(e.play.textWindow.glyphStyle, 2);
    EXPECT_TRUE(e.play.textWindow.shadowDistanceOn);
}

TEST(DrawTextString, WrapsAtTheWindowEdgeAndClips) {
    Started st;
    Engine& e = st.e;
    RunStatements(e, "setwindow 10,10,3,4,20,20,0,4,0,0,0,#000000,0,0,319,239");
    e.play.textWindow.currentFace = e.settings.fontFace;
    auto inked = [&](int column, int line) {
        const Point p = CellToPixel(e.play.textWindow, column, line);
        int sum = 0;
        for (int y = p.y; y < p.y + 20; ++y)
            for (int x = p.x; x < p.x + 20; ++x)
                sum += st.Coverage(x, y);
        return sum > 0;
    };
    DrawTextString(e, Utf8ToSjis("あいうえ"), 0, 0, 0xFFFFFF);
    EXPECT_TRUE(inked(0, 0));
    EXPECT_TRUE(inked(2, 0));
    EXPECT_TRUE(inked(0, 1));  // the fourth character went to the next line
    EXPECT_FALSE(inked(1, 1));
    // Kinsoku: "、" may not begin a line, so "う" moves down with it.
    std::fill(e.screen.textCoverage.begin(), e.screen.textCoverage.end(), 0);
    DrawTextString(e, Utf8ToSjis("あいう、"), 0, 2, 0xFFFFFF);
    EXPECT_TRUE(inked(1, 2));
    EXPECT_FALSE(inked(2, 2));
    EXPECT_TRUE(inked(0, 3));
    // A pixel position, and cells at and past the screen's edges.
    DrawTextString(e, Utf8ToSjis("あ"), -200, -100, 0xFFFFFF);
    EXPECT_GT(st.Coverage(210, 110), 0);
    DrawTextString(e, Utf8ToSjis("あいう"), -310, -230, 0xFFFFFF);
    DrawTextString(e, std::string("\xff\xfe\x81", 3), 0, 0, 0xFFFFFF);  // no characters at all
}

TEST(Glyphs, TheRealFontBoldAndSubstitutes) {
    Started st;
    Engine& e = st.e;
    TextWindow& w = e.play.textWindow;
    w.currentFace = Utf8ToSjis("ＭＳ ゴシック");
    auto ink = [&](std::string_view chars, bool bold) {
        w.bold = bold;
        MakeLineFont(e);
        std::fill(e.screen.textCoverage.begin(), e.screen.textCoverage.end(), 0);
        DrawGlyph(e, chars, 0, 0, true);
        long sum = 0;
        for (int y = 0; y < w.fontHeight; ++y)
            for (int x = 0; x < w.fontWidth; ++x)
                sum += st.Coverage(x, y);
        return sum;
    };
    const long plain = ink(Utf8ToSjis("漢"), false);
    EXPECT_GT(plain, 0);
    EXPECT_GT(ink(Utf8ToSjis("漢"), true), plain);
    // Bytes that are no character draw the substitute "〓", not nothing.
    EXPECT_EQ(ink(std::string("\x85\x40", 2), false), ink(Utf8ToSjis("〓"), false));
    EXPECT_GT(ink("ab", false), 0);  // two half-width characters in one cell
}

TEST(Glyphs, WhatIsKeptStaysWithinOneBudgetForAllSizes) {
    // A size for every page, as a game may do: the sizes used longest ago
    // are let go, the recent ones kept, and every size still draws.
    Started st;
    MakeLineFont(st.e);
    GlyphRenderer& glyphs = st.e.glyphs;
    ASSERT_NE(glyphs.Current(), nullptr);
    GlyphFont font = *glyphs.Current();
    const std::string text = Utf8ToSjis("漢字の読み書き");
    auto ink = [&](int size) {
        font.emWidth = font.cellHeight = size;
        EXPECT_TRUE(glyphs.Select(font));
        long sum = 0;
        glyphs.Render(text, [&sum](int, int, uint8_t v) { sum += v; });
        return sum;
    };
    const long first = ink(300);
    size_t most = 0;
    for (int size = 301; size < 420; ++size) {
        EXPECT_GT(ink(size), 0);
        most = std::max(most, glyphs.KeptBytes());
    }
    EXPECT_GT(most, GlyphRenderer::kBudget / 2);  // the budget was reached
    EXPECT_LE(most, GlyphRenderer::kBudget + (size_t{4} << 20));
    EXPECT_EQ(ink(300), first);  // let go, and drawn again the same
}

TEST(Backlog, CommitLimitAndLookups) {
    Backlog b;
    b.recording = true;
    b.pageLimit = 2;
    for (const char* page : {"one", "two", "three"}) {
        for (const char* c = page; *c; ++c)
            b.Append(*c);
        b.AddTag(std::string("t") + page);
        b.CommitPage();
        b.CommitPage();  // closed: a second commit adds nothing
    }
    EXPECT_EQ(b.PageCount(), 2u);
    EXPECT_EQ(b.Page(1), "three");
    EXPECT_EQ(b.Page(2), "two");
    EXPECT_EQ(b.Page(9), "two");  // past the oldest: the oldest
    EXPECT_EQ(b.Page(-1), std::nullopt);
    EXPECT_EQ(b.Tag(0), "");
    EXPECT_EQ(b.Tag(1), "tthree");
    EXPECT_TRUE(b.Holds(2));
    EXPECT_FALSE(b.Holds(3));
    b.Append('x');
    EXPECT_EQ(b.Page(0), "x");
    b.recording = false;
    b.CommitPage();
    EXPECT_EQ(b.Page(0), "x");  // not recording: the page stays
    b.Clear();
    EXPECT_EQ(b.PageCount(), 0u);
    EXPECT_EQ(b.Page(1), "");
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

TEST(DrawStringLine, EachStyleIntoAPicture) {
    Started st;
    SpriteFont font;
    font.face = Utf8ToSjis("ＭＳ ゴシック");
    font.width = font.height = 20;
    font.pitchX = 24;
    font.shadow = true;
    auto count = [](const Surface& s, auto test) {
        int n = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                n += test(s.Row(y) + x * 3) ? 1 : 0;
        return n;
    };
    for (int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        Surface pic;
        pic.Create(80, 24);
        pic.Fill(0x808080);
        DrawStringLine(st.e, pic, Utf8ToSjis("漢") + "ab", 0, 0, 0xFFFFFF, font, style);
        const int white = count(pic, [](const uint8_t* p) { return p[0] == 255; });
        const int dark = count(pic, [](const uint8_t* p) { return p[0] < 0x80; });
        EXPECT_GT(white, 20);
        EXPECT_EQ(dark > 0, style != 1);  // the shadow of style 0, the outline of style 2
        // "a" starts one full advance after "漢", "b" half an advance after "a".
        int inkedColumns = 0;
        for (int x = 24; x < 36; ++x)
            for (int y = 0; y < 24; ++y)
                inkedColumns += pic.Row(y)[x * 3] != 0x80;
        EXPECT_GT(inkedColumns, 0);
        EXPECT_EQ(pic.Row(5)[79 * 3], 0x80);  // nothing past the text
    }
}

// A platform that finds no font file for any face.
class NoFonts : public HeadlessPlatform {
  public:
    std::string FontFile(std::string_view) override { return "/nonexistent/none.ttf"; }
};

TEST(Glyphs, NoUsableFontStopsTheGameClearly) {
    TestGame game;
    game.File("0.txt", Game("", "mov %1, 1"));
    NoFonts platform;
    std::filesystem::create_directories(game.Folder() / "tmp");
    Engine e(platform, game.Folder(), game.Folder() / "tmp");
    EXPECT_EQ(RunEngine(e), ExitKind::Error);
    ASSERT_TRUE(e.error);
    EXPECT_EQ(e.error->message,
              "フォントＭＳ ゴシックで文字を描けません（日本語のフォントが見つかりません）。");
    EXPECT_EQ(e.vars.num[1], 0);
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

// Extreme arguments draw what can be drawn and go on; the sanitizer build
// stops at any signed overflow they would cause.
TEST(ScriptArguments, ExtremeValuesDrawWithoutOverflow) {
    const char* big = "2147483647";
    const std::string window = "setwindow 0, 0, 10, 5, 16, 16, ";
    struct Case {
        std::string start;
        const char* events;
    };
    const Case cases[] = {
        {window + big + ", " + big + ", 0, 0, 1, #000000, 0, 0, 639, 479\nあい\\", ""},
        {window + "0, 0, 0, 0, 0, \"c.bmp\", " + big + ", " + big + "\nあ\\", ""},
        {window + "0, 0, 0, 0, 0, \"c.bmp\", -2147483647 - 1, -2147483647 - 1\nあ\\", ""},
        {std::string("abssetcursor 0, \"c.bmp\", ") + big + ", -2147483647 - 1\nあ@", "click\n"},
        {std::string("setcursor 0, \"c.bmp\", ") + big + ", " + big + "\nあ@", "click\n"},
        {std::string("bar 0, 5, ") + big + ", " + big + ", " + big + ", " + big +
             ", 10, #ffffff\n" + "bar 1, " + big + ", -2147483647 - 1, 0, " + big +
             ", 10, 1, #ffffff\nprint 1",
         ""},
        {std::string("prnum 0, 5, ") + big + ", " + big + ", " + big + ", " + big + ", #ffffff\n" +
             "print 1",
         ""},
        {std::string("shadedistance ") + big + ", " + big + "\nあ\\", ""},
        {"shadedistance -2147483647 - 1, -2147483647 - 1\nあ\\", ""},
        {"あ@", "wheel 2147483647\nwheel -2147483648\nclick\n"},
    };
    for (const Case& c : cases) {
        TestGame game;
        WritePicture(game, "c.bmp", 8, 8, [](int, int) { return Rgb{0, 0, 255}; });
        game.File("0.txt", Game("", "textspeed 0\n" + c.start));
        GameRun run = game.Run(c.events);
        // It ends, or stops with the script's own message (characters that
        // leave the window, say).
        EXPECT_TRUE(run.exit == ExitKind::End || run.exit == ExitKind::InputExhausted ||
                    !run.ErrorMessage().empty())
            << c.start;
    }
}

}  // namespace
}  // namespace tolv::test
