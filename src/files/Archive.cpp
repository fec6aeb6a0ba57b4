#include "files/Archive.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "core/Ascii.h"
#include "core/ScriptFault.h"
#include "core/ShiftJis.h"
#include "core/Surface.h"
#include "files/Codecs.h"
#include "files/CryptHandle.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

constexpr int kAddArchive = 10;

using Handle = std::unique_ptr<CryptHandle, int (*)(CryptHandle*)>;

Handle Open(const ArchiveAccess& a, const std::filesystem::path& path) {
    return Handle(CryptOpen(path, "rb", a.dataKey, &a.blockKeys), CryptClose);
}

// A big-endian number of `bytes` bytes; nullopt at the end of the file.
std::optional<uint32_t> ReadNumber(CryptHandle* h, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        const int c = CryptGetc(h);
        if (c < 0) return std::nullopt;
        v = v << 8 | static_cast<uint32_t>(c);
    }
    return v;
}

// A NUL-terminated name; nullopt when the file ends first.
std::optional<std::string> ReadName(CryptHandle* h) {
    std::string name;
    for (;;) {
        const int c = CryptGetc(h);
        if (c < 0) return std::nullopt;
        if (c == 0) return name;
        name.push_back(static_cast<char>(c));
    }
}

// The archive file of a number, if it exists.
std::optional<std::filesystem::path> ArchivePath(const ArchiveAccess& a, int number) {
    const ArchiveSettings& s = a.settings;
    const std::string file =
        number == 0 || number == kAddArchive ? "arc.tva" : "arc" + std::to_string(number) + ".tva";
    const std::string& folder = number == kAddArchive ? s.addFolder : s.folder;
    return FindGameFile(a.gameFolder, folder.empty() ? file : folder + "\\" + file);
}

// Walks the index of one archive, calling `visit(folded name, entry)` until
// it returns true or the index ends (a short read ends it too).
template <typename Visit>
bool WalkIndex(const ArchiveAccess& a, const std::filesystem::path& path, int number, Visit visit) {
    Handle h = Open(a, path);
    for (int i = 0; i < a.settings.LeadingBytes(); ++i) {
        if (CryptGetc(h.get()) < 0) return false;
    }
    const auto count = ReadNumber(h.get(), 2);
    const auto dataStart = ReadNumber(h.get(), 4);
    if (!count || !dataStart) return false;
    for (uint32_t i = 0; i < *count; ++i) {
        auto name = ReadName(h.get());
        const auto type = ReadNumber(h.get(), 1);
        const auto offset = ReadNumber(h.get(), 4);
        const auto stored = ReadNumber(h.get(), 4);
        const auto unpacked = ReadNumber(h.get(), 4);
        if (!name || !type || !offset || !stored || !unpacked) return false;
        const ArchiveEntry entry{number, static_cast<int>(*type), uint64_t{*dataStart} + *offset,
                                 *stored, *unpacked};
        if (visit(FoldArchiveName(*name), entry)) return true;
    }
    return false;
}

// The direct search over arc.tva ... arc9.tva, then the addtvadir archive
// when asked; the first entry of that name wins.
std::optional<FoundEntry> SearchArchives(const ArchiveAccess& a, const std::string& folded,
                                         bool withAdd) {
    for (int n = 0; n <= 9; ++n) {
        auto path = ArchivePath(a, n);
        if (!path) break;
        std::optional<FoundEntry> found;
        WalkIndex(a, *path, n, [&](const std::string& name, const ArchiveEntry& entry) {
            if (name != folded) return false;
            found = FoundEntry{*path, entry};
            return true;
        });
        if (found) return found;
    }
    if (withAdd && !a.settings.addFolder.empty()) {
        if (auto path = ArchivePath(a, kAddArchive)) {
            std::optional<FoundEntry> found;
            WalkIndex(a, *path, kAddArchive,
                      [&](const std::string& name, const ArchiveEntry& entry) {
                          if (name != folded) return false;
                          found = FoundEntry{*path, entry};
                          return true;
                      });
            return found;
        }
    }
    return std::nullopt;
}

// A path of its own in TempFolder for a copy of `sjisName`.
std::filesystem::path CopyPath(const ArchiveAccess& a, std::string_view sjisName) {
    std::error_code ec;
    std::filesystem::create_directories(a.tempFolder, ec);
    // The requested name may use "/" too (never the second byte of a character).
    std::string name(sjisName);
    std::replace(name.begin(), name.end(), '/', '\\');
    return a.tempFolder /
           ("x" + std::to_string(++a.extractedCopies) + "_" + SjisToUtf8(SjisBaseName(name)));
}

