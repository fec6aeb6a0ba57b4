// A whole script from any bytes: loading, the label table, *define and the
// game from *start end in a run that finishes, a script error, or the time
// limits (virtual for waits, real for loops that never wait).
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
        std::string pattern = (fs::temp_directory_path() / "tolvfuzz-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    std::string script(reinterpret_cast<const char*>(data), size);
    // Command words match without regard to case.
    std::string lower = script;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Commands that start programs or write files could reach outside the
    // scratch folder; the fuzzer explores everything else. Loops are cut by
    // the wall limit below.
    for (const char* word : {"winexec", "shell", "filecreate", "fileremove", "csvopen"}) {
        for (size_t p = lower.find(word); p != std::string::npos; p = lower.find(word, p + 1)) {
            script[p] = '@';
        }
    }
    std::ofstream(folder / "0.txt", std::ios::binary) << script;
    HeadlessPlatform platform;
    platform.SetTimeLimit(3000);  // past start-up (505 ms), short enough for many inputs
    platform.SetWallLimit(100);
    RunFuzzGame(platform, folder);
    return 0;
}
