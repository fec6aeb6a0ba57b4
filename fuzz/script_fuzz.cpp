// A whole script from any bytes: loading, the label table, *define and the
// game from *start end in a run that finishes, a script error, or the time
// limits (virtual for waits, real for loops that never wait).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/Engine.h"
#include "host/Startup.h"
#include "platform/headless/HeadlessPlatform.h"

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
    Engine engine(platform, folder, folder);
    // Each input gets a fresh engine, but the screen's bitmaps keep their
    // memory from input to input: allocating them afresh took most of a run.
    static ScreenBuffers spare;
    static Surface spareFrame;
    ScreenBuffers& screen = engine.screen;
    const auto surfaces = {&ScreenBuffers::display,    &ScreenBuffers::composition,
                           &ScreenBuffers::background, &ScreenBuffers::snapshot,
                           &ScreenBuffers::textLayer,  &ScreenBuffers::window};
    for (auto member : surfaces) {
        (screen.*member).pixels.swap((spare.*member).pixels);
        (screen.*member).pixels.clear();  // memory kept, contents not
    }
    screen.textCoverage.swap(spare.textCoverage);
    screen.textCoverage.clear();
    platform.lastFrame.pixels.swap(spareFrame.pixels);
    platform.lastFrame.pixels.clear();
    RunEngine(engine);
    for (auto member : surfaces)
        (screen.*member).pixels.swap((spare.*member).pixels);
    screen.textCoverage.swap(spare.textCoverage);
    platform.lastFrame.pixels.swap(spareFrame.pixels);
    return 0;
}
