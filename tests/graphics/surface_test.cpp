// Pictures: MulTable, every DrawPicture mode, clipping, cells, BMP files.
// Expected bytes are worked out from the blending formulas here, not taken
// from the code under test.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>

#include "TestGame.h"
#include "core/MulTable.h"
#include "core/Surface.h"
#include "graphics/DrawPicture.h"

namespace tolv::test {
namespace {

// Each product is floored on its own, so two weighted terms can add up to less than the exact
// blend: M(100, 100) is 39 and M(100, 155) is 60, which gives 99 where the colour itself is 100.
// The expected values below keep that loss on purpose, so terms must not be merged before
// dividing.
int M(int a, int b) {
    return a * b / 255;
}  // floor for non-negative operands

// Channels are int rather than bytes, so the sums in the expected formulas cannot wrap before they
// are compared.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
// gtest finds this operator through the namespace and prints colours with it when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A 24-bit picture from rows of pixels, top row first.
Surface Picture(const std::vector<std::vector<Rgb>>& rows) {
    Surface s;
    // The width comes from the first row, so there must be at least one row, and no row may be
    // shorter than the first; nothing checks this.
    s.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            uint8_t* p = s.Row(y) + x * 3;
            // Pixels are stored blue, green, red, the order BMP files use. At() undoes the same
            // swap, so the tests can think in red, green, blue.
            p[0] = static_cast<uint8_t>(rows[y][x].b);
            p[1] = static_cast<uint8_t>(rows[y][x].g);
            p[2] = static_cast<uint8_t>(rows[y][x].r);
        }
    }
    return s;
}

// Reads a 24-bit pixel without a range check; x and y must lie inside the surface.
Rgb At(const Surface& s, int x, int y) {
    const uint8_t* p = s.Row(y) + x * 3;
    return Rgb{p[2], p[1], p[0]};
}

Surface Target(int w, int h, Rgb c) {
    return Picture(std::vector<std::vector<Rgb>>(h, std::vector<Rgb>(w, c)));
}

// Goes through all 65536 operand pairs, so both the table and the computed form must equal the
// floored quotient exactly, with no rounding slack. ASSERT stops at the first wrong pair instead
// of printing thousands.
TEST(MulTable, EntriesAndTheVectorisedFormula) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            ASSERT_EQ(MulTable(a, b), a * b / 255);
            ASSERT_EQ(Mul(a, b), a * b / 255);
        }
    }
}

