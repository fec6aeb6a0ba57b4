// Any bytes as one display statement in a small window (12 x 4 characters
// on a 320 x 240 screen), shown at once with every wait answered by a
// click: the statement ends, or ends in a script error; never a crash, a
// hang or a read past the statement.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzRun.h"

using namespace tolv;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tolvdisplayfuzz-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    static const ScriptedActions clicks = [] {
        std::string events, error;
        for (int i = 0; i < 64; ++i)
            events += "wait 50\nclick\n";
        return *ParseEvents(events, error);
    }();
    // One line: a full-width space first makes it a display statement.
    std::string line = "\x81\x40";
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        line.push_back(c == '\n' || c == '\r' || c == '\0' ? ' ' : c);
    }
    std::ofstream(folder / "0.txt", std::ios::binary)
        << ";mode320\n*define\ngame\n*start\n"
           "setwindow 4, 4, 12, 4, 12, 12, 0, 2, 0, 0, 0, #000000, 0, 0, 160, 64\n"
        << line << "\nend\n";
    HeadlessPlatform platform(clicks);
    platform.SetTimeLimit(60000);
    platform.SetWallLimit(200);
    RunFuzzGame(platform, folder);
    return 0;
}
