// A whole headless run of a trivial game, from process start to exit: what
// every run of a game's CI pays before its first statement.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessRuns.h"

namespace {

void BM_TrivialGameProcess(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "0.txt") << "*define\ngame\n*start\nend\n";
    tolv::bench::TimeHeadlessRuns(state, folder);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_TrivialGameProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// /bin/true started and waited for the same way: what any process costs
// here, to set beside the trivial game in the same run.
void BM_TrueProcess(benchmark::State& state) {
    std::string binary = "/bin/true";
    char* argv[] = {binary.data(), nullptr};
    tolv::bench::TimeProcessRuns(state, argv);
}
BENCHMARK(BM_TrueProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