// The file an archive plug-in wrote into `folder` for `sjisName`: the one
// named so (in Shift-JIS as the archive stores it, or in UTF-8; any case),
// else the only file there.
std::optional<std::filesystem::path> WrittenCopy(const std::filesystem::path& folder,
                                                 std::string_view sjisName) {
    const std::string base = SjisBaseName(sjisName);
    const std::string utf8 = SjisToUtf8(base);
    std::vector<std::filesystem::path> written;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (EqualsIgnoringCase(name, base) || EqualsIgnoringCase(name, utf8)) return it->path();
        written.push_back(it->path());
    }
    if (written.size() == 1) return written.front();
    return std::nullopt;
}

// An archive plug-in's copy: it writes into an empty folder of its own, and
// what it wrote there becomes the copy, whatever name and case it gave it.
std::optional<std::filesystem::path> ExtractWithArchivePlugin(const ArchiveAccess& a,
                                                              const std::string& plugin,
                                                              const std::filesystem::path& archive,
                                                              std::string_view sjisName) {
    const std::filesystem::path copy = CopyPath(a, sjisName);
    const std::filesystem::path folder = copy.parent_path() / (copy.filename().string() + ".d");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!std::filesystem::create_directory(folder, ec)) return std::nullopt;
    std::optional<std::filesystem::path> result;
    if (a.pluginExtract(plugin, archive, sjisName, folder)) {
        if (auto written = WrittenCopy(folder, sjisName)) {
            std::filesystem::rename(*written, copy, ec);
            if (!ec) result = copy;
        }
    }
    std::filesystem::remove_all(folder, ec);
    return result;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    return static_cast<bool>(out);
}

// A PlainArchive (for arc registrations of tvunarc.dll): no cipher, no
// compression, no leading bytes.
std::optional<std::string> ReadFromPlainArchive(const std::filesystem::path& archive,
                                                const std::string& folded) {
    auto bytes = ReadWholeFile(archive);
    if (!bytes) return std::nullopt;
    const std::string& b = *bytes;
    size_t p = 0;
    auto number = [&](int n) -> std::optional<uint32_t> {
        if (p + static_cast<size_t>(n) > b.size()) return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | static_cast<uint8_t>(b[p++]);
        return v;
    };
    const auto count = number(2);
    const auto dataStart = number(4);
    if (!count || !dataStart) return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i) {
        const size_t end = b.find('\0', p);
        if (end == std::string::npos) return std::nullopt;
        const std::string name = b.substr(p, end - p);
        p = end + 1;
        const auto offset = number(4);
        const auto length = number(4);
        if (!offset || !length) return std::nullopt;
        if (name != folded) continue;  // stored names are compared as they are
        const uint64_t at = uint64_t{*dataStart} + *offset;
        if (at + *length > b.size()) return std::nullopt;  // a lying entry
        return b.substr(static_cast<size_t>(at), *length);
    }
    return std::nullopt;
}

}  // namespace

// The base name of a Shift-JIS path: after its last "\" that is not the
// second byte of a two-byte character.
std::string SjisBaseName(std::string_view sjis) {
    size_t start = 0;
    for (size_t i = 0; i < sjis.size();) {
        if (IsLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size()) {
            i += 2;
            continue;
        }
        if (sjis[i] == '\\') start = i + 1;
        ++i;
    }
    return std::string(sjis.substr(start));
}

std::string FoldArchiveName(std::string_view sjis) {
    std::string out(sjis);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
            ++i;  // the second byte stays as it is
            continue;
        }
        if (out[i] == '/') out[i] = '\\';
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
    return out;
}

bool EntryFitsArchive(const ArchiveEntry& entry, int64_t archiveSize, int leadingBytes) {
    const uint64_t end = entry.offset + static_cast<uint64_t>(leadingBytes) + entry.stored;
    if (end > static_cast<uint64_t>(archiveSize)) return false;
    if (entry.type < 0 || entry.type > 2) return false;  // no compression archives use
    if (entry.type == 0) return entry.unpacked == entry.stored;
    // LZSS gives at most 17 bytes for every 13 bits.
    if (entry.type == 2) return entry.unpacked <= uint64_t{entry.stored} * 8 / 13 * 17 + 17;
    return true;
}

void BuildArchiveIndex(const ArchiveAccess& a) {
    ArchiveIndex& index = a.index;
    if (index.built || !a.settings.on) return;
    index.built = true;
    auto add = [&](const std::filesystem::path& path, int number) {
        index.paths[static_cast<size_t>(number)] = path;
        index.entries.reserve(index.entries.size() + 65535);  // an archive's most entries
        WalkIndex(a, path, number, [&](const std::string& name, const ArchiveEntry& entry) {
            index.entries.emplace(name, entry);  // an earlier entry of the name stays
            return false;
        });
    };
    for (int n = 0; n <= 9; ++n) {
        auto path = ArchivePath(a, n);
        if (!path) break;
        add(*path, n);
    }
    if (!a.settings.addFolder.empty()) {
        if (auto path = ArchivePath(a, kAddArchive)) add(*path, kAddArchive);
    }
}

