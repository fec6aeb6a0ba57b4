// Wait speed: text skipped with Ctrl held, and the trap check each statement makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/text/Traps.h"
#include "engine/text/Waits.h"
#include "platform/headless/HeadlessPlatform.h"

namespace fs = std::filesystem;
using namespace tolv;

namespace {

constexpr int kPages = 2000, kLines = 10, kColumns = 20;

// 2,000 pages of 10 lines of 20 characters, each page ending in "\", played
// with Ctrl held from the start.
void BM_SkipModePages(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const std::string kanji = Utf8ToSjis("春夏秋冬東西南北上下左右前後内外天地水火");
    std::string script = "*define\ngame\n*start\n";
    for (int page = 0; page < kPages; ++page) {
        for (int line = 0; line < kLines; ++line) {
            script += kanji;
            if (line + 1 == kLines) script += "\\";
            script += "\n";
        }
    }
    script += "end\n";
    std::ofstream(folder / "0.txt", std::ios::binary) << script;
    std::string error;
    const auto hold = *ParseEvents("hold Ctrl\n", error);
    for (auto _ : state) {
        HeadlessPlatform platform(hold);
        Engine engine(platform, folder, folder);
        if (RunEngine(engine) != ExitKind::End) state.SkipWithError("the run did not end");
    }
    state.SetItemsProcessed(state.iterations() * kPages * kLines * kColumns);
    fs::remove_all(folder);
}
BENCHMARK(BM_SkipModePages)->Unit(benchmark::kMillisecond);

// TrapCheck with no trap set (Arg 0) and with a click trap armed and no
// click (Arg 1).
void BM_TrapCheck(benchmark::State& state) {
    HeadlessPlatform platform;
    Engine engine(platform, "/nonexistent", "/tmp");
    if (state.range(0)) engine.play.waits.clickTrap.label = "trapped";
    for (auto _ : state) {
        TrapCheck(engine);
        benchmark::DoNotOptimize(engine.play.waits.clickTrap.label.data());
    }
}
BENCHMARK(BM_TrapCheck)->Arg(0)->Arg(1);

}  // namespace
