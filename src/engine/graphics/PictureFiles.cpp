/*
 * Turns a picture name into pixels in one Surface. LoadPictureFile asks the game folder, the
 * archives when they are on, and then the archive plug-ins. Disk files and temporary copies share
 * one path, chosen by the requested name's extension: BMP is loaded from the file itself, other
 * built-in formats go as bytes through DecodeBytes, and the rest go to a registered plug-in.
 * Archive entries branch on the last three characters of the name instead. A file found on disk
 * settles the result even when it cannot be decoded.
 */
#include "engine/graphics/PictureFiles.h"

#include <filesystem>
#include <optional>
#include <string>

#include "core/Ascii.h"
#include "core/Surface.h"
#include "engine/Engine.h"
#include "engine/plugin/PluginCalls.h"
#include "files/Archive.h"
#include "files/Codecs.h"
#include "files/CryptHandle.h"
#include "files/GameFiles.h"
#include "graphics/ImageDecoders.h"

namespace tolv {
namespace {

// Pictures larger than this are refused before they are read.
constexpr uint64_t kMaxPictureFile = 256u << 20;

// Decodes picture bytes by extension.
bool DecodeBytes(const std::string& extension, const std::string& bytes, Surface& out, int cells,
                 bool* alphaLayout) {
    // Just the PNG decoder is handed this flag, so other formats report false; a failed PNG does
    // too, through the test of ok below.
    bool alpha = false;
    bool ok = false;
    if (extension == "bmp") {
        ok = out.LoadBmpBytes(bytes) == BmpError::None;
    } else if (extension == "jpg" || extension == "jpeg") {
        ok = DecodeJpeg(bytes, out);
    } else if (extension == "png") {
        ok = DecodePng(bytes, out, cells, alpha);
    } else if (extension == "spb") {
        ok = SpbDecode(bytes, out);
    }
    if (alphaLayout) *alphaLayout = ok && alpha;
    return ok;
}

// A loose file's bytes; an SPB picture is read through the enciphered file
// layer with the game's key.
std::optional<std::string> ReadLoose(Engine& e, const std::filesystem::path& path,
                                     const std::string& extension) {
    if (extension != "spb") return ReadWholeFile(path, kMaxPictureFile);
    CryptHandle* h = CryptOpen(path, "rb", e.dataKey, &e.blockKeys);
    if (!h) return std::nullopt;
    std::string bytes(static_cast<size_t>(std::min<int64_t>(h->size, kMaxPictureFile)), '\0');
    // An empty file skips the read and goes on as an empty string for the decoder to judge. The
    // outcome is kept in a variable so that the handle is closed before a failure returns.
    const bool read =
        bytes.empty() || CryptRead(bytes.data(), static_cast<int64_t>(bytes.size()), 1, h) > 0;
    CryptClose(h);
    if (!read) return std::nullopt;
    return bytes;
}

// Keep this list in step with DecodeBytes: an extension missing here would go to a registered
// plug-in first, and one listed only here would end as undecodable.
bool BuiltInFormat(const std::string& extension) {
    return extension == "bmp" || extension == "jpg" || extension == "jpeg" || extension == "png" ||
           extension == "spb";
}

// The plug-in the first spi registration for an extension names, if any.
std::optional<std::string> PicturePluginFor(const Engine& e, std::string_view extension) {
    for (const std::string& entry : e.defs.pictures.plugins) {
        // The last bar splits the entry, so "a|b|gif" gives plug-in "a|b" for "gif". An entry
        // without a bar is skipped.
        const size_t bar = entry.rfind('|');
        if (bar != std::string::npos && std::string_view(entry).substr(bar + 1) == extension)
            return entry.substr(0, bar);
    }
    return std::nullopt;
}

// With inMemory, source holds the picture's bytes; otherwise it is a path.
bool PluginDecodes(Engine& e, const std::string& plugin, std::string_view source, bool inMemory,
                   Surface& out) {
    return GetPluginPicture(e, plugin, source, inMemory, out);
}

}  // namespace

std::string PictureExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : AsciiLower(name.substr(dot + 1));
}

PictureLoad LoadPictureFile(Engine& e, std::string_view sjisName, Surface& out, int cells,
                            bool* alphaLayout) {
    // Cleared first because BMP and plug-in loads never reach DecodeBytes, which sets it
    // otherwise.
    if (alphaLayout) *alphaLayout = false;
    const std::string name(sjisName);
    const std::string extension = PictureExtension(name);
    auto decoded = [&](const std::optional<std::string>& bytes) {
        return bytes && DecodeBytes(extension, *bytes, out, cells, alphaLayout)
                   ? PictureLoad::Loaded
                   : PictureLoad::Undecodable;
    };
    // A file on disk, decoded by the requested name's extension, picture
    // plug-ins included.
    auto decodedFile = [&](const std::filesystem::path& path) {
        if (extension == "bmp") {
            return out.LoadBmp(path) == BmpError::None ? PictureLoad::Loaded
                                                       : PictureLoad::Undecodable;
        }
        // A plug-in registered for a built-in extension is not asked here. An unknown extension
        // without a plug-in falls to the read below, and DecodeBytes rejects it.
        if (!BuiltInFormat(extension)) {
            if (auto plugin = PicturePluginFor(e, extension)) {
                return PluginDecodes(e, *plugin, path.string(), false, out)
                           ? PictureLoad::Loaded
                           : PictureLoad::Undecodable;
            }
        }
        return decoded(ReadLoose(e, path, extension));
    };
    if (auto path = FindGameFile(e.gameFolder, name)) return decodedFile(*path);
    if (e.defs.archives.on) {
        // A name under three characters is taken whole, which keeps substr from starting past the
        // end: "A.PNG" gives "png", "ab" gives "ab".
        const std::string last3 = AsciiLower(name.substr(name.size() < 3 ? 0 : name.size() - 3));
        auto found = FindEntry(e.ArchiveFiles(), name);
        if (last3 == "bmp") {
            if (!found) return PictureLoad::MissingInTva;
            return LoadArchivePicture(e.ArchiveFiles(), *found, out) ? PictureLoad::Loaded
                                                                     : PictureLoad::Undecodable;
        }
        if (last3 == "jpg" || last3 == "png") {
            if (found) return decoded(ReadEntry(e.ArchiveFiles(), *found));
            // A missing jpg ends the search, as a missing bmp does above, while a missing png goes
            // on to the archive plug-ins.
            if (last3 == "jpg") return PictureLoad::MissingInTva;
        } else if (found) {
            // Other formats need a picture plug-in; one that cannot read the
            // entry leaves it to the archive plug-ins.
            auto plugin = PicturePluginFor(e, last3);
            if (!plugin) return PictureLoad::NoPlugin;
            auto bytes = ReadEntry(e.ArchiveFiles(), *found);
            if (bytes && PluginDecodes(e, *plugin, *bytes, true, out)) return PictureLoad::Loaded;
        }
    }
    // What an archive plug-in can copy out.
    if (auto copy = ExtractToTemp(e.ArchiveFiles(), name)) {
        // The copy goes however the decoding ends (a plug-in may end the run).
        struct RemoveCopy {
            const std::filesystem::path& path;
            ~RemoveCopy() {
                // The error code overload keeps remove from throwing out of a destructor; a failed
                // delete is ignored.
                std::error_code ec;
                std::filesystem::remove(path, ec);
            }
        } removeCopy{*copy};
        // The result is worked out before removeCopy is destroyed, so the file still exists while
        // it is decoded.
        return decodedFile(*copy);
    }
    return PictureLoad::Missing;
}

}  // namespace tolv
