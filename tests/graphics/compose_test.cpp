// The compositor's fixed order, the update rectangle, filters and overlays.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "core/MulTable.h"
#include "engine/graphics/Compose.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

// A started engine whose scene the test arranges, then composes.
struct Stage {
    // Must stay declared before e: members are initialised in declaration order, and e is bound to
    // the engine that run holds.
    GameRun run = RunScript(";mode320\n" + Game("", ""));
    Engine& e = *run.engine;
    Stage() { e.screen.background.Fill(Hex(kBackground)); }
    static constexpr Rgb kBackground{10, 20, 30};

    Surface Solid(int w, int h, Rgb c) {
        Surface s;
        s.Create(w, h);
        s.Fill(Hex(c));
        return s;
    }
    void Sprite(int n, int x, int y, Surface picture) {
        SpriteSlot& s = e.play.scene.sprites[n];
        s.name = "sprite";
        s.visible = true;
        s.x = x;
        s.y = y;
        s.picture = std::move(picture);
    }
    void Standing(int slot, int x, int y, Surface picture) {
        StandingPicture& p = e.play.scene.standing[slot];
        p.name = "person";
        p.x = x;
        p.y = y;
        p.picture = std::move(picture);
    }
    // Reads the composition, so a test sees its changes to the scene only after calling
    // ComposeScreen again.
    Rgb Composed(int x, int y) { return At(e.screen.composition, x, y); }
};

const Rgb kRed{200, 0, 0}, kGreen{0, 200, 0}, kBlue{0, 0, 200}, kGrey{90, 90, 90};

TEST(ComposeScreen, FixedOrder) {
    Stage st;
    // The squares step down the diagonal, so each probe adds one layer: (5, 5) has only red, (15,
    // 15) red and green, (25, 25) red, green and blue, and (32, 32) all four.
    st.Sprite(600, 0, 0, st.Solid(40, 40, kRed));  // under the standing pictures (humanz 499)
    st.Standing(kCentre, 10, 10, st.Solid(40, 40, kGreen));
    st.Sprite(5, 20, 20, st.Solid(40, 40, kBlue));  // over them
    st.Sprite(7, 30, 30, st.Solid(5, 5, kGrey));    // lower numbers end on top
    st.e.play.scene.sprites[7].picture.alpha = 255;
    ComposeScreen(st.e, nullptr);
    EXPECT_EQ(st.Composed(5, 5), kRed);
    EXPECT_EQ(st.Composed(15, 15), kGreen);
    EXPECT_EQ(st.Composed(25, 25), kBlue);
    EXPECT_EQ(st.Composed(32, 32), kBlue);  // sprite 5 is drawn after sprite 7
    EXPECT_EQ(st.Composed(100, 100), Stage::kBackground);

    // Red sprite 600 also covers (15, 15), so seeing the background there proves that both sprites
    // and standing pictures are gone.
    st.e.play.scene.allHidden = true;  // standing pictures go too, unless noteraseman
    ComposeScreen(st.e, nullptr);
    EXPECT_EQ(st.Composed(15, 15), Stage::kBackground);
    // allHidden is still set: (25, 25) turns green, not blue, because only the standing pictures
    // come back.
    st.e.defs.scene.noteraseman = true;
    ComposeScreen(st.e, nullptr);
    EXPECT_EQ(st.Composed(15, 15), kGreen);
    EXPECT_EQ(st.Composed(25, 25), kGreen);
}

TEST(ComposeScreen, OnlyTheRectangleIsRebuilt) {
    Stage st;
    st.e.screen.composition.Fill(Hex(kGrey));
    // Left, top, right and bottom, with the last two inclusive: (7, 8) is rebuilt while (8, 8)
    // keeps the grey filled in beforehand.
    const Rect r{5, 6, 7, 8};
    ComposeScreen(st.e, &r);
    EXPECT_EQ(st.Composed(5, 6), Stage::kBackground);
    EXPECT_EQ(st.Composed(7, 8), Stage::kBackground);
    EXPECT_EQ(st.Composed(8, 8), kGrey);
    EXPECT_EQ(st.Composed(5, 5), kGrey);
    const Rect outside{400, 400, 500, 500};
    ComposeScreen(st.e, &outside);  // nothing to do, no error
}

TEST(ComposeScreen, HumanOrder) {
    struct Case {
        const char* order;
        Rgb top;   // where all three pictures overlap
        Rgb at35;  // where only the centre and right ones do
    };
    // Letters are drawn from the third back to the first, so the first ends on top.
    const Case cases[] = {{"", kBlue, kBlue},
                          {"RCL", kBlue, kBlue},
                          {"LCR", kRed, kGreen},
                          {"LR", kRed, kBlue},
                          {"cx", kGreen, kGreen}};
    // The pictures span columns 0-29, 10-39 and 20-49. With "LR" the centre one is not drawn, so
    // blue shows at 35; "cx" shows that lower case counts and an unknown letter is skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Stage st;
        st.Standing(kLeft, 0, 0, st.Solid(30, 30, kRed));
        st.Standing(kCentre, 10, 0, st.Solid(30, 30, kGreen));
        st.Standing(kRight, 20, 0, st.Solid(30, 30, kBlue));
        st.e.play.scene.humanorder = c.order;
        ComposeScreen(st.e, nullptr);
        EXPECT_EQ(st.Composed(25, 5), c.top);
        EXPECT_EQ(st.Composed(35, 5), c.at35);
    }
}

