// Any bytes as a whole slot file, loaded by a small game and played on to
// its next page: refused with the damaged-slot box, or loaded and shown;
// never a crash or a hang. The seed is a slot this game's twin saved (the
// same lines, with "gosub *page" and "savegame 1" where this one loads).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzRun.h"

using namespace tolv;
namespace fs = std::filesystem;

// Line 4 loads the slot; the seed was saved at line 7, inside the routine
// that line 4 of the saving game called (the same number of bytes).
constexpr char kScript[] =
    ";mode320\n*define\ndim ?0[3]\ngame\n*start\nloadgame  1\nend\n*page\nmov %1, 1\n"
    "setwindow 10,10,20,5,16,16,0,0,20,0,1,#000000,0,0,319,239\n\x82\xa0\x82\xa2\x82\xa4\\\n"
    "return\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tolvslotfuzz-XXXXXX").string();
        fs::path made(::mkdtemp(pattern.data()));
        std::ofstream(made / "0.txt", std::ios::binary) << kScript;
        return made;
    }();
    std::ofstream(folder / "save1.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    HeadlessPlatform platform;
    platform.SetTimeLimit(3000);
    platform.SetWallLimit(1000);
    RunFuzzGame(platform, folder);
    return 0;
}
