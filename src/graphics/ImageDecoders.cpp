/*
 * Decodes JPEG through libjpeg and PNG through libpng's simplified API, both straight from the
 * caller's bytes. Each checks the size stated in the header before any pixel memory is made, and
 * releases `out` on failure. libjpeg reports errors by a longjmp, so its decode is split in two:
 * an inner function that may be jumped out of, and an outer one that owns the objects and cleans
 * up. A PNG takes one of three ways: palette kept, plain colour, or colours and mask side by side.
 */
#include "graphics/ImageDecoders.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "core/Surface.h"

namespace tolv {
namespace {

struct JpegError {
    // Has to stay the first member: the error handler turns the jpeg_error_mgr pointer back into a
    // JpegError pointer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return. The jump lands at the setjmp in ReadJpeg,
// which then returns false.
void JpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Keeps warnings and trace messages off stderr. A warning does not stop the decode.
void JpegSilence(j_common_ptr, int) {}

// The decode itself, with nothing in it that a longjmp could skip the
// destruction of: `rows` and `out` belong to the caller.
bool ReadJpeg(jpeg_decompress_struct& info, JpegError& error, std::string_view bytes, Surface& out,
              std::vector<uint8_t>& cmykRow) {
    // Must come before the first libjpeg call, since each of them, creation included, may end in
    // the error handler.
    if (setjmp(error.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (info.image_width < 1 || info.image_height < 1 || info.image_width > kMaxPictureSide ||
        info.image_height > kMaxPictureSide ||
        !PictureAreaAllowed(info.image_width, info.image_height)) {
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK itself but does not go from CMYK to BGR, so those files are
    // converted by hand below. The others, greyscale too, come out as BGR.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    out.Create(w, h);
    if (cmyk) cmykRow.resize(static_cast<size_t>(w) * 4);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : out.Row(y);
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted: each channel times K gives the colour.
            uint8_t* d = out.Row(y);
            for (int x = 0; x < w; ++x) {
                const unsigned c = cmykRow[x * 4], m = cmykRow[x * 4 + 1];
                const unsigned yel = cmykRow[x * 4 + 2], k = cmykRow[x * 4 + 3];
                // With inverted values 255 means no ink. For example cyan 255 and K 128 give red
                // 255 * 128 / 255 = 128, and yellow 100 with the same K gives blue 50.
                d[x * 3] = static_cast<uint8_t>(yel * k / 255);
                d[x * 3 + 1] = static_cast<uint8_t>(m * k / 255);
                d[x * 3 + 2] = static_cast<uint8_t>(c * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool DecodeJpeg(std::string_view bytes, Surface& out) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.emit_message = JpegSilence;
    std::vector<uint8_t> cmykRow;
    const bool ok = ReadJpeg(info, error, bytes, out, cmykRow);
    // Reached after success and after a jump alike, so libjpeg's memory is freed in both cases.
    jpeg_destroy_decompress(&info);
    if (!ok) out.Release();
    return ok;
}

bool DecodePng(std::string_view bytes, Surface& out, int cells, bool& hasAlpha) {
    hasAlpha = false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    auto fail = [&] {
        png_image_free(&image);
        out.Release();
        return false;
    };
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return fail();
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide || !PictureAreaAllowed(w, h)) {
        return fail();
    }
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // A palette with transparent entries carries the alpha flag too, and so takes the colours and
    // mask way further down.
    const bool paletted = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0 && !alpha;
    if (paletted) {
        // The palette stays, so that a colour key by index works.
        image.format = PNG_FORMAT_BGR_COLORMAP;
        // The size macro reads image.format, so the format has to be set first.
        std::vector<uint8_t> colours(PNG_IMAGE_COLORMAP_SIZE(image));
        out.Create(w, h, 8);
        // A negative stride: the bottom row first in memory, as a Surface keeps it.
        if (!png_image_finish_read(&image, nullptr, out.pixels.data(), -out.stride,
                                   colours.data())) {
            return fail();
        }
        out.palette.assign(1024, 0);
        // libpng packs three bytes an entry, the Surface keeps four with the last at 0: entry 2
        // goes from bytes 6 to 8 to bytes 8 to 10.
        for (unsigned i = 0; i < image.colormap_entries && i < 256; ++i)
            std::memcpy(&out.palette[i * 4], &colours[i * 3], 3);
        out.colorsUsed = static_cast<int>(image.colormap_entries);
        return true;
    }
    if (!alpha) {
        image.format = PNG_FORMAT_BGR;
        out.Create(w, h);
        if (!png_image_finish_read(&image, nullptr, out.pixels.data(), -out.stride, nullptr))
            return fail();
        return true;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return fail();
    // Each cell: its colours, then its mask; columns past the last whole
    // cell are left out.
    const int n = cells < 1 || cells > w ? 1 : cells;
    // With w = 100 and 3 cells, cw is 33, the result is 198 wide and source column 99 is dropped.
    // Source column 40 is column 7 of cell 1, so its colour goes to column 66 + 7 = 73 and its
    // mask to 66 + 33 + 7 = 106.
    const int cw = w / n;
    out.Create(2 * cw * n, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels.data() + static_cast<size_t>(y) * w * 4;
        uint8_t* d = out.Row(y);
        for (int x = 0; x < cw * n; ++x) {
            const int cell = x / cw;
            const int inCell = x - cell * cw;
            uint8_t* colour = d + (2 * cell * cw + inCell) * 3;
            uint8_t* mask = d + (2 * cell * cw + cw + inCell) * 3;
            std::memcpy(colour, src + x * 4, 3);
            // The mask runs against alpha: an opaque pixel gets 0, a fully transparent one 255.
            std::memset(mask, 255 - src[x * 4 + 3], 3);
        }
    }
    hasAlpha = true;
    return true;
}

}  // namespace tolv