std::optional<FoundEntry> FindEntry(const ArchiveAccess& a, std::string_view sjisName) {
    const std::string folded = FoldArchiveName(sjisName);
    const ArchiveIndex& index = a.index;
    if (!index.built) return SearchArchives(a, folded, true);
    auto it = index.entries.find(folded);
    if (it != index.entries.end()) {
        return FoundEntry{index.paths[static_cast<size_t>(it->second.archive)], it->second};
    }
    if (a.settings.addFolder.empty()) return std::nullopt;
    return SearchArchives(a, folded, false);
}

// An entry's stored bytes, handed to `take` a piece at a time so that a
// large entry never sits in memory whole; false when they cannot be true
// or be read, or `take` refuses a piece.
template <typename Take>
bool ReadStoredPieces(const ArchiveAccess& a, const FoundEntry& found, Take take) {
    constexpr uint32_t kPiece = 1 << 20;
    Handle h = Open(a, found.archive);
    const ArchiveEntry& entry = found.entry;
    const int lead = a.settings.LeadingBytes();
    if (!EntryFitsArchive(entry, h->size, lead)) return false;
    CryptSeek(h.get(), static_cast<int64_t>(entry.offset) + lead, SEEK_SET);
    std::string piece;
    for (uint32_t left = entry.stored; left > 0;) {
        const uint32_t n = std::min(left, kPiece);
        piece.resize(n);
        if (CryptRead(piece.data(), n, 1, h.get()) != int64_t{n} || !take(piece)) return false;
        left -= n;
    }
    return true;
}

// The stored bytes of an entry; nullopt when they cannot be true or be read.
std::optional<std::string> ReadStored(const ArchiveAccess& a, const FoundEntry& found) {
    std::string stored;
    const bool read = ReadStoredPieces(a, found, [&](const std::string& piece) {
        if (stored.empty()) stored.reserve(found.entry.stored);
        stored += piece;
        return true;
    });
    if (!read) return std::nullopt;
    return stored;
}

// Copies a stored entry into `copy` piece by piece; a failed copy leaves no file.
bool CopyStored(const ArchiveAccess& a, const FoundEntry& found,
                const std::filesystem::path& copy) {
    std::ofstream out(copy, std::ios::binary);
    const bool copied = out && ReadStoredPieces(a, found, [&](const std::string& piece) {
                            return static_cast<bool>(out.write(
                                piece.data(), static_cast<std::streamsize>(piece.size())));
                        });
    out.close();
    if (copied && out) return true;
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    return false;
}

std::optional<std::string> ReadEntry(const ArchiveAccess& a, const FoundEntry& found) {
    if (found.entry.type == 1) return std::nullopt;
    auto stored = ReadStored(a, found);
    if (!stored || found.entry.type == 0) return stored;
    return LzssDecode(*stored, found.entry.unpacked);
}

bool LoadArchivePicture(const ArchiveAccess& a, const FoundEntry& found, Surface& out) {
    if (found.entry.type == 0) ThrowScriptFault("エラー", "BMPが圧縮されていません");
    auto stored = ReadStored(a, found);
    if (!stored) return false;
    if (found.entry.type == 1) return SpbDecode(*stored, out);
    return out.LoadBmpBytes(LzssDecode(*stored, found.entry.unpacked)) == BmpError::None;
}

std::optional<std::filesystem::path> ExtractToTemp(const ArchiveAccess& a,
                                                   std::string_view sjisName) {
    if (a.settings.on) {
        if (auto found = FindEntry(a, sjisName)) {
            const ArchiveEntry& entry = found->entry;
            if (entry.type == 1) {
                ThrowScriptFault("エラー", SjisToUtf8(sjisName) + "が開けませんでした。");
            }
            const std::filesystem::path copy = CopyPath(a, sjisName);
            if (entry.type == 0) {
                if (!CopyStored(a, *found, copy)) return std::nullopt;
                return copy;
            }
            auto stored = ReadStored(a, *found);
            if (!stored || !WriteFile(copy, LzssDecode(*stored, entry.unpacked)))
                return std::nullopt;
            return copy;
        }
    }
    const std::string folded = FoldArchiveName(sjisName);
    for (const std::string& registration : a.settings.plugins) {
        const size_t bar = registration.find('|');
        if (bar == std::string::npos) continue;
        const std::string plugin = SjisBaseName(registration.substr(bar + 1));
        auto archive = FindGameFile(a.gameFolder, registration.substr(0, bar));
        if (!archive) continue;
        if (plugin != "tvunarc.dll") {
            if (!a.pluginExtract) continue;
            if (auto copy =
                    ExtractWithArchivePlugin(a, registration.substr(bar + 1), *archive, sjisName))
                return copy;
            continue;
        }
        if (auto bytes = ReadFromPlainArchive(*archive, folded)) {
            const std::filesystem::path copy = CopyPath(a, sjisName);
            if (WriteFile(copy, *bytes)) return copy;
        }
    }
    return std::nullopt;
}

}  // namespace tolv
