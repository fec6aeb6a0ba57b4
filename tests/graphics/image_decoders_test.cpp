// JPEG and PNG pictures: decoded against the libraries' own output, laid out
// as the engine draws them, and loaded through image tags.
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "BlankPng.h"
#include "TestGame.h"
#include "core/Surface.h"
#include "engine/graphics/ImageTag.h"
#include "graphics/ImageDecoders.h"
#include "graphics/PluginPicture.h"
#include "platform/RunEnd.h"

namespace tolv::test {
namespace {

// A w x h picture with no two pixels alike and no symmetry, as RGB rows from the top.
std::vector<uint8_t> Pattern(int w, int h) {
    // Every component stays within a byte for the sizes used here: in a 7 x 5 picture the largest
    // are 6 * 30 + 10 = 190, 4 * 50 + 5 = 205 and 6 * 4 * 7 = 168. A much larger picture would
    // wrap around and repeat pixels, which would weaken the checks on row and column order.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgb.push_back(static_cast<uint8_t>(x * 30 + 10));
            rgb.push_back(static_cast<uint8_t>(y * 50 + 5));
            rgb.push_back(static_cast<uint8_t>(x * y * 7));
        }
    }
    return rgb;
}

// Compresses tightly packed RGB rows into a JPEG held in memory. The standard error manager ends
// the process on a fatal libjpeg error, so the helper has no failure result to check.
std::string JpegOf(const std::vector<uint8_t>& rgb, int w, int h, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer makes jpeg_mem_dest allocate its own, and it may replace that one as the
    // output grows. The pointer and the size are therefore only final after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also overwrite
    // quality and scan settings, so those two calls have to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are w * 3 bytes apart with no padding. JSAMPROW is not const, hence the cast; the
        // compressor only reads the row.
        JSAMPROW row = const_cast<uint8_t*>(rgb.data() + info.next_scanline * w * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied before the free below: destroying the compressor does not release the memory buffer,
    // which belongs to the caller.
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

// libjpeg's own decode to RGB, rows from the top.
std::vector<uint8_t> LibjpegDecode(const std::string& jpeg) {
    // Serves as the reference for DecodeJpeg. The source manager reads straight from the string's
    // bytes without copying them, so the string has to outlive the decode.
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output colour space, so the choice of RGB comes after it,
    // and before the start of decompression fixes it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output dimensions are filled in by jpeg_start_decompress, so the buffer cannot be sized
    // any earlier.
    std::vector<uint8_t> rgb(info.output_width * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + info.output_scanline * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}

// Writes the PNG twice through libpng's simplified API: the first call has no memory to write to
// and only reports the size, the second fills a string of that size. A row stride of 0 means
// tightly packed rows.
std::string PngOf(const std::vector<uint8_t>& pixels, int w, int h, png_uint_32 format,
                  const std::vector<uint8_t>* colourMap = nullptr) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    // A colour map entry is three bytes here, so a map of 6 bytes gives 2 entries.
    if (colourMap) image.colormap_entries = static_cast<png_uint_32>(colourMap->size() / 3);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                              colourMap ? colourMap->data() : nullptr);
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                          colourMap ? colourMap->data() : nullptr));
    // The second call stores the number of bytes it really wrote, so the string is trimmed to
    // that.
    out.resize(size);
    return out;
}

// Pixel (x, y) from the top as "r,g,b".
std::string At(const Surface& s, int x, int y) {
    // A 24-bit row holds blue, green, red, so the bytes are read backwards to give "r,g,b". The
    // step of three bytes makes this helper wrong for 8-bit surfaces.
    const uint8_t* p = s.Row(y) + x * 3;
    return std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]);
}

TEST(Jpeg, TheLibrarysOwnPixelsInBlueGreenRedRowsBottomUp) {
    // Seven pixels make 21 bytes, which is not a multiple of four, so mixing up tight and padded
    // rows would show in the comparison. Unequal sides also expose swapped dimensions.
    const int w = 7, h = 5;
    for (bool progressive : {false, true}) {
        const std::string jpeg = JpegOf(Pattern(w, h), w, h, progressive);
        // JPEG loses detail, so the expected pixels come from libjpeg's own decode and not from
        // Pattern.
        const std::vector<uint8_t> want = LibjpegDecode(jpeg);
        Surface s;
        ASSERT_TRUE(DecodeJpeg(jpeg, s));
        ASSERT_EQ(s.width, w);
        ASSERT_EQ(s.height, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = want.data() + (y * w + x) * 3;
                EXPECT_EQ(At(s, x, y), std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                                           std::to_string(p[2]))
                    << x << "," << y;
            }
        }
        // Cut short, or not a JPEG: refused, the Surface released.
        EXPECT_FALSE(DecodeJpeg(jpeg.substr(0, jpeg.size() / 3), s));
        // The surface still held the picture decoded above, so being empty now shows that a failed
        // decode clears its target.
        EXPECT_TRUE(s.Empty());
    }
    Surface s;
    EXPECT_FALSE(DecodeJpeg("not a jpeg", s));
}

