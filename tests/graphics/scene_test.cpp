// Backgrounds, standing pictures, sprites, overlays and their animation on
// the headless engine, checked on the pixels the window shows.
#include <gtest/gtest.h>

#include <functional>

#include "TestGame.h"
#include "core/MulTable.h"
#include "core/ShiftJis.h"
#include "engine/authoring/StateReport.h"
#include "engine/graphics/Animation.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0},
    kBlue{0, 0, 255};

void WriteSolid(TestGame& game, const std::string& name, int w, int h, Rgb c) {
    WritePicture(game, name, w, h, [c](int, int) { return c; });
}

// A 320 x 240 game with the given pictures; `start` runs after *start.
struct Scene320 {
    TestGame game;
    GameRun run;
    Scene320& Solid(const std::string& name, int w, int h, Rgb c) {
        WriteSolid(game, name, w, h, c);
        return *this;
    }
    Scene320& Play(const std::string& start, const std::string& define = "") {
        game.File("0.txt", ";mode320\n" + Game(define, start));
        run = game.Run();
        return *this;
    }
    Engine& e() { return *run.engine; }
    Rgb Shown(int x, int y) { return At(e().screen.display, x, y); }
};

TEST(Background, ColoursAndACentredPicture) {
    struct Case {
        const char* arg;
        Rgb corner, middle;
        const char* name;
    };
    const Case cases[] = {
        {"#ff0000", kRed, kRed, "#ff0000"},         {"white", kWhite, kWhite, "white"},
        {"black", kBlack, kBlack, "black"},         {"\"small.bmp\"", kBlack, kGreen, "small.bmp"},
        {"\"full.bmp\"", kBlue, kBlue, "full.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        Scene320 st;
        st.Solid("small.bmp", 160, 120, kGreen).Solid("full.bmp", 320, 240, kBlue);
        st.Play("bg white, 1\nbg " + std::string(c.arg) + ", 1");
        EXPECT_EQ(st.run.ErrorMessage(), "");
        EXPECT_EQ(st.Shown(0, 0), c.corner);
        EXPECT_EQ(st.Shown(160, 120), c.middle);
        EXPECT_EQ(SjisToUtf8(st.e().play.scene.backgroundName), c.name);
    }
    // The 160 x 120 picture lies at (80, 60) to (239, 179) on black.
    Scene320 st;
    st.Solid("small.bmp", 160, 120, kGreen).Play("bg \"small.bmp\", 1");
    EXPECT_EQ(st.Shown(79, 60), kBlack);
    EXPECT_EQ(st.Shown(80, 60), kGreen);
    EXPECT_EQ(st.Shown(239, 179), kGreen);
    EXPECT_EQ(st.Shown(240, 179), kBlack);
    EXPECT_EQ(st.Shown(239, 180), kBlack);
}

TEST(Background, BgaliaPlacesThePictureAtTheRectangle) {
    // Not centred: the picture is the background of the rectangle from its
    // top-left, black around it; a colour fills the rectangle only.
    Scene320 st;
    st.Solid("small.bmp", 40, 30, kGreen).Play("bg \"small.bmp\", 1", "bgalia 100, 50, 60, 40");
    EXPECT_EQ(st.Shown(99, 50), kBlack);
    EXPECT_EQ(st.Shown(100, 50), kGreen);
    EXPECT_EQ(st.Shown(139, 79), kGreen);
    EXPECT_EQ(st.Shown(140, 79), kBlack);  // past the picture, inside the rectangle
    EXPECT_EQ(st.e().screen.background.width, 40);
    RunStatements(st.e(), "bg #ff0000, 1");
    EXPECT_EQ(st.Shown(159, 89), kRed);
    EXPECT_EQ(st.Shown(160, 89), kBlack);
    EXPECT_EQ(st.Shown(159, 90), kBlack);
}

TEST(StandingPictures, PlacedFromCentresAndBaseLine) {
    Scene320 st;
    st.Solid("a.bmp", 40, 100, kRed).Solid("tall.bmp", 20, 300, kGreen);
    st.Play("ld l, \":c;a.bmp\", 1\nld c, \":c;tall.bmp\", 1\nld r, \":c;a.bmp\", 1");
    const auto& p = st.e().play.scene.standing;
    // Centres 80, 160, 240 and the base line 240 of a 320 x 240 screen.
    EXPECT_EQ(p[kLeft].x, 80 - 20);
    EXPECT_EQ(p[kLeft].y, 240 - 100);
    EXPECT_EQ(p[kCentre].x, 160 - 10);
    EXPECT_EQ(p[kCentre].y, 240 - 300);  // taller than the screen: above its top
    EXPECT_EQ(p[kRight].x, 240 - 20);
    EXPECT_EQ(st.Shown(80, 200), kRed);
    EXPECT_EQ(st.Shown(160, 0), kGreen);

    Scene320 moved;
    moved.Solid("a.bmp", 40, 100, kRed);
    moved.Play("ld c, \":c;a.bmp\", 1\ncl a, 1\nld r, \":c;a.bmp\", 1",
               "humanpos 50, 100, 150\nunderline 200");
    const auto& q = moved.e().play.scene.standing;
    EXPECT_TRUE(q[kCentre].name.empty());
    EXPECT_EQ(q[kRight].x, 150 - 20);
    EXPECT_EQ(q[kRight].y, 200 - 100);
    EXPECT_EQ(moved.Shown(150, 150), kRed);
    EXPECT_EQ(moved.Shown(100, 150), kBlack);  // the centre picture went
}

TEST(StandingPictures, HumanorderPutsTheFirstLetterOnTop) {
    // Three pictures over the same spot: the centres all at 160.
    const std::string define = "humanpos 160, 160, 160";
    const std::string load =
        "ld l, \":c;l.bmp\", 0\nld c, \":c;c.bmp\", 0\nld r, \":c;r.bmp\", 0\n";
    struct Case {
        const char* order;
        Rgb top;
    };
    for (const Case& c : {Case{"", kBlue}, Case{"RCL", kBlue}, Case{"LCR", kRed},
                          Case{"cl", kGreen}, Case{"xl", kRed}}) {
        SCOPED_TRACE(c.order);
        Scene320 st;
        st.Solid("l.bmp", 20, 20, kRed)
            .Solid("c.bmp", 20, 20, kGreen)
            .Solid("r.bmp", 20, 20, kBlue);
        st.Play(load + "humanorder \"" + c.order + "\", 1", define);
        EXPECT_EQ(st.Shown(160, 230), c.top);
    }
}

TEST(StandingPictures, TalSetsTheirTransparency) {
    Scene320 st;
    st.Solid("a.bmp", 40, 100, kRed);
    st.Play(
        "bg white, 1\nld c, \":c;a.bmp\", 1\nld r, \":c;a.bmp\", 1\ntal a, 128, 1\n"
        "tal r, 300");
    // Red at 128 over white: M(255, 128) + M(255, 127) and M(0, 128) + M(255, 127).
    const Rgb half{255, 127, 127};
    EXPECT_EQ(st.Shown(160, 200), half);
    EXPECT_EQ(st.Shown(240, 200), half);  // without an effect, the next print shows it
    const auto& p = st.e().play.scene.standing;
    EXPECT_EQ(p[kCentre].picture.alpha, 128);
    EXPECT_EQ(p[kRight].picture.alpha, 255);
}

TEST(Sprites, LoadingClearingAndMoving) {
    Scene320 st;
    st.Solid("s.bmp", 10, 10, kRed).Solid("t.bmp", 10, 10, kGreen);
    st.Play(
        "lsp 1, \":c;s.bmp\", 20, 30, 100\n"
        "lsp 1, \":c;s.bmp\", 50, 60\n"  // the same tag: the alpha stays
        "lsp 2, \":c;t.bmp\", 0, 0\n"
        "msp 2, 5, 5, -55\n"  // alpha none counts as 255
        "vsp 7, 1\n"          // an empty slot: nothing
        "csp -1\n"
        "lsp 2, \"*5\"\n"  // a layer name reads no position: it stays where csp put it
        "lsph 4, \":c;t.bmp\", 1, 2\n"
        "amsp 4, 100, 100, 300\n"
        "print 1");
    const Scene& s = st.e().play.scene;
    EXPECT_TRUE(s.sprites[1].name.empty());
    EXPECT_EQ(s.sprites[1].x, -1000);
    EXPECT_FALSE(s.sprites[7].visible);
    EXPECT_EQ(s.sprites[2].x, -1000);
    EXPECT_EQ(s.sprites[2].y, -1000);
    EXPECT_EQ(s.sprites[3].x, 0);  // never loaded: csp -1 leaves it
    EXPECT_EQ(s.sprites[4].x, 100);
    EXPECT_EQ(s.sprites[4].picture.alpha, 255);
    EXPECT_FALSE(s.sprites[4].visible);

    Scene320 alpha;
    alpha.Solid("s.bmp", 10, 10, kRed);
    alpha.Play(
        "bg white, 1\n"
        "lsp 1, \":c;s.bmp\", 20, 30, 100\n"
        "lsp 1, \":c;s.bmp\", 50, 60\n"
        "lsp 2, \":c;s.bmp\", 0, 0\n"
        "msp 2, 5, 5, -55\n"
        "print 1");
    const int kept = Mul(255, 100) + Mul(255, 155);  // red over white at alpha 100
    EXPECT_EQ(alpha.e().play.scene.sprites[1].picture.alpha, 100);
    EXPECT_EQ(alpha.Shown(50, 60), (Rgb{kept, Mul(255, 155), Mul(255, 155)}));
    EXPECT_EQ(alpha.e().play.scene.sprites[2].picture.alpha, 200);
    EXPECT_EQ(alpha.Shown(5, 5), (Rgb{Mul(255, 200) + Mul(255, 55), Mul(255, 55), Mul(255, 55)}));

    // A new alpha argument replaces the kept one.
    Scene320 again;
    again.Solid("s.bmp", 10, 10, kRed);
    again.Play("lsp 1, \":c;s.bmp\", 0, 0, 100\nlsp 1, \":c;s.bmp\", 0, 0, 7");
    EXPECT_EQ(again.e().play.scene.sprites[1].picture.alpha, 7);
}

TEST(Sprites, SpreloadReadsTheFileAgainAndANegativeCellShowsCellZero) {
    Scene320 st;
    WritePicture(st.game, "two.bmp", 20, 10, [](int x, int) { return x < 10 ? kRed : kGreen; });
    st.Play("lsp 1, \":c/2,0,3;two.bmp\", 0, 0, 200\ncell 1, -3\nprint 1");
    EXPECT_EQ(st.Shown(5, 5), (Rgb{Mul(255, 200), 0, 0}));
    WriteSolid(st.game, "two.bmp", 20, 10, kBlue);
    RunStatements(st.e(), "lsp 1, \":c/2,0,3;two.bmp\", 0, 0\nprint 1");
    EXPECT_EQ(st.Shown(5, 5), (Rgb{Mul(255, 200), 0, 0}));  // the same tag: not read again
    RunStatements(st.e(), "spreload 1\nprint 1");
    EXPECT_EQ(st.Shown(5, 5), (Rgb{0, 0, Mul(255, 200)}));  // read again, alpha kept
}

TEST(Sprites, ErrorsAndQuestions) {
    struct Case {
        const char* statement;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"msp 5, 1, 1", "エラー", "定義されていないスプライト5を使おうとしました。"},
        {"amsp 6, 1, 1", "エラー", "定義されていないスプライト6を使おうとしました。"},
        {"lsp 1000, \"s.bmp\", 0, 0", "エラー", "スプライト番号1000は0～999です。"},
        {"csp -2", "エラー", "スプライト番号-2は0～999です。"},
        {"bar 100, 1, 0, 0, 1, 1, 1, #ffffff", "エラー", "bar番号100は0～99です。"},
        {"getspsize 1, $1, %2", "構文エラー", "getspsizeの第ニ引数は数字変数です。"},
        {"getspmode $1, 1", "構文エラー", "getspmodeの第一引数は数字変数です。"},
        {"lsp 1, \"none.bmp\", 0, 0", "ロードエラー", "ファイルnone.bmpを開けません。"},
        {"spstr \"Q1\"", "エラー", "拡張ボタン指定が間違っています：Q1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        Scene320 st;
        st.Solid("s.bmp", 4, 4, kRed).Play(c.statement);
        EXPECT_EQ(st.run.exit, ExitKind::Error);
        EXPECT_EQ(st.run.ErrorTitle(), c.title);
        EXPECT_EQ(st.run.ErrorMessage(), c.message);
    }
    Scene320 humanz;
    humanz.Play("", "humanz 1000");
    EXPECT_EQ(humanz.run.ErrorMessage(), "humanz指定が範囲外です。");

    // A three-cell alpha picture 600 wide: cells of 200, half of each the mask.
    Scene320 st;
    st.Solid("three.bmp", 600, 50, kRed);
    st.Play(
        "lsp 1, \":a/3,100,0;three.bmp\", 0, 0\ngetspsize 1, %1, %2, %3\ngetspmode %4, 1\n"
        "lsph 2, \"three.bmp\", 0, 0\ngetspmode %5, 2\ntestfunc");
    EXPECT_EQ(st.run.Num(1), 100);
    EXPECT_EQ(st.run.Num(2), 50);
    EXPECT_EQ(st.run.Num(3), 3);
    EXPECT_EQ(st.run.Num(4), 1);
    EXPECT_EQ(st.run.Num(5), 0);
    // testfunc: sprite 1's position as title and message.
    EXPECT_EQ(st.run.ErrorTitle(), "0 0");
    EXPECT_EQ(st.run.ErrorMessage(), "0 0");
}

TEST(Sprites, ExtendedStringHidesShowsAndMoves) {
    Scene320 st;
    st.Solid("s.bmp", 30, 10, kRed);
    st.game.Sound("se.wav", 20);
    st.Play(
        "lsp 1, \":c/3,0,3;s.bmp\", 0, 0\nlsp 2, \":c/3,0,3;s.bmp\", 0, 0\n"
        "lsph 3, \":c/3,0,3;s.bmp\", 0, 0\n"
        "spstr \"C1-2 P3,2M4,1,1 M2,40,50\"\n"
        "spstr \"S1,(se.wav)\"");
    const Scene& s = st.e().play.scene;
    EXPECT_FALSE(s.sprites[1].visible);
    EXPECT_TRUE(s.sprites[2].visible);  // moved and shown again after C
    EXPECT_EQ(s.sprites[2].x, 40);
    EXPECT_EQ(s.sprites[2].y, 50);
    EXPECT_TRUE(s.sprites[3].visible);
    EXPECT_EQ(s.sprites[3].picture.currentCell, 2);
    const std::vector<std::string> log = SoundLog(st.e());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "load 1 se.wav");
    EXPECT_EQ(log.back(), "play 1 once");
}

