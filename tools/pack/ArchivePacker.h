#pragma once
// Packing a folder into a TVA archive, and reading one back: the layout the
// engine's archive reader expects, enciphered whole with the game's key.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tolv {

struct PackedEntry {
    std::string name;  // Shift-JIS, backslash-separated, folded
    int type = 0;      // 0 stored, 2 LZSS
    std::string stored;
    uint32_t unpacked = 0;
};

// Every file below `folder`: BMP pictures and other files packed with LZSS
// when that makes them smaller, JPEG, PNG and movies stored. Names are relative,
// Shift-JIS and folded as the index folds them. Throws std::runtime_error
// with a clear message (over 65,535 entries or 4 GiB of data).
std::vector<PackedEntry> PackFolder(const std::filesystem::path& folder);

// The bytes of the archive: `leading` bytes for tv2 (1), tv3 (2) or both (3),
// the index, the data.
std::string ArchiveBytes(const std::vector<PackedEntry>& entries, int leading);

// Reads the entries back from archive bytes (their stored bytes unpacked).
std::vector<PackedEntry> UnpackArchive(const std::string& bytes, int leading);

}  // namespace tolv