TEST(Png, ColoursPalettesAndTheAlphaLayout) {
    Surface s;
    // Starts as true so that the check for false proves that the decoder writes the flag for an
    // opaque picture.
    bool alpha = true;
    ASSERT_TRUE(DecodePng(PngOf(Pattern(3, 2), 3, 2, PNG_FORMAT_RGB), s, 1, alpha));
    EXPECT_FALSE(alpha);
    EXPECT_EQ(s.bitsPerPixel, 24);
    // PNG is lossless, so Pattern's values come back exactly: 2 * 30 + 10 = 70, 1 * 50 + 5 = 55
    // and 2 * 1 * 7 = 14.
    EXPECT_EQ(At(s, 2, 1), "70,55,14");
    EXPECT_EQ(At(s, 0, 0), "10,5,0");

    // A palette picture stays 8-bit with its palette.
    const std::vector<uint8_t> map = {255, 0, 0, 0, 0, 255};
    ASSERT_TRUE(DecodePng(PngOf({0, 1, 1, 0}, 2, 2, PNG_FORMAT_RGB_COLORMAP, &map), s, 1, alpha));
    EXPECT_EQ(s.bitsPerPixel, 8);
    EXPECT_EQ(s.Row(0)[1], 1);
    EXPECT_EQ(s.palette[1 * 4 + 0], 255);  // blue of entry 1
    EXPECT_EQ(s.palette[0 * 4 + 2], 255);  // red of entry 0

    // With transparency, two cells of 2 pixels: each cell's colours, then
    // its mask (255 - alpha).
    std::vector<uint8_t> rgba;
    // Reds of 0, 10, 20, 30 with alphas of 0, 60, 120, 180, so each pixel can be told apart in
    // both its colour and its mask.
    for (int x = 0; x < 4; ++x)
        rgba.insert(rgba.end(), {static_cast<uint8_t>(10 * x), 0, 0, static_cast<uint8_t>(60 * x)});
    ASSERT_TRUE(DecodePng(PngOf(rgba, 4, 1, PNG_FORMAT_RGBA), s, 2, alpha));
    EXPECT_TRUE(alpha);
    // Each cell of 2 pixels is followed by a mask of 2, so 4 pixels across become 8.
    ASSERT_EQ(s.width, 8);
    // Masks are 255 - 0, 255 - 60, 255 - 120 and 255 - 180, written as greys. The second cell's
    // colours start at x = 4, after the first cell's mask, and not at x = 2.
    const std::vector<std::string> row = {"0,0,0",  "10,0,0", "255,255,255", "195,195,195",
                                          "20,0,0", "30,0,0", "135,135,135", "75,75,75"};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(s, x, 0), row[static_cast<size_t>(x)]) << x;
    // The eight signature bytes alone, with no header chunk after them, are not enough to be
    // accepted.
    EXPECT_FALSE(DecodePng("\x89PNG\r\n\x1a\n", s, 1, alpha));
}

