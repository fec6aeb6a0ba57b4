/*
 * Turns a folder tree into archive entries, lays entries out as one byte string, and parses such a
 * string back into entries. PackFolder chooses the form of a file's data by extension and result
 * size, ArchiveBytes writes the index and joins the data behind it, and UnpackArchive walks the
 * same fields in the same order, so those two must change together. Data read back stays in its
 * packed form, and the caller decodes it by type. Exceeded limits and truncated archives end in
 * std::runtime_error.
 */
#include "ArchivePacker.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "core/Surface.h"
#include "files/Archive.h"
#include "files/Codecs.h"
#include "files/GameFiles.h"

namespace fs = std::filesystem;

namespace tolv {
namespace {

// Appends the low `bytes` bytes of v, highest first: 258 in 2 bytes becomes 1, 2. Higher bits are
// dropped silently, so callers must keep v in range.
void Number(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// Files already compressed; movies stored are also played in place.
bool Stored(const std::string& extension) {
    // The match is exact, so the extension must come in lower case with its dot.
    for (const char* kept : {".jpg", ".jpeg", ".png", ".mpg", ".mpeg", ".m1v", ".m2v", ".avi",
                             ".wmv", ".asf", ".mov", ".mp4", ".ts"}) {
        if (extension == kept) return true;
    }
    return false;
}

// A 24-bit BMP becomes an SPB stream; palettes and colour keys of other
// depths would not survive it.
std::optional<std::string> AsSpb(const std::string& bmp) {
    Surface picture;
    if (picture.LoadBmpBytes(bmp) != BmpError::None || picture.bitsPerPixel != 24 ||
        picture.width > kMaxSpbSide || picture.height > kMaxSpbSide) {
        // Not an error: PackFolder then packs the BMP with LZSS instead.
        return std::nullopt;
    }
    return SpbEncode(picture);
}

}  // namespace

std::vector<PackedEntry> PackFolder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) files.push_back(item.path());
    }
    // Directory iteration has no fixed order; sorting gives the same tree the same entry order.
    std::sort(files.begin(), files.end());
    // The index header holds the entry count in 2 bytes.
    if (files.size() > 65535) throw std::runtime_error("more than 65,535 files to pack");
    std::vector<PackedEntry> out;
    uint64_t total = 0;
    for (const fs::path& file : files) {
        auto data = ReadWholeFile(file);
        if (!data) throw std::runtime_error("cannot read " + file.string());
        std::string name = Utf8ToSjis(fs::relative(file, folder).string());
        PackedEntry e;
        e.name = FoldArchiveName(name);
        // Taken before the data is converted or moved away, so for an SPB entry this is the size
        // of the BMP file.
        e.unpacked = static_cast<uint32_t>(data->size());
        const std::string extension = AsciiLower(file.extension().string());
        std::optional<std::string> spb;
        if (extension == ".bmp") spb = AsSpb(*data);
        std::string packed = spb || Stored(extension) ? std::string() : LzssEncode(*data);
        if (spb) {
            e.type = 1;
            e.stored = std::move(*spb);
        } else if (!Stored(extension) && (packed.size() < data->size() || extension == ".bmp")) {
            e.type = 2;  // an archived BMP must be compressed
            e.stored = std::move(packed);
        } else {
            e.stored = std::move(*data);
        }
        total += e.stored.size();
        // Offsets and stored sizes are 4-byte fields in the index.
        if (total > UINT32_MAX) throw std::runtime_error("more than 4 GiB to pack");
        out.push_back(std::move(e));
    }
    return out;
}

std::string ArchiveBytes(const std::vector<PackedEntry>& entries, int leading) {
    std::string index, data;
    for (const PackedEntry& e : entries) {
        index += e.name;
        index.push_back('\0');
        Number(index, static_cast<uint64_t>(e.type), 1);
        Number(index, data.size(), 4);
        Number(index, e.stored.size(), 4);
        Number(index, e.unpacked, 4);
        data += e.stored;
    }
    std::string out(static_cast<size_t>(leading), '\0');
    Number(out, entries.size(), 2);
    // Counted without the leading bytes: a single entry named A has a 15-byte index, so 21 is
    // written, and with 3 leading bytes the data begins at 24.
    Number(out, 6 + index.size(), 4);
    return out + index + data;
}

std::vector<PackedEntry> UnpackArchive(const std::string& b, int leading) {
    size_t p = static_cast<size_t>(leading);
    auto number = [&](int n) {
        if (p + static_cast<size_t>(n) > b.size())
            throw std::runtime_error("the archive ends early");
        uint64_t v = 0;
        // The cast keeps bytes from 0x80 up from being sign-extended into the higher bits.
        for (int i = 0; i < n; ++i)
            v = v << 8 | static_cast<uint8_t>(b[p++]);
        return v;
    };
    const uint64_t count = number(2);
    const uint64_t dataStart = number(4);
    std::vector<PackedEntry> out;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t end = b.find('\0', p);
        if (end == std::string::npos) throw std::runtime_error("a name without its end");
        PackedEntry e;
        e.name = b.substr(p, end - p);
        p = end + 1;
        e.type = static_cast<int>(number(1));
        const uint64_t offset = number(4), stored = number(4);
        e.unpacked = static_cast<uint32_t>(number(4));
        const uint64_t at = dataStart + offset + static_cast<uint64_t>(leading);
        // The terms come from 32-bit fields but are added in 64 bits, so the sum cannot wrap
        // around and slip past this test.
        if (at + stored > b.size()) throw std::runtime_error("an entry beyond the archive");
        e.stored = b.substr(static_cast<size_t>(at), static_cast<size_t>(stored));
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace tolv
