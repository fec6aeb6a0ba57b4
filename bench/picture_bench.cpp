// Picture loading speed: JPEG and PNG against the libraries' own decode into
// the same layout, a tag loaded again, and a BMP from an LZSS archive entry.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "core/Surface.h"
#include "engine/Engine.h"
#include "engine/graphics/ImageTag.h"
#include "files/Archive.h"
#include "files/Codecs.h"
#include "files/FileIO.h"
#include "files/GameFiles.h"
#include "graphics/ImageDecoders.h"
#include "host/Allocator.h"
#include "platform/headless/HeadlessPlatform.h"

namespace fs = std::filesystem;
using namespace tolv;
using namespace tolv::bench;

namespace {

// Gives each engine decoder and its bare library counterpart the same in-memory file, so the gap
// between a pair's times is what the engine adds. The encoded files are function statics, made on
// first use and shared by the pair, and each benchmark asks for its file before its loop to keep
// encoding out of the figures. The archive benchmarks instead go through LoadPicture on a built
// index, once with a new Surface per pass and once with one that is kept.
constexpr int kW = 1920, kH = 1080;

const std::string& Jpeg1080() {
    static const std::string jpeg = EncodeJpeg(kW, kH);
    return jpeg;
}

const std::string& Png1080() {
    static const std::string png = [] {
        const std::vector<uint8_t> rgb = Picture(kW, kH);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kW;
        image.height = kH;
        image.format = PNG_FORMAT_RGB;
        png_alloc_size_t size = 0;
        // With no buffer given, libpng only reports the size needed; the second call writes into a
        // string of that size and sets the size to the bytes really used, hence the final resize.
        png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
        std::string out(size, '\0');
        png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr);
        out.resize(size);
        return out;
    }();
    return png;
}

void BM_DecodeJpeg1080p(benchmark::State& state) {
    Jpeg1080();  // made before the timing
    Surface s;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeJpeg(Jpeg1080(), s));
}
BENCHMARK(BM_DecodeJpeg1080p)->Unit(benchmark::kMillisecond);

// libjpeg-turbo by itself: the same file into blue-green-red rows bottom-up.
void BM_LibjpegOwn1080p(benchmark::State& state) {
    const std::string& jpeg = Jpeg1080();
    Surface s;
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr error{};
        // The error manager has to be in place before the decompressor is created, because
        // creation can already report errors through it.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        jpeg_read_header(&info, TRUE);
        // Reading the header picks a default output colour space, so this choice must come after
        // it, and before decompression starts, which fixes the output format.
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        s.Create(kW, kH);
        while (info.output_scanline < info.output_height) {
            // The library hands out rows from the top down and advances output_scanline itself;
            // looking up each row's address through Row is what puts them in the surface's order.
            JSAMPROW row = s.Row(static_cast<int>(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_LibjpegOwn1080p)->Unit(benchmark::kMillisecond);

void BM_DecodePng1080p(benchmark::State& state) {
    Png1080();  // made before the timing
    Surface s;
    bool alpha = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePng(Png1080(), s, 1, alpha));
}
BENCHMARK(BM_DecodePng1080p)->Unit(benchmark::kMillisecond);

// libpng by itself: the same file into the same bottom-up layout.
void BM_LibpngOwn1080p(benchmark::State& state) {
    const std::string& png = Png1080();
    Surface s;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        // Set after the begin call, which fills in the format found in the file and would
        // overwrite an earlier choice.
        image.format = PNG_FORMAT_BGR;
        s.Create(kW, kH);
        // A negative stride tells libpng that the bottom row comes first in memory, so the pointer
        // stays at the start of the buffer rather than at its last row. No background colour is
        // needed, as the file was written without alpha.
        png_image_finish_read(&image, nullptr, s.pixels.data(), -s.stride, nullptr);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_LibpngOwn1080p)->Unit(benchmark::kMillisecond);

// A game folder with an 800 x 600 BMP as an LZSS entry of an enciphered arc.tva.
struct ArchivedBmp : ArchivedFile {
    // The bitmap is made while the base is still being constructed, so its maker is static and
    // uses no member.
    ArchivedBmp() : ArchivedFile("pic.bmp", Bmp800x600(), true) {}
    static std::string Bmp800x600() {
        Surface picture;
        picture.Create(800, 600);
        const std::vector<uint8_t> rgb = Picture(800, 600);
        // One straight copy works only while surface rows carry no padding: 800 x 3 = 2400 bytes,
        // already a multiple of four as BMP rows require. Another width could shift every row
        // after the first.
        std::copy(rgb.begin(), rgb.end(), picture.pixels.begin());
        const fs::path path = fs::temp_directory_path() / "tolvbench-pic.bmp";
        picture.WriteBmp(path);
        std::string bmp = *ReadWholeFile(path);
        fs::remove(path);
        return bmp;
    }
};

// As the program runs it (KeepLargeBuffers).
void BM_ArchivedBmp800x600(benchmark::State& state) {
    KeepLargeBuffers();
    ArchivedBmp game;
    HeadlessPlatform platform;
    Engine e(platform, game.folder, game.folder);
    e.defs.archives.on = true;
    BuildArchiveIndex(e.ArchiveFiles());
    for (auto _ : state) {
        // Declared inside the loop so that every pass does the full load; a Surface kept between
        // passes would already hold the tag.
        Surface s;
        LoadPicture(e, ":c;pic.bmp", s);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_ArchivedBmp800x600)->Unit(benchmark::kMillisecond);

// A tag the Surface already holds: only its animation is rewound.
void BM_LoadTagAgain(benchmark::State& state) {
    ArchivedBmp game;
    HeadlessPlatform platform;
    Engine e(platform, game.folder, game.folder);
    e.defs.archives.on = true;
    BuildArchiveIndex(e.ArchiveFiles());
    Surface s;
    const std::string tag = ":c;pic.bmp";
    // The full load happens here, untimed, so that even the first timed pass finds the tag in
    // place.
    LoadPicture(e, tag, s);
    for (auto _ : state) {
        LoadPicture(e, tag, s);
        benchmark::DoNotOptimize(s.currentCell);
    }
}
BENCHMARK(BM_LoadTagAgain);

}  // namespace