TEST(ComposeScreen, FiltersAndWindowback) {
    Stage st;
    st.Sprite(600, 0, 0, st.Solid(10, 10, kRed));
    st.Sprite(3, 20, 0, st.Solid(10, 10, kGreen));
    // Inverting takes each channel from 255, so red (200, 0, 0) becomes (55, 255, 255).
    st.e.play.scene.nega = 1;
    ComposeScreen(st.e, nullptr);
    EXPECT_EQ(st.Composed(5, 5), (Rgb{55, 255, 255}));
    EXPECT_EQ(st.Composed(25, 5), (Rgb{255, 55, 255}));

    st.e.defs.scene.windowback = true;  // sprites up to humanz stay unfiltered
    ComposeScreen(st.e, nullptr);
    EXPECT_EQ(st.Composed(5, 5), (Rgb{55, 255, 255}));
    EXPECT_EQ(st.Composed(25, 5), kGreen);

    st.e.defs.scene.windowback = false;
    st.e.play.scene.nega = 0;
    st.e.play.scene.monocro = true;
    // The grey level scales each channel of this colour: 200 / 3 = 66 gives (66, 66 * 128 / 255 =
    // 33, 0).
    st.e.play.scene.monocroColour = 0xFF8000;
    ComposeScreen(st.e, nullptr);
    const int grey = (200 + 0 + 0) / 3;  // of red (200, 0, 0)
    EXPECT_EQ(st.Composed(5, 5), (Rgb{grey * 255 / 255, grey * 128 / 255, 0}));
    // The order shows in the numbers: tint then invert gives (189, 222, 255), while inverting
    // first would give (188, 94, 0).
    st.e.play.scene.nega = 2;  // inverted after the tint
    ComposeScreen(st.e, nullptr);
    EXPECT_EQ(st.Composed(5, 5), (Rgb{255 - grey, 255 - grey * 128 / 255, 255}));
}

TEST(ComposeScreen, CoverTestGivesTheSamePicture) {
    // The sprite hides the whole 320 x 240 background, and both alpha values must leave it at full
    // strength up to the far corner.
    for (int alpha : {-1, 255}) {
        Stage st;
        st.Sprite(100, 0, 0, st.Solid(320, 240, kBlue));
        st.e.play.scene.sprites[100].picture.alpha = alpha;
        ComposeScreen(st.e, nullptr);
        EXPECT_EQ(st.Composed(0, 0), kBlue);
        EXPECT_EQ(st.Composed(319, 239), kBlue);
    }
}

TEST(ComposeScreen, BgaliaAndBars) {
    Stage st;
    st.e.defs.scene.bgalia = BgAlias{100, 50, 20, 10};
    // Blue numbers the columns of the top line, so a probe tells which background column it came
    // from: screen x 105 shows column 105 - 100 = 5.
    for (int x = 0; x < 320; ++x)
        st.e.screen.background.Row(0)[x * 3] = static_cast<uint8_t>(x);
    ComposeScreen(st.e, nullptr);
    EXPECT_EQ(st.Composed(99, 50), (Rgb{0, 0, 0}));
    EXPECT_EQ(st.Composed(100, 50), (Rgb{10, 20, 0}));  // background pixel (0, 0)
    EXPECT_EQ(st.Composed(105, 50), (Rgb{10, 20, 5}));
    EXPECT_EQ(st.Composed(119, 59), Stage::kBackground);
    EXPECT_EQ(st.Composed(120, 50), (Rgb{0, 0, 0}));

    // A default BgAlias brings back the full background, which the probes just outside the bar
    // rely on.
    st.e.defs.scene.bgalia = BgAlias{};
    st.e.play.scene.bars[3] = BarDisplay{10, 100, 40, 5, 3, 4, 0x00FF00};  // 3/4 of 40 = 30 pixels
    ComposeScreen(st.e, nullptr);
    EXPECT_EQ(st.Composed(10, 100), (Rgb{0, 255, 0}));
    EXPECT_EQ(st.Composed(39, 104), (Rgb{0, 255, 0}));
    EXPECT_EQ(st.Composed(40, 100), Stage::kBackground);
    EXPECT_EQ(st.Composed(10, 105), Stage::kBackground);
}

TEST(UpdateRect, GrowsAndClamps) {
    ScreenBuffers s;
    s.width = 640;
    s.height = 480;
    // All zeros adds nothing, although with inclusive edges it could be read as the single pixel
    // (0, 0).
    s.AddUpdateRect(0, 0, 0, 0);
    EXPECT_TRUE(s.updateRect.Empty());
    s.AddUpdateRect(10, 20, 30, 40);
    // The union with the first rectangle is (-5, 20, 30, 900), which is then clamped to the 640 x
    // 480 screen.
    s.AddUpdateRect(-5, 25, 20, 900);
    EXPECT_EQ(s.updateRect, (Rect{0, 20, 30, 479}));
    // Adding only ever grows the rectangle, so it is emptied before the whole-screen check.
    s.updateRect = Rect{};
    s.AddWholeScreen();
    EXPECT_EQ(s.updateRect, (Rect{0, 0, 639, 479}));
}

}  // namespace
}  // namespace tolv::test
