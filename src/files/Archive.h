#pragma once
// TVA archives: the settings the script makes, the index of every entry,
// finding a name, and copying an archived file out for the consumers that
// need a real file. Every archive is enciphered whole (index and data) with
// the game's DataKey and read through the enciphered file layer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/FileIO.h"

namespace tolv {

struct Surface;

struct ArchiveSettings {
    bool on = false;  // tva, tv2, tv3
    bool tv2 = false;
    bool tv3 = false;
    std::string folder;                // tvadir (Shift-JIS), no trailing backslash
    std::string addFolder;             // addtvadir
    std::vector<std::string> plugins;  // arc: "archive|plug-in", lower case
    static constexpr size_t kMaxPlugins = 50;

    // The bytes every archive begins with that the offsets do not count.
    int LeadingBytes() const { return (tv2 ? 1 : 0) + (tv3 ? 2 : 0); }
};

struct ArchiveEntry {
    int archive = 0;      // 0 arc.tva, 1-9 arcN.tva, 10 the addtvadir archive
    int type = 0;         // 0 stored, 1 SPB, 2 LZSS
    uint64_t offset = 0;  // data start + offset (without the leading bytes)
    uint32_t stored = 0;
    uint32_t unpacked = 0;
};

struct ArchiveIndex {
    bool built = false;
    // By folded name; the first inserted wins.
    std::unordered_map<std::string, ArchiveEntry> entries;
    // Each indexed archive's file, by number, so that a lookup touches no disk.
    std::array<std::filesystem::path, 11> paths;
};

// What the archive functions reach: the game's folders, the key its files
// are enciphered with, the script's settings and the index.
struct ArchiveAccess {
    const std::filesystem::path& gameFolder;
    const std::filesystem::path& tempFolder;  // where copies go
    const std::string& dataKey;
    IO::BlockKeyCache& blockKeys;
    const ArchiveSettings& settings;
    ArchiveIndex& index;
    int& extractedCopies;  // numbers each copy's name
    // An archive plug-in writing `sjisName` out of `archive` into the empty
    // folder `destination`; false when it has no such file (or cannot be
    // loaded).
    std::function<bool(const std::string& plugin, const std::filesystem::path& archive,
                       std::string_view sjisName, const std::filesystem::path& destination)>
        pluginExtract;
};

// "/" becomes "\" and A-Z lower case, but not the second byte of a
// two-byte character.
std::string FoldArchiveName(std::string_view sjis);

// The base name of a Shift-JIS path: after its last "\" that is not the
// second byte of a two-byte character.
std::string SjisBaseName(std::string_view sjis);

// Indexes the archives once, at the first game start with archives on.
void BuildArchiveIndex(const ArchiveAccess& a);

struct FoundEntry {
    std::filesystem::path archive;
    ArchiveEntry entry;
};
// Where a named file lies in the archives, if anywhere.
std::optional<FoundEntry> FindEntry(const ArchiveAccess& a, std::string_view sjisName);

// Copies an archived file (from the TVA archives or a plain archive
// registered with arc) into TempFolder, each copy at a path of its own;
// nullopt when no archive holds it.
std::optional<std::filesystem::path> ExtractToTemp(const ArchiveAccess& a,
                                                   std::string_view sjisName);

// An entry's bytes as the file held them (LZSS unpacked); nullopt when the
// entry cannot be true or be read, or is an SPB picture.
std::optional<std::string> ReadEntry(const ArchiveAccess& a, const FoundEntry& found);

// LoadArchivePicture: an archived BMP (SPB or LZSS) into `out`. A stored
// BMP is the error "BMPが圧縮されていません"; false when the entry cannot
// be read or decoded.
bool LoadArchivePicture(const ArchiveAccess& a, const FoundEntry& found, Surface& out);

// Whether an entry's place and lengths can be true of its archive: inside
// the file, and no more unpacked than its compression can give.
bool EntryFitsArchive(const ArchiveEntry& entry, int64_t archiveSize, int leadingBytes);

}  // namespace tolv