TEST(DrawPicture, EveryModeAndAlpha) {
    const Rgb d{100, 150, 200};  // the target's colour
    const Rgb s{10, 220, 60};    // the drawn pixel
    const Rgb key{255, 0, 255};  // a pixel that matches the key
    const Rgb dark{0, 0, 40};    // a mask value (blue byte 40)
    // Plain alpha: the source weighs a and the target 255 - a. For red, M(10, 100) + M(100, 155) =
    // 3 + 60 = 63.
    auto blend = [](Rgb src, Rgb dst, int a) {
        return Rgb{M(src.r, a) + M(dst.r, 255 - a), M(src.g, a) + M(dst.g, 255 - a),
                   M(src.b, a) + M(dst.b, 255 - a)};
    };
    // m must stay equal to the blue byte of dark, and A is the alpha given to the cases that use
    // one; the formulas below depend on both.
    const int m = 40, A = 100;
    // The mask is the weight of the target, not of the source: 0 would show the picture fully and
    // 255 would hide it. With m = 40, red is M(10, 215) + M(100, 40) = 8 + 15 = 23.
    auto maskMix = [&](int sc, int dc) { return M(sc, 255 - m) + M(dc, m); };
    auto maskMixA = [&](int sc, int dc) {
        // Alpha first shrinks the source's weight, and the target receives the rest. M(215, 100)
        // is 84, so red becomes M(10, 84) + M(100, 171) = 3 + 67 = 70.
        const int a = M(255 - m, A);
        return M(sc, a) + M(dc, 255 - a);
    };
    // A premultiplied source is added unscaled to the masked target, so the sum needs a cap at
    // 255. Red gives 10 + 15 = 25, green 220 + 23 = 243.
    auto pre = [&](int sc, int dc) { return std::min(255, sc + M(dc, m)); };
    // Here alpha scales just the source; the target keeps its mask weight. Red gives 15 + M(100,
    // 10) = 15 + 3 = 18.
    auto preA = [&](int sc, int dc) { return std::min(255, M(dc, m) + M(A, sc)); };

    struct Case {
        const char* name;
        TransparencyMode mode;
        // -1 stands for no alpha at all, which differs from an alpha of 0.
        int alpha;
        bool premultiplied;
        std::vector<std::vector<Rgb>> source;
        std::vector<Rgb> want;  // the target's top row after drawing at (0, 0)
    };
    // The target is three pixels wide, so shorter sources also show that pixels beside the picture
    // stay untouched. In the Alpha cases the source is picture and mask side by side: two columns
    // in the bitmap draw one column. In the LeftUp cases the first pixel doubles as the key, while
    // Copy draws that same colour like any other.
    const std::vector<Case> cases = {
        {"copy", TransparencyMode::Copy, -1, false, {{s, key}}, {s, key, d}},
        {"copy alpha", TransparencyMode::Copy, A, false, {{s}}, {blend(s, d, A), d, d}},
        {"leftup", TransparencyMode::LeftUp, -1, false, {{key, s, key}}, {d, s, d}},
        {"leftup alpha", TransparencyMode::LeftUp, A, false, {{key, s}}, {d, blend(s, d, A), d}},
        {"alpha mask",
         TransparencyMode::Alpha,
         -1,
         false,
         {{s, dark}},
         {Rgb{maskMix(s.r, d.r), maskMix(s.g, d.g), maskMix(s.b, d.b)}, d, d}},
        {"alpha mask and alpha",
         TransparencyMode::Alpha,
         A,
         false,
         {{s, dark}},
         {Rgb{maskMixA(s.r, d.r), maskMixA(s.g, d.g), maskMixA(s.b, d.b)}, d, d}},
        {"premultiplied",
         TransparencyMode::Alpha,
         -1,
         true,
         {{s, dark}},
         {Rgb{pre(s.r, d.r), pre(s.g, d.g), pre(s.b, d.b)}, d, d}},
        {"premultiplied alpha",
         TransparencyMode::Alpha,
         A,
         true,
         {{s, dark}},
         {Rgb{preA(s.r, d.r), preA(s.g, d.g), preA(s.b, d.b)}, d, d}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface src = Picture(c.source);
        src.mode = c.mode;
        src.alpha = c.alpha;
        src.premultiplied = c.premultiplied;
        // A fresh target for each case, because blending reads what is already there.
        Surface dst = Target(3, 1, d);
        DrawPicture(src, dst, nullptr, 0, 0, 640, 480);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(dst, x, 0), c.want[x]) << "column " << x;
    }
}