// A plug-in's result as GetPicture gives it: the info header and palette,
// then the pixels.
std::string InfoHeader(int width, int height, int bits, uint32_t used) {
    // Builds the 40 bytes field by field: 4 + 4 + 4 + 2 + 2 and six more fields of 4.
    std::string h;
    auto put = [&h](uint32_t v, int bytes) {
        // Lowest byte first, whatever the host's byte order: 300 in four bytes becomes 2C 01 00
        // 00.
        for (int i = 0; i < bytes; ++i)
            h.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(static_cast<uint32_t>(bits), 2);
    put(0, 4);  // compression
    put(0, 4);
    put(0, 4);
    put(0, 4);
    put(used, 4);
    put(0, 4);
    return h;
}

TEST(PluginPicture, HeadersPalettesAndImpossibleResults) {
    Surface s;
    // 24-bit, 2 x 2 bottom-up: rows of 6 bytes padded to 8.
    const std::string pixels("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16);
    ASSERT_TRUE(SurfaceFromPluginPicture(InfoHeader(2, 2, 24, 0), pixels, s));
    EXPECT_EQ(s.width, 2);
    // That row begins 07 08 09 in blue, green, red order, which At reports as red 9, green 8, blue
    // 7.
    EXPECT_EQ(At(s, 0, 0), "9,8,7");  // the top line is the second row given
    // 8-bit with two colours used: the palette comes along.
    std::string info = InfoHeader(3, 1, 8, 2);
    info += std::string("\x10\x20\x30\0\x40\x50\x60\0", 8);
    // Three 8-bit pixels padded to a row of four bytes.
    ASSERT_TRUE(SurfaceFromPluginPicture(info, std::string("\1\0\1\0", 4), s));
    EXPECT_EQ(s.bitsPerPixel, 8);
    // Palette entries take four bytes, so index 4 is the blue of the second colour.
    EXPECT_EQ(s.palette[4], 0x40);
    // Results that cannot be true: refused, nothing kept.
    for (const auto& [header, bytes] :
         {std::pair{InfoHeader(2, 2, 24, 0), std::string(15, '\0')},
          std::pair{InfoHeader(0, 2, 24, 0), std::string(16, '\0')},
          std::pair{InfoHeader(40000, 1, 24, 0), std::string(16, '\0')},
          std::pair{InfoHeader(3, 1, 8, 300), std::string(4, '\0')},
          std::pair{InfoHeader(3, 1, 8, 2), std::string(4, '\0')},
          std::pair{std::string(12, '\0'), std::string()}}) {
        // In order: 15 bytes where two padded rows need 16, no width, 40000 pixels across with
        // only 16 bytes, more colours than 8 bits can index, two colours declared but no palette
        // following the header, and a header cut to 12 bytes.
        EXPECT_FALSE(SurfaceFromPluginPicture(header, bytes, s));
        EXPECT_TRUE(s.Empty());
    }
}

TEST(ImageTag, JpegAndPngFilesThroughTags) {
    TestGame game;
    game.RawFile("bg.jpg", JpegOf(Pattern(7, 5), 7, 5, false));
    // Sixteen bytes of 200 make 4 x 1 pixels whose alpha is also 200, so the picture counts as
    // transparent.
    std::vector<uint8_t> rgba(4 * 4 * 1, 200);
    game.RawFile("btn.png", PngOf(rgba, 4, 1, PNG_FORMAT_RGBA));
    game.RawFile("plain.png", PngOf(Pattern(3, 2), 3, 2, PNG_FORMAT_RGB));
    game.File("0.txt", Game("", ""));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    Surface s;
    // The file was written as bg.jpg, so this also checks that the lookup ignores case.
    LoadTaggedPicture(e, ":c;BG.JPG", s);
    EXPECT_EQ(s.width, 7);
    EXPECT_EQ(s.mode, TransparencyMode::Copy);
    LoadTaggedPicture(e, "btn.png", s);
    EXPECT_EQ(s.mode, TransparencyMode::Alpha);  // its transparency chooses alpha mode
    EXPECT_EQ(s.width, 8);
    LoadTaggedPicture(e, ":c/2,100,0;btn.png", s);  // a tag's own mode stands
    EXPECT_EQ(s.mode, TransparencyMode::Copy);
    EXPECT_EQ(s.cellCount, 2);
    // Copy mode does not undo the layout: the file's alpha still adds a mask to each of the two
    // cells, 2 * (2 + 2) = 8.
    EXPECT_EQ(s.width, 8);
    LoadTaggedPicture(e, ":l;plain.png", s);
    EXPECT_EQ(s.mode, TransparencyMode::LeftUp);
    EXPECT_EQ(At(s, 2, 1), "70,55,14");
}

// A 24-bit BMP of `cells` cells of 2 x 2, cell k all grey 100 + 50k.
void WriteCells(TestGame& game, const std::string& name, int cells) {
    // Integer division of x by 2 gives the cell, so three cells are grey 100, 150 and 200. The
    // grey fits a byte for up to four cells.
    Surface s;
    s.Create(2 * cells, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2 * cells; ++x)
            std::fill(s.Row(y) + x * 3, s.Row(y) + x * 3 + 3,
                      static_cast<uint8_t>(100 + 50 * (x / 2)));
    s.WriteBmp(game.Folder() / name);
}

TEST(ImageTag, TheTableOfTags) {
    TestGame game;
    WriteCells(game, "bg.bmp", 1);
    WriteCells(game, "btn.bmp", 3);
    WriteCells(game, "two.bmp", 2);
    game.RawFile("x.jpg", JpegOf(Pattern(3, 3), 3, 3, false));
    game.File("0.txt", Game("jpegmode", ""));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    struct Case {
        const char* tag;
        TransparencyMode mode;
        // The width is that of the whole picture, not of one cell. A list of waits is expected as
        // -1 here, with the list itself kept in cellWaits. The row with animation mode 3 expects
        // 16777215 and not the 50 in its tag.
        int cells, wait, animation, width;
    };
    const Case cases[] = {
        {":c;bg.bmp", TransparencyMode::Copy, 1, 0, 0, 2},
        {":a/3,100,0;btn.bmp", TransparencyMode::Alpha, 3, 100, 0, 6},
        {":a/2,<100,300>,0;two.bmp", TransparencyMode::Alpha, 2, -1, 0, 4},
        {":l/4,50,3;btn.bmp", TransparencyMode::LeftUp, 4, 16777215, 3, 6},
        {"bg.bmp", TransparencyMode::LeftUp, 1, 0, 0, 2},
        {":#ff0000;bg.bmp", TransparencyMode::ColourKey, 1, 0, 0, 2},
        {"x.bmp", TransparencyMode::LeftUp, 1, 0, 0, 3},  // jpegmode finds x.jpg
        {"*layer", TransparencyMode::LeftUp, 1, 0, 0, 1},
    };
    // Each tag gets a new Surface, because loading into one that already holds the same tag only
    // rewinds it.
    for (const Case& c : cases) {
        Surface s;
        LoadPicture(e, c.tag, s);
        EXPECT_EQ(s.mode, c.mode) << c.tag;
        EXPECT_EQ(s.cellCount, c.cells) << c.tag;
        EXPECT_EQ(s.cellWait, c.wait) << c.tag;
        EXPECT_EQ(s.animationMode, c.animation) << c.tag;
        EXPECT_EQ(s.width, c.width) << c.tag;
    }
    Surface list;
    LoadPicture(e, ":a/2,<100,300>,0;two.bmp", list);
    EXPECT_EQ(list.cellWaits, (std::vector<int>{100, 300}));
    // b128 darkens the first cell only: 100 -> 50, 150 stays.
    Surface dark;
    LoadPicture(e, "<b128>:c/2,0,0;two.bmp", dark);
    // 100 * 128 / 255 is 50 in integer arithmetic.
    EXPECT_EQ(dark.Row(0)[0], 100 * 128 / 255);
    // x = 2 is the first pixel of the second cell, which the single filter entry does not reach.
    EXPECT_EQ(dark.Row(0)[2 * 3], 150);
    Surface tinted;
    LoadPicture(e, "<rgb 255,0,128>:c;bg.bmp", tinted);
    // Each channel of the grey 100 is scaled on its own: by 255 it stays 100, by 0 it goes, by 128
    // it becomes 50.
    EXPECT_EQ(At(tinted, 0, 0), "100,0,50");
    // The same tag again only rewinds.
    dark.currentCell = 1;
    LoadPicture(e, "<b128>:c/2,0,0;two.bmp", dark);
    EXPECT_EQ(dark.currentCell, 0);
    // A second pass of the filter would have given 50 * 128 / 255 = 25.
    EXPECT_EQ(dark.Row(0)[0], 100 * 128 / 255);  // not darkened twice
    // A string picture: two cells of 5 characters x 24 / 2 = 60 pixels plus
    // the one-pixel shadow, each followed by its mask.
    Surface text;
    LoadPicture(e, ":s/24,24,0;#ffffff#ffff00Start", text);
    // One cell for each of the two colours in the tag.
    EXPECT_EQ(text.cellCount, 2);
    EXPECT_EQ(text.width, 2 * 2 * 61);
    EXPECT_EQ(text.height, 24);
    EXPECT_EQ(text.mode, TransparencyMode::Alpha);
    EXPECT_EQ(text.animationMode, 3);
}

// A blank 1-bit grey PNG of w x h pixels: a few kilobytes however large.
TEST(ImageTag, PicturesTooLargeAreRefused) {
    // A small file declaring a huge picture is refused before it costs its
    // memory; so is a picture past the budget of all loaded pictures.
    TestGame game;
    game.RawFile("huge.png", BlankPng(8200, 8200));  // 67 million pixels
    game.RawFile("small.png", BlankPng(64, 64));
    WriteCells(game, "two.bmp", 2);
    game.File("0.txt", Game("", ""));
    GameRun run = game.Run();
    Surface s;
    EXPECT_EQ(FaultOf([&] { LoadPicture(*run.engine, "huge.png", s); }).message, "ロード失敗!");
    // Capacity is checked and not size, because a vector that has been emptied can still hold on
    // to its memory.
    EXPECT_LT(s.pixels.capacity(), 1000u);
    // A new engine, so the refused load above cannot influence the budget check.
    GameRun budget = game.Run();
    Engine& e = *budget.engine;
    Surface small;
    // Loaded under the default budget first, to show that a blank PNG is not refused for its
    // format.
    LoadPicture(e, "small.png", small);
    EXPECT_EQ(small.width, 64);
    e.defs.pictures.budgetBytes = 1;  // nothing more fits
    EXPECT_EQ(FaultOf([&] { LoadPicture(e, "two.bmp", e.play.scene.sprites[3].picture); }).message,
              "ロード失敗!");
}

TEST(ImageTag, Messages) {
    TestGame game;
    WriteCells(game, "two.bmp", 2);
    game.RawFile("broken.bmp", "BM not really");
    game.RawFile("broken.jpg", "\xFF\xD8 not really");
    // An 8-bit picture for the last case below, where a colour filter is only accepted on full
    // colour.
    Surface palette;
    palette.Create(2, 2, 8);
    palette.WriteBmp(game.Folder() / "eight.bmp");
    game.File("0.txt", Game("", ""));
    struct Case {
        const char* tag;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {":c/0,1,0;two.bmp", "タグエラー", "タグの指定がおかしいです。"},
        {":c/2,<100>,0;two.bmp", "タグエラー", "タグの指定がおかしいです。"},
        {":a/2,100,0", "タグエラー", "タグの指定がおかしいです。"},
        {"<q5>two.bmp", "タグエラー", "タグの指定がおかしいです。"},
        {"none.bmp", "ロードエラー", "ファイルnone.bmpを開けません。"},
        {"broken.bmp", "エラー", "ロード失敗!"},
        {"broken.jpg", "エラー", "JPEGがロード出来ません。OLEが使えません"},
        {":s;Start", "エラー", "画像タグ:sの次は色指定#rrggbbです。"},
        {":mtwo.bmp/2,0,0;two.bmp", "エラー",
         "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。"},
        {"<rgb 1,2,3>eight.bmp", "エラー", "フルカラー画像以外ではフィルタはかけられません"},
    };
    for (const Case& c : cases) {
        // Every case runs on its own engine, so one fault leaves nothing behind for the next.
        GameRun run = game.Run();
        Surface s;
        const ScriptFault fault = FaultOf([&] { LoadPicture(*run.engine, c.tag, s); });
        EXPECT_EQ(fault.title, c.title) << c.tag;
        EXPECT_EQ(fault.message, c.message) << c.tag;
    }
    // noloaderror passes over a missing file and leaves nothing to draw; an
    // unreadable one is still an error.
    GameRun run = game.Run();
    // Set directly on the started engine, which works because the flag is consulted when a picture
    // is loaded.
    run.engine->defs.pictures.noLoadError = true;
    Surface s;
    LoadPicture(*run.engine, "none.bmp", s);
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(FaultOf([&] { LoadPicture(*run.engine, "broken.bmp", s); }).message, "ロード失敗!");
    // jpegmode: the retried name is the message.
    GameRun jpeg = game.Run();
    jpeg.engine->defs.pictures.jpegMode = true;
    // The missing none.bmp is tried again as none.jpg; when that is missing too, the fault carries
    // its own title and the bare second name.
    const ScriptFault retried = FaultOf([&] { LoadPicture(*jpeg.engine, "none.bmp", s); });
    EXPECT_EQ(retried.title, "ロードエラー(JPEGMODE)");
    EXPECT_EQ(retried.message, "none.jpg");
}

TEST(ImageTag, ArchivedNamesInCapitals) {
    TestGame source;
    // The pictures are written to the source folder only. The game folder gets just the archive
    // and the script, so a successful load must have come out of the archive.
    WriteCells(source, "bg.bmp", 1);
    source.RawFile("photo.jpg", JpegOf(Pattern(4, 2), 4, 2, false));
    TestGame game;
    ASSERT_EQ(RunPackTool("archive " + source.Folder().string() + " " +
                          (game.Folder() / "arc.tva").string()),
              0);
    // The tva line in the define block is what makes the engine read from the archive.
    game.File("0.txt", Game("tva", ""));
    GameRun run = game.Run();
    Surface s;
    LoadPicture(*run.engine, ":c;BG.BMP", s);
    EXPECT_EQ(s.width, 2);
    LoadPicture(*run.engine, "Photo.JPG", s);
    EXPECT_EQ(s.width, 4);
    // A name missing from the archive has its own message, different from the one for a missing
    // loose file.
    EXPECT_EQ(FaultOf([&] { LoadPicture(*run.engine, "gone.bmp", s); }).message,
              "TVAアーカイブからファイルgone.bmpがみつかりません");
}

}  // namespace
}  // namespace tolv::test