// A three-cell picture 10 wide a cell, each cell waiting 100 ms.
struct Animated {
    Scene320 st;
    explicit Animated(const std::string& tag) {
        WritePicture(st.game, "anim.bmp", 30, 10, [](int x, int) {
            return Rgb{80 * (x / 10 + 1), 0, 0};
        });
        st.Play("lsp 1, \"" + tag + "\", 0, 0\nprint 1");
        st.e().requests.Clear();
    }
    // The cells seen after each of `steps` steps 101 ms apart.
    std::vector<int> Cells(int steps) {
        std::vector<int> seen;
        for (int i = 0; i < steps; ++i) {
            st.run.platform->Sleep(101);
            AnimationStep(st.e());
            seen.push_back(st.e().play.scene.sprites[1].picture.currentCell);
        }
        return seen;
    }
};

TEST(Animation, ModesOnTheVirtualClock) {
    EXPECT_EQ(Animated(":c/3,100,2;anim.bmp").Cells(6), (std::vector<int>{1, 2, 1, 0, 1, 2}));
    EXPECT_EQ(Animated(":c/3,100,0;anim.bmp").Cells(4), (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(Animated(":c/3,100,1;anim.bmp").Cells(4), (std::vector<int>{1, 2, 2, 2}));
    // A wait list: 50, 250 and 50 ms.
    EXPECT_EQ(Animated(":c/3,<50,250,50>,0;anim.bmp").Cells(5), (std::vector<int>{1, 1, 1, 2, 0}));
    // The new cell reaches the window at once.
    Animated shown(":c/3,100,0;anim.bmp");
    EXPECT_EQ(shown.st.Shown(5, 5), (Rgb{80, 0, 0}));
    shown.Cells(1);
    EXPECT_EQ(shown.st.Shown(5, 5), (Rgb{160, 0, 0}));
}

TEST(Animation, SpwaitRunsTheAnimationOnce) {
    struct Case {
        const char* tag;
        int32_t waited;  // ms from spwait's start
    };
    // Mode 1: cells 1 and 2 at ~102 and ~204 ms, then the last cell's 100 ms.
    // Mode 0: the same, the wrap held off. Mode 2: to cell 2 and back to 0.
    for (const Case& c : {Case{":c/3,100,1;anim.bmp", 304}, Case{":c/3,100,0;anim.bmp", 304},
                          Case{":c/3,100,2;anim.bmp", 508}}) {
        SCOPED_TRACE(c.tag);
        Scene320 st;
        WritePicture(st.game, "anim.bmp", 30, 10, [](int, int) { return kRed; });
        st.Play(std::string("lsp 1, \"") + c.tag + "\", 0, 0\nresettimer\nspwait 1\ngettimer %1");
        EXPECT_EQ(st.run.ErrorMessage(), "");
        EXPECT_NEAR(st.run.Num(1), c.waited, 8);
        EXPECT_EQ(st.e().play.scene.sprites[1].picture.cellWait, 100);
    }
}

TEST(Scene, ErasetextwindowModes) {
    struct Case {
        int mode;
        const char* command;
        bool shownAfter;
    };
    const Case cases[] = {
        {0, "bg white, 1", true},
        {1, "bg white, 1", false},
        {2, "bg white, 1", false},
        {1, "ld c, \"s.bmp\", 1", false},
        {2, "ld c, \"s.bmp\", 1", true},
        {2, "cl a, 1", true},
        {1, "lsp 1, \"s.bmp\", 0, 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + std::string(" mode ") + std::to_string(c.mode));
        Scene320 st;
        st.Solid("s.bmp", 4, 4, kRed);
        st.Play("erasetextwindow " + std::to_string(c.mode) +
                "\nsetwindow 8, 8, 10, 4, 20, 20, 0, 4, 0, 0, 0, #404040, 0, 0, 319, 239\n"
                "あ\n" +
                c.command + "\nmov %1, 1");
        EXPECT_EQ(st.run.Num(1), 1);
        EXPECT_EQ(st.e().play.textWindow.shown, c.shownAfter);
    }
}

TEST(Scene, AllsphideAndNoteraseman) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Scene320 st;
        st.Solid("s.bmp", 10, 10, kRed).Solid("p.bmp", 10, 10, kGreen);
        st.Play("lsp 1, \":c;s.bmp\", 0, 0\nld c, \":c;p.bmp\", 1\nallsphide\nprint 1",
                keep ? "noteraseman" : "");
        EXPECT_EQ(st.Shown(2, 2), kBlack);
        EXPECT_EQ(st.Shown(160, 235), keep ? kGreen : kBlack);
        RunStatements(st.e(), "allspresume\nprint 1");
        EXPECT_EQ(st.Shown(2, 2), kRed);
    }
}

TEST(Overlays, BarsAndNumberDisplays) {
    Scene320 st;
    st.Play(
        "bg #202020, 1\n"
        "bar 0, 30, 10, 10, 100, 5, 60, #ff0000\n"
        "bar 1, 5, 10, 20, 100, 5, 0, #ff0000\n"
        "bar 2, 5, 10, 30, 100, 5, -4, #ff0000\n"
        "prnum 0, 7, 10, 100, 12, 20, #00ff00\n"
        "print 1");
    const Rgb grey{32, 32, 32};
    EXPECT_EQ(st.Shown(10, 10), kRed);
    EXPECT_EQ(st.Shown(59, 14), kRed);
    EXPECT_EQ(st.Shown(60, 14), grey);  // 30 of 60 over 100 pixels
    EXPECT_EQ(st.Shown(10, 20), grey);  // maximum 0: no fill
    EXPECT_EQ(st.Shown(10, 30), grey);  // maximum below 0: no fill
    // "  7": every pixel of the display is the grey blended towards green by
    // its coverage; the digit's strokes reach full green, the first two
    // places stay grey.
    int full = 0;
    for (int y = 100; y < 120; ++y) {
        for (int x = 10; x < 46; ++x) {
            const Rgb c = st.Shown(x, y);
            EXPECT_EQ(c.r, c.b);
            EXPECT_LE(c.r, 32);
            EXPECT_GE(c.g, 32);
            if (x < 34) {
                EXPECT_EQ(c, grey) << x << "," << y;
            }
            full += c == Rgb{0, 255, 0};
        }
    }
    EXPECT_GT(full, 0);
    EXPECT_EQ(st.Shown(46, 110), grey);
    RunStatements(st.e(), "prnumclear\nbarclear\nprint 1");
    EXPECT_EQ(st.Shown(10, 10), kRed);  // barclear marks nothing
    RunStatements(st.e(), "repaint");   // repaint composes the whole screen
    EXPECT_EQ(st.Shown(10, 10), grey);
    EXPECT_EQ(st.Shown(40, 110), grey);
}

TEST(Overlays, ANumberDisplayComposedDuringTextLeavesItsFont) {
    // Bold text at speed while an animated sprite over a number display
    // makes each wait compose the display: the text must come out as it
    // does with nothing animated.
    auto text = [](bool animated) {
        Scene320 st;
        st.Solid("s.bmp", 20, 10, kRed);
        st.Play(std::string("setwindow 8, 100, 10, 2, 20, 20, 0, 4, 10, 1, 0, #404040, 0, 100, "
                            "319, 239\nprnum 0, 5, 0, 0, 8, 12, #ffffff\n") +
                (animated ? "lsp 1, \":c/2,5,0;s.bmp\", 10, 0\n" : "") + "print 1\nあいうえお\n");
        std::vector<Rgb> pixels;
        for (int y = 100; y < 140; ++y)
            for (int x = 0; x < 320; ++x)
                pixels.push_back(st.Shown(x, y));
        return pixels;
    };
    EXPECT_EQ(text(true), text(false));
}

TEST(TextSprites, StrspWithThreeColours) {
    Scene320 st;
    st.Play(
        "strsp 5, \"あいう\", 10, 20, 4, 2, 16, 16, 2, 4, 0, 0, #ff0000, #00ff00, #0000ff\n"
        "print 1");
    const SpriteSlot& s = st.e().play.scene.sprites[5];
    EXPECT_EQ(s.name, "bklg");
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.picture.cellCount, 3);
    EXPECT_EQ(s.picture.animationMode, 3);  // the cells stay as the script sets them
    EXPECT_EQ(s.picture.VisibleWidth(), 4 * 18);
    EXPECT_EQ(s.picture.height, 2 * 20);
    // The first character's strokes on black: in red for cell 0, in blue
    // for cell 2, nearly full where a stroke covers the pixel.
    auto strongest = [&st](int channel) {
        int best = 0;
        for (int y = 20; y < 36; ++y) {
            for (int x = 10; x < 26; ++x) {
                const Rgb c = st.Shown(x, y);
                const int v[3] = {c.r, c.g, c.b};
                for (int other = 0; other < 3; ++other) {
                    if (other != channel) {
                        EXPECT_EQ(v[other], 0) << x << "," << y;
                    }
                }
                best = std::max(best, v[channel]);
            }
        }
        return best;
    };
    EXPECT_GT(strongest(0), 240);
    RunStatements(st.e(), "cell 5, 2\nprint 1");
    EXPECT_GT(strongest(2), 240);
}

