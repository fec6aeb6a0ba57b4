// The plug-in cache: an entry point of a plug-in already loaded, found
// behind 255 other names; and the first load of a small plug-in.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "PluginFolder.h"
#include "plugin/PluginCache.h"

using namespace tolv;
using tolv::bench::PluginFolder;
namespace fs = std::filesystem;

namespace {

void BM_GetPluginProc(benchmark::State& state) {
    PluginFolder folder(TOLVARINE_TEST_PLUGIN, "probe.so");
    PluginCache cache(folder.path);
    for (int i = 0; i < 255; ++i)
        cache.GetProc("missing" + std::to_string(i) + ".dll", "Probe");
    if (!cache.GetProc("probe.dll", "Probe")) state.SkipWithError("the plug-in does not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.GetProc("probe.dll", "Probe"));
}
BENCHMARK(BM_GetPluginProc);

void BM_FirstPluginLoad(benchmark::State& state) {
    PluginFolder folder(TOLVARINE_TEST_PLUGIN, "probe.so");
    for (auto _ : state) {
        PluginCache cache(folder.path);  // closed again at the end of each turn
        benchmark::DoNotOptimize(cache.GetProc("probe.dll", "Probe"));
    }
}
BENCHMARK(BM_FirstPluginLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
