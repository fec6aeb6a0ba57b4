/*
 * Streams a picture to libpng line by line, top line first, through one reused row buffer.
 * Unsuitable surfaces are turned away before the file is opened, so a file already at that path
 * stays untouched. A later failure leaves the partly written file behind.
 */
#include "graphics/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "core/Surface.h"

namespace tolv {

bool WritePng(const Surface& surface, const std::string& path) {
    if (surface.bitsPerPixel != 24 || surface.Empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Made before setjmp: a longjmp must not skip the destructor of anything
    // constructed after it.
    std::vector<png_byte> line(static_cast<size_t>(surface.width) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here with a non-zero value, so this branch cleans up
    // after failed creation and failed writing alike.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, surface.width, surface.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.height; ++y) {
        const uint8_t* src = surface.Row(y);
        for (int x = 0; x < surface.width; ++x) {
            line[x * 3 + 0] = src[x * 3 + 2];
            line[x * 3 + 1] = src[x * 3 + 1];
            line[x * 3 + 2] = src[x * 3 + 0];
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may first show here.
    return std::fclose(f) == 0;
}

}  // namespace tolv