TEST(Scene, CreatedummyWritesAWhitePictureWithItsName) {
    Scene320 st;
    st.Play("", "createdummy \"dummy.bmp\"");
    Surface s;
    ASSERT_EQ(s.LoadBmp(st.game.Folder() / "dummy.bmp"), BmpError::None);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(At(s, 0, 0), kWhite);
    EXPECT_EQ(At(s, 639, 479), kWhite);
    int black = 0;
    for (int y = 180; y < 280; ++y)
        for (int x = 0; x < 500; ++x)
            black += At(s, x, y) == kBlack;
    EXPECT_GT(black, 500);
}

TEST(Scene, StateReportListsTheScene) {
    Scene320 st;
    st.Solid("s.bmp", 10, 10, kRed);
    st.Play("bg white, 1\nld l, \"s.bmp\", 1\nlsp 2, \"s.bmp\", 3, 4, 9");
    const std::string json = StateReportJson(st.e(), st.run.exit, st.run.platform->boxes);
    EXPECT_NE(json.find("\"background\": \"white\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"standing\": {\"l\": {\"name\": \"s.bmp\", \"x\": 75, \"y\": 230}}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"sprites\": {\"2\": {\"name\": \"s.bmp\", \"x\": 3, \"y\": 4, "
                        "\"visible\": true, \"cell\": 0, \"alpha\": 9}}"),
              std::string::npos)
        << json;
}

}  // namespace
}  // namespace tolv::test
