// Any bytes as an enciphered arc.tva (or a plain archive for tvunarc.dll):
// indexing, lookups, pictures and copies end in an entry, a refusal or the
// script error of a stored BMP; never a crash, a read past the file or an
// unbounded allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Surface.h"
#include "engine/Engine.h"
#include "files/Archive.h"
#include "files/FileIO.h"
#include "platform/RunEnd.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tolvarcfuzz-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const fs::path game = Scratch() / "game", temp = Scratch() / "temp";
    fs::remove_all(game);
    fs::remove_all(temp);
    fs::create_directories(game);
    fs::create_directories(temp);
    // The first byte chooses the leading bytes, and a plain archive instead.
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    HeadlessPlatform platform;
    Engine e(platform, game, temp);
    if (data[0] & 4) {
        std::ofstream(game / "p.arc", std::ios::binary) << bytes;
        e.defs.archives.plugins = {"p.arc|tvunarc.dll"};
        for (const char* name : {"a", "a.txt", "x\\y.bmp"})
            ExtractToTemp(e.ArchiveFiles(), name);
        return 0;
    }
    {
        IO::FileIO file;
        const fs::path path = game / "arc.tva";
        const std::string& key = e.dataKey;
        if (!file.OpenReadWrite(&path, key.data(), key.size(), 1024)) return 0;
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<int64_t>(bytes.size()), 1);
    }
    e.defs.archives.on = true;
    e.defs.archives.tv2 = data[0] & 1;
    e.defs.archives.tv3 = data[0] & 2;
    // Before the index: the direct search; after it, the index.
    FindEntry(e.ArchiveFiles(), "a.bmp");
    BuildArchiveIndex(e.ArchiveFiles());
    int tried = 0;
    for (const auto& [name, entry] : e.archiveIndex.entries) {
        if (++tried > 16) break;
        try {
            if (auto found = FindEntry(e.ArchiveFiles(), name)) {
                Surface picture;
                LoadArchivePicture(e.ArchiveFiles(), *found, picture);
                ExtractToTemp(e.ArchiveFiles(), name);
            }
        } catch (const ScriptFault&) {
            // A stored BMP or an SPB copied out: the script error, as it should be.
        }
    }
    return 0;
}
