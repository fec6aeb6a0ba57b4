// Picture loading speed: JPEG and PNG against the libraries' own decode into
// the same layout, a tag loaded again, and a BMP from an LZSS archive entry.
#include <benchmark/benchmark.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/Archive.h"
#include "files/Codecs.h"
#include "files/FileIO.h"
#include "files/GameFiles.h"
#include "graphics/ImageDecoders.h"
#include "graphics/ImageTag.h"
#include "graphics/Surface.h"
#include "host/Allocator.h"
#include "host/Engine.h"
#include "platform/headless/HeadlessPlatform.h"

namespace fs = std::filesystem;
using namespace tolv;

namespace {

constexpr int kW = 1920, kH = 1080;

// A photograph-like picture: smooth gradients with some noise.
std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    uint32_t seed = 5;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / w + (seed >> 28));
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x + y) / 8);
        }
    }
    return rgb;
}

const std::string& Jpeg1080() {
    static const std::string jpeg = [] {
        const std::vector<uint8_t> rgb = Picture(kW, kH);
        jpeg_compress_struct info{};
        jpeg_error_mgr error{};
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kW;
        info.image_height = kH;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(&rgb[info.next_scanline * kW * 3]);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::string out(reinterpret_cast<char*>(buffer), size);
        free(buffer);
        return out;
    }();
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
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        s.Create(kW, kH);
        while (info.output_scanline < info.output_height) {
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
        image.format = PNG_FORMAT_BGR;
        s.Create(kW, kH);
        png_image_finish_read(&image, nullptr, s.pixels.data(), -s.stride, nullptr);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_LibpngOwn1080p)->Unit(benchmark::kMillisecond);

// A game folder with an 800 x 600 BMP as an LZSS entry of an enciphered arc.tva.
struct ArchivedBmp {
    fs::path folder;
    ArchivedBmp() {
        std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        Surface picture;
        picture.Create(800, 600);
        const std::vector<uint8_t> rgb = Picture(800, 600);
        std::copy(rgb.begin(), rgb.end(), picture.pixels.begin());
        picture.WriteBmp(folder / "pic.bmp");
        const std::string bmp = *ReadWholeFile(folder / "pic.bmp");
        fs::remove(folder / "pic.bmp");
        const std::string packed = LzssEncode(bmp);
        auto number = [](std::string& out, uint32_t v, int bytes) {
            for (int i = bytes - 1; i >= 0; --i)
                out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
        };
        std::string index = std::string("pic.bmp") + '\0';
        number(index, 2, 1);
        number(index, 0, 4);
        number(index, static_cast<uint32_t>(packed.size()), 4);
        number(index, static_cast<uint32_t>(bmp.size()), 4);
        std::string bytes;
        number(bytes, 1, 2);
        number(bytes, static_cast<uint32_t>(6 + index.size()), 4);
        bytes += index + packed;
        const fs::path path = folder / "arc.tva";
        const std::string key = DefaultDataKey();
        IO::FileIO file;
        file.OpenReadWrite(&path, key.data(), key.size(), 1024);
        file.Write(bytes.data(), static_cast<int64_t>(bytes.size()), 1);
    }
    ~ArchivedBmp() { fs::remove_all(folder); }
};

// As the program runs it (KeepLargeBuffers).
void BM_ArchivedBmp800x600(benchmark::State& state) {
    KeepLargeBuffers();
    ArchivedBmp game;
    HeadlessPlatform platform;
    Engine e(platform, game.folder, game.folder);
    e.archives.on = true;
    BuildArchiveIndex(e);
    for (auto _ : state) {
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
    e.archives.on = true;
    BuildArchiveIndex(e);
    Surface s;
    const std::string tag = ":c;pic.bmp";
    LoadPicture(e, tag, s);
    for (auto _ : state) {
        LoadPicture(e, tag, s);
        benchmark::DoNotOptimize(s.currentCell);
    }
}
BENCHMARK(BM_LoadTagAgain);

}  // namespace