TEST(DrawPicture, ColourKeyAndRightupWithCells) {
    const Rgb d{1, 2, 3}, a{10, 20, 30}, b{40, 50, 60}, k{7, 8, 9};
    // The key colour sits between two drawn pixels, so a skipped pixel must not shift or stop the
    // rest of the row.
    Surface keyed = Picture({{a, k, b}});
    keyed.mode = TransparencyMode::ColourKey;
    keyed.keyRed = 7;
    keyed.keyGreen = 8;
    keyed.keyBlue = 9;
    Surface dst = Target(3, 1, d);
    DrawPicture(keyed, dst, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(At(dst, 0, 0), a);
    EXPECT_EQ(At(dst, 1, 0), d);
    EXPECT_EQ(At(dst, 2, 0), b);

    // Three cells of two pixels; the key is the bitmap's top-right pixel (k),
    // not the top-right pixel of the cell drawn.
    Surface cells = Picture({{a, b, k, a, b, k}, {b, b, a, a, k, k}});
    cells.mode = TransparencyMode::RightUp;
    cells.cellCount = 3;
    // Cell 1 is bitmap columns 2 and 3, that is k, a over a, a. Its own top-right pixel is a;
    // taking that as the key would leave out three pixels and draw k.
    cells.currentCell = 1;
    Surface t = Target(2, 2, d);
    DrawPicture(cells, t, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(At(t, 0, 0), d);  // k
    EXPECT_EQ(At(t, 1, 0), a);
    EXPECT_EQ(At(t, 0, 1), a);
    EXPECT_EQ(At(t, 1, 1), a);
}

TEST(DrawPicture, PalettedPictures) {
    Surface p;
    p.Create(3, 1, 8);
    // Palette entries are four bytes in the order blue, green, red, unused, so {30, 20, 10, 0} is
    // expected back as Rgb{10, 20, 30}.
    const uint8_t entries[3][4] = {{9, 8, 7, 0}, {30, 20, 10, 0}, {60, 50, 40, 0}};
    std::memcpy(p.palette.data(), entries, sizeof entries);
    p.Row(0)[0] = 0;
    p.Row(0)[1] = 1;
    p.Row(0)[2] = 2;
    const Rgb d{1, 1, 1};
    Surface t = Target(3, 1, d);
    p.mode = TransparencyMode::LeftUp;  // the key is index 0
    DrawPicture(p, t, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(At(t, 0, 0), d);
    EXPECT_EQ(At(t, 1, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(At(t, 2, 0), (Rgb{40, 50, 60}));

    Surface t2 = Target(3, 1, d);
    p.mode = TransparencyMode::Alpha;  // 8-bit pictures have no mask: nothing is drawn
    DrawPicture(p, t2, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(At(t2, 1, 0), d);
    Surface four;
    four.Create(4, 1, 4);  // neither 24-bit nor 8-bit: nothing is drawn
    DrawPicture(four, t2, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(At(t2, 0, 0), d);
}

TEST(DrawPicture, ClippingWithCellOffsets) {
    // Two cells of 3 x 3; cell 1 holds distinct colours.
    std::vector<std::vector<Rgb>> rows(3, std::vector<Rgb>(6));
    // Red holds the source column and green the line, each times ten, so a drawn pixel tells where
    // it came from. Blue is 1 in the picture and 0 in the target, which marks drawn pixels even
    // where red and green are 0.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x)
            rows[y][x] = Rgb{x * 10, y * 10, 1};
    }
    const Rgb d{0, 0, 0};
    struct Case {
        int x, y;
        Rect clip;
        int sx0, sy0;  // source column and line that land on the clip corner
        int w, h;      // pixels drawn
    };
    // The clip's right and bottom edges are inclusive: a picture at 2 covers columns 2 to 4, and a
    // clip ending at 3 leaves two of them. In the first case a picture at -2 shows just its last
    // column, which is 3 + 2 = 5 in the bitmap because cell 1 starts at column 3.
    const Case cases[] = {
        {-2, -1, {0, 0, 9, 9}, 3 + 2, 1, 1, 2},  // cut on the left and at the top
        {2, 2, {0, 0, 3, 3}, 3, 0, 2, 2},        // cut on the right and at the bottom
        {0, 0, {1, 1, 9, 9}, 3 + 1, 1, 2, 2},    // the clip's own corner
        {-5, 0, {0, 0, 9, 9}, 0, 0, 0, 0},       // entirely outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Surface src = Picture(rows);
        src.cellCount = 2;
        src.currentCell = 1;
        Surface t = Target(10, 10, d);
        DrawPicture(src, t, &c.clip, c.x, c.y, 640, 480);
        // Counting over the whole target catches pixels that land outside the expected area as
        // well as missing ones.
        int drawn = 0;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x)
                drawn += At(t, x, y).b == 1;
        }
        EXPECT_EQ(drawn, c.w * c.h);
        if (c.w > 0) {
            // The first visible pixel is the larger of the picture's position and the clip's
            // corner on each axis. It must hold the source pixel moved by the cell offset plus the
            // part cut away.
            const int cx = std::max(c.x, c.clip.left), cy = std::max(c.y, c.clip.top);
            EXPECT_EQ(At(t, cx, cy), (Rgb{c.sx0 * 10, c.sy0 * 10, 1}));
        }
    }
}

// The screen size limits drawing even when the target is larger: on 4 x 3, pixel (3, 2) is the
// last one drawn. A cell number past the end is brought down to the last cell and stored back in
// the source, so DrawPicture can change the picture it draws.
TEST(DrawPicture, ScreenLimitsAndCellBeyondCount) {
    Surface src = Target(8, 8, Rgb{5, 5, 5});
    Surface big = Target(20, 20, Rgb{0, 0, 0});
    DrawPicture(src, big, nullptr, 0, 0, 4, 3);  // a 4 x 3 screen
    EXPECT_EQ(At(big, 3, 2), (Rgb{5, 5, 5}));
    EXPECT_EQ(At(big, 4, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(big, 0, 3), (Rgb{0, 0, 0}));

    Surface cells = Picture({{Rgb{1, 0, 0}, Rgb{2, 0, 0}, Rgb{3, 0, 0}}});
    cells.cellCount = 3;
    cells.currentCell = 7;
    Surface t = Target(1, 1, Rgb{0, 0, 0});
    DrawPicture(cells, t, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(cells.currentCell, 2);
    EXPECT_EQ(At(t, 0, 0), (Rgb{3, 0, 0}));
}

TEST(Bmp, RoundTripsWithOddWidths) {
    TestGame dir;
    Surface rgb = Picture({{Rgb{1, 2, 3}, Rgb{4, 5, 6}, Rgb{7, 8, 9}},
                           {Rgb{9, 9, 9}, Rgb{0, 0, 0}, Rgb{255, 128, 1}}});
    ASSERT_TRUE(rgb.WriteBmp(dir.Folder() / "rgb.bmp"));
    Surface back;
    ASSERT_EQ(back.LoadBmp(dir.Folder() / "rgb.bmp"), BmpError::None);
    EXPECT_EQ(back.width, 3);
    // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and become 12. Two such
    // rows give the 24 bytes added to the 54 header bytes below.
    EXPECT_EQ(back.stride, 12);
    EXPECT_EQ(back.pixels, rgb.pixels);
    std::ifstream in(dir.Folder() / "rgb.bmp", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(static_cast<uint8_t>(file[10]), 54);  // pixel data offset

    Surface idx;
    idx.Create(5, 3, 8);
    // The products wrap at 256 when stored, which gives varied bytes to compare.
    for (size_t i = 0; i < idx.palette.size(); ++i)
        idx.palette[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < idx.pixels.size(); ++i)
        idx.pixels[i] = static_cast<uint8_t>(i * 13);
    ASSERT_TRUE(idx.WriteBmp(dir.Folder() / "idx.bmp"));
    Surface back8;
    ASSERT_EQ(back8.LoadBmp(dir.Folder() / "idx.bmp"), BmpError::None);
    EXPECT_EQ(back8.bitsPerPixel, 8);
    EXPECT_EQ(back8.stride, 8);
    EXPECT_EQ(back8.palette, idx.palette);
    EXPECT_EQ(back8.pixels, idx.pixels);
    // The 8-bit file carries a full palette of 256 entries of four bytes, then three rows of 5
    // pixels padded to 8.
    EXPECT_EQ(std::filesystem::file_size(dir.Folder() / "idx.bmp"), 54u + 1024u + 24u);
}

TEST(Bmp, LyingFilesAreRefused) {
    Surface good;
    good.Create(3, 2, 8);
    TestGame dir;
    ASSERT_TRUE(good.WriteBmp(dir.Folder() / "g.bmp"));
    std::ifstream in(dir.Folder() / "g.bmp", std::ios::binary);
    const std::string base((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Returns a copy of the valid file with a little-endian value written at a byte offset, so
    // each case differs from a loadable file in one field.
    auto with = [&](size_t at, uint32_t v, int bytes = 4) {
        std::string b = base;
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        BmpError want;
    };
    // The offsets are the standard BMP header fields: 14 header size, 18 width, 22 height, 28
    // depth, 30 compression, 46 palette count. The base is 54 + 1024 + 8 = 1086 bytes, so losing
    // one byte already cuts the pixels. The last case is near the 32-bit limit: 14 + 0xFFFFFFF0 +
    // 1024 would wrap to 1022 in 32 bits and seem to fit in the file.
    const Case cases[] = {
        {"valid", base, BmpError::None},
        {"not a bmp", "PK" + base.substr(2), BmpError::NotBmp},
        {"too short", base.substr(0, 30), BmpError::NotBmp},
        {"negative width", with(18, static_cast<uint32_t>(-3)), BmpError::BadHeader},
        {"negative height", with(22, static_cast<uint32_t>(-2)), BmpError::BadHeader},
        {"huge", with(18, 0x7FFFFFFF), BmpError::BadHeader},
        {"odd depth", with(28, 7, 2), BmpError::BadHeader},
        {"palette beyond its count", with(46, 300), BmpError::BadHeader},
        {"compressed", with(30, 1), BmpError::Compressed},
        {"truncated pixels", base.substr(0, base.size() - 1), BmpError::Truncated},
        {"truncated palette", base.substr(0, 54 + 100), BmpError::Truncated},
        {"header size", with(14, 12), BmpError::BadHeader},
        {"header past the end", with(14, 0xFFFFFFF0), BmpError::BadHeader},
    };
    for (const Case& c : cases) {
        Surface s;
        EXPECT_EQ(s.LoadBmpBytes(c.bytes), c.want) << c.name;
        // A refused file must leave no half-filled surface behind.
        if (c.want != BmpError::None) {
            EXPECT_TRUE(s.Empty()) << c.name;
        }
    }
    Surface missing;
    EXPECT_EQ(missing.LoadBmp(dir.Folder() / "none.bmp"), BmpError::Missing);
}

}  // namespace
}  // namespace tolv::test
