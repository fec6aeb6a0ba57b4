// The plug-in cache: an entry point of a plug-in already loaded, found
// behind 255 other names; and the first load of a small plug-in.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "plugin/PluginCache.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

struct PluginFolder {
    fs::path path;
    PluginFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolvplug-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
        std::error_code ec;
        fs::copy_file(TOLVARINE_TEST_PLUGIN, path / "probe.so", ec);
    }
    ~PluginFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void BM_GetPluginProc(benchmark::State& state) {
    PluginFolder folder;
    PluginCache cache(folder.path);
    for (int i = 0; i < 255; ++i)
        cache.GetProc("missing" + std::to_string(i) + ".dll", "Probe");
    if (!cache.GetProc("probe.dll", "Probe")) state.SkipWithError("the plug-in does not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.GetProc("probe.dll", "Probe"));
}
BENCHMARK(BM_GetPluginProc);

void BM_FirstPluginLoad(benchmark::State& state) {
    PluginFolder folder;
    for (auto _ : state) {
        PluginCache cache(folder.path);  // closed again at the end of each turn
        benchmark::DoNotOptimize(cache.GetProc("probe.dll", "Probe"));
    }
}
BENCHMARK(BM_FirstPluginLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
