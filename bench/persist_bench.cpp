// Speed of what outlives a play: WritePersistentData with a 1 MB script's
// read marks, 200 globals and two logs of 10,000 names; NameLog::Holds; and
// reading the five files back at start-up.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/persist/PersistentData.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

// Fills one engine with a fixed load of read marks and logged names, then times writing it out,
// looking names up in it and reading it back. Every benchmark builds its own instance before its
// loop, so the setup stays untimed, and its temporary folder goes when the instance does. The
// member order matters: the engine is constructed from the platform and the folder, so both must
// be declared before it.
struct PersistEngine {
    HeadlessPlatform platform;
    fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tolvpersistbench-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    Engine e{platform, folder, folder};
    PersistEngine() {
        e.defs.script.length = 1000000;
        e.global.readMarks.Create(e.defs.script.length);
        e.global.persistent.globalSaving = true;
        e.global.persistent.labelLogOn = true;
        e.global.fileLogOn = true;
        e.vars.globalBorder = 3896;  // 200 globals
        for (int i = 0; i < 10000; ++i) {
            e.global.fileLog.Add("pictures\\scene" + std::to_string(i) + ".bmp");
            e.global.labelLog.Add("label" + std::to_string(i));
        }
    }
    ~PersistEngine() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_WritePersistentData(benchmark::State& state) {
    PersistEngine t;
    for (auto _ : state)
        WritePersistentData(t.e);
}
BENCHMARK(BM_WritePersistentData)->Unit(benchmark::kMillisecond);

void BM_NameLogHolds(benchmark::State& state) {
    PersistEngine t;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            t.e.global.fileLog.Holds("Pictures/Scene" + std::to_string(i) + ".BMP"));
        // Since 7 and 10000 share no factor, the walk reaches every index before repeating: 9996
        // is followed by 10003 % 10000 = 3.
        i = (i + 7) % 10000;
    }
}
BENCHMARK(BM_NameLogHolds);

void BM_ReadAtStartUp(benchmark::State& state) {
    PersistEngine t;
    // The folder starts empty, so one untimed write gives the four readers their files.
    WritePersistentData(t.e);
    for (auto _ : state) {
        ReadSettingsFolder(t.e);
        ReadGlobals(t.e);
        ReadReadMarks(t.e);
        LoadLogs(t.e);
    }
}
BENCHMARK(BM_ReadAtStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
