// Pictures drawn scaled and turned about their centre, pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "core/MulTable.h"
#include "graphics/DrawRotated.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

// A w x h picture whose pixel (x, y) is (40x + 1, 60y + 1, 7).
Surface Numbered(int w, int h) {
    Surface s;
    s.Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = s.Row(y) + x * 3;
            p[0] = 7;
            p[1] = static_cast<uint8_t>(60 * y + 1);
            p[2] = static_cast<uint8_t>(40 * x + 1);
        }
    }
    return s;
}

Surface Screen(int w, int h, uint32_t rgb = 0) {
    Surface s;
    s.Create(w, h);
    s.Fill(rgb);
    return s;
}

TEST(DrawRotated, UnturnedAndUnscaledTheCellLandsCentredOnThePoint) {
    Surface source = Numbered(6, 4);
    Surface target = Screen(20, 20);
    DrawRotated(source, target, 10, 10, 100, 100, 0);
    // Top-left corner at (10 - 6 / 2, 10 - 4 / 2).
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 7 && x < 13 && y >= 8 && y < 12;
            EXPECT_EQ(At(target, x, y), inside ? At(source, x - 7, y - 8) : (Rgb{0, 0, 0}))
                << x << "," << y;
        }
    }
}

TEST(DrawRotated, AnglesThatAreTheSameTurnDrawTheSame) {
    Surface source = Numbered(9, 5);
    auto drawn = [&](int angle, int scale) {
        Surface t = Screen(40, 40);
        DrawRotated(source, t, 20, 20, scale, scale, angle);
        return t.pixels;
    };
    EXPECT_EQ(drawn(360, 100), drawn(0, 100));
    EXPECT_EQ(drawn(-90, 150), drawn(270, 150));
    EXPECT_NE(drawn(90, 100), drawn(0, 100));
    // A quarter turn anticlockwise: the picture's left column becomes its
    // bottom line (x - vw / 2 + ... ), its top line the left column.
    Surface t = Screen(40, 40);
    DrawRotated(source, t, 20, 20, 100, 100, 90);
    EXPECT_EQ(At(t, 20, 24), At(source, 0, 2));
    EXPECT_EQ(At(t, 18, 20), At(source, 4, 0));  // the top line to the left
}

TEST(DrawRotated, PixelRulesOfEachMode) {
    // Copy with alpha below 255 darkens instead of blending.
    Surface white = Screen(4, 4, 0xFFFFFF);
    white.alpha = 128;
    Surface t = Screen(10, 10, 0xFF0000);
    DrawRotated(white, t, 5, 5, 100, 100, 0);
    const int m = MulTable(128, 255);
    EXPECT_EQ(At(t, 5, 5), (Rgb{m, m, m}));
    EXPECT_EQ(At(t, 0, 0), (Rgb{255, 0, 0}));

    // Left-up key: the top-left colour is left out.
    Surface keyed = Numbered(4, 4);
    keyed.mode = TransparencyMode::LeftUp;
    t = Screen(10, 10, 0x00FF00);
    DrawRotated(keyed, t, 5, 5, 100, 100, 0);
    EXPECT_EQ(At(t, 3, 3), (Rgb{0, 255, 0}));  // source (0, 0)
    EXPECT_EQ(At(t, 4, 3), At(keyed, 1, 0));

    // Alpha: the mask's blue byte, vw columns to the right.
    Surface alpha = Screen(4, 2, 0xFFFFFF);
    alpha.mode = TransparencyMode::Alpha;
    uint8_t* mask = alpha.Row(0) + 2 * 3;
    mask[0] = 0;    // column 0 opaque
    mask[3] = 255;  // column 1 clear
    uint8_t* mask1 = alpha.Row(1) + 2 * 3;
    mask1[0] = 0;
    mask1[3] = 255;
    t = Screen(10, 10, 0xFF0000);
    DrawRotated(alpha, t, 5, 5, 100, 100, 0);
    EXPECT_EQ(At(t, 4, 4), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(t, 5, 4), (Rgb{255, 0, 0}));
}

TEST(DrawRotated, NothingOutsideTheTargetAndNoScaleDrawsNothing) {
    Surface source = Numbered(6, 4);
    const std::tuple<int, int, int, int> cases[] = {
        {100000, 5, 100, 100}, {5, -100000, 100, 100}, {5, 5, 0, 100},
        {5, 5, 100, 0},        {5, 5, 1000000, 1},
    };
    for (const auto& [x, y, sx, sy] : cases) {
        Surface t = Screen(10, 10);
        DrawRotated(source, t, x, y, sx, sy, 30);
        if (sx != 1000000) {
            EXPECT_EQ(t.pixels, Screen(10, 10).pixels) << x << "," << y << " " << sx << "," << sy;
        }
    }
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

// An alpha picture 2 x 2 cells wide: colour (w x h numbered) then an all-black
// (opaque) mask.
Surface OpaqueAlpha(int w, int h) {
    Surface s = Numbered(2 * w, h);
    s.Fill(w, 0, w, h, 0);
    s.mode = TransparencyMode::Alpha;
    return s;
}

TEST(DrawAffine, IdentityDoubledAndSingularMatrices) {
    const Surface source = OpaqueAlpha(3, 2);
    // The identity: the cell unscaled, centred at (5, 5).
    Surface t = Screen(12, 12);
    DrawAffine(source, t, 5, 5, 1000, 0, 0, 1000);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 4 && y < 6;
            EXPECT_EQ(At(t, x, y), inside ? At(source, x - 4, y - 4) : (Rgb{0, 0, 0}))
                << x << "," << y;
        }
    }
    // Doubled: each source pixel covers 2 x 2, from (5 - 2 x (3 / 2), 5 - 2).
    t = Screen(12, 12);
    DrawAffine(source, t, 5, 5, 2000, 0, 0, 2000);
    for (int y = 3; y < 7; ++y) {
        for (int x = 3; x < 9; ++x)
            EXPECT_EQ(At(t, x, y), At(source, (x - 3) / 2, (y - 3) / 2)) << x << "," << y;
    }
    EXPECT_EQ(At(t, 2, 3), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(t, 9, 3), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(t, 3, 7), (Rgb{0, 0, 0}));
    // a x d = b x c, and matrices past any screen: nothing, no fault.
    const std::array<int, 4> nothing[] = {{1000, 2000, 500, 1000}, {0, 0, 0, 0}};
    for (const auto& [a, b, c, d] : nothing) {
        t = Screen(12, 12);
        DrawAffine(source, t, 5, 5, a, b, c, d);
        EXPECT_EQ(t.pixels, Screen(12, 12).pixels);
    }
    for (int big : {INT32_MAX, INT32_MIN, 1000000000}) {
        t = Screen(12, 12);
        DrawAffine(source, t, big, 5, big, 1, 1, big);
        DrawAffine(source, t, 5, 5, 1, big, big, 1);
        DrawRotated(source, t, big, big, big, big, big);
    }
}

}  // namespace
}  // namespace tolv::test
