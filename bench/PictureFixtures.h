/*
 * Makes benchmark input from fixed seeds and caller-supplied bytes, so repeated runs measure the
 * same work. EncodeJpeg compresses the pixels Picture computes and returns the finished file as a
 * string. ArchivedFile lays out its bytes as a one-entry archive and writes that through the
 * enciphering file layer, all in its constructor. Its folder lasts exactly as long as the object,
 * so the object has to outlive whatever reads from it.
 */
#pragma once
// Pictures made for the benchmarks: a photograph-like picture, its JPEG, and
// a game folder holding one file in an enciphered archive.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/Codecs.h"
#include "files/CryptHandle.h"
#include "files/GameFiles.h"

namespace tolv::bench {

// Smooth gradients with some noise, red-green-blue rows from the top.
inline std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    uint32_t seed = 5;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps, so the sequence is the same everywhere; its top four bits
            // add 0 to 15 to the red channel only.
            seed = seed * 1103515245u + 12345u;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / w + (seed >> 28));
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x + y) / 8);
        }
    }
    return rgb;
}

// The picture as a quality-90 JPEG file.
inline std::string EncodeJpeg(int w, int h) {
    const std::vector<uint8_t> rgb = Picture(w, h);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // libjpeg reports through this table even while creating the compressor, so it is set first.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above and would overwrite a quality chosen
    // earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[info.next_scanline * static_cast<size_t>(w) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The library fills in buffer and size when it finishes, so they are read only now. It
    // allocated the buffer with malloc and leaves it to the caller to free.
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

// A temporary game folder whose enciphered arc.tva holds one file, stored
// as it is or packed with LZSS.
struct ArchivedFile {
    std::filesystem::path folder;
    ArchivedFile(const std::string& name, const std::string& bytes, bool lzss) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        const std::string stored = lzss ? LzssEncode(bytes) : bytes;
        auto number = [](std::string& out, uint32_t v, int size) {
            for (int i = size - 1; i >= 0; --i)
                out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
        };
        std::string index = name + '\0';
        number(index, lzss ? 2 : 0, 1);
        number(index, 0, 4);
        number(index, static_cast<uint32_t>(stored.size()), 4);
        number(index, static_cast<uint32_t>(bytes.size()), 4);
        std::string archive;
        number(archive, 1, 2);
        // The header is six bytes: a two-byte count and the offset where the data begins. For
        // "a.jpg" the index takes 6 + 13 = 19 bytes, so the data begins at 25.
        number(archive, static_cast<uint32_t>(6 + index.size()), 4);
        archive += index + stored;
        const fs::path path = folder / "arc.tva";
        const std::string key = DefaultDataKey();
        IO::FileIO file;
        file.OpenReadWrite(&path, key.data(), key.size(), 1024);
        file.Write(archive.data(), static_cast<int64_t>(archive.size()), 1);
    }
    ~ArchivedFile() { std::filesystem::remove_all(folder); }
    // A copy's destructor would remove the folder while the other object still used it.
    ArchivedFile(const ArchivedFile&) = delete;
    ArchivedFile& operator=(const ArchivedFile&) = delete;
};

}  // namespace tolv::bench
