#pragma once
// Whole headless runs of a game folder, each in a process of its own, timed
// by the benchmark's loop: what a game's CI pays for every run. The counter
// peak_MiB is the most memory one run held (its peak resident set).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>

extern char** environ;

namespace tolv::bench {

// Runs of the program `argv` names, timed.
inline void TimeProcessRuns(benchmark::State& state, char** argv) {
    long peakKiB = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
    }
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024;
}

inline void TimeHeadlessRuns(benchmark::State& state, const std::filesystem::path& folder) {
    std::string binary = TOLVARINE_BINARY, headless = "--headless", game = folder.string();
    char* argv[] = {binary.data(), headless.data(), game.data(), nullptr};
    TimeProcessRuns(state, argv);
}

}  // namespace tolv::bench
