#pragma once
// Whole headless runs of a game folder, each in a process of its own, timed
// by the benchmark's loop: what a game's CI pays for every run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace tolv::bench {

inline void TimeHeadlessRuns(benchmark::State& state, const std::filesystem::path& folder) {
    std::string binary = TOLVARINE_BINARY, headless = "--headless", game = folder.string();
    char* argv[] = {binary.data(), headless.data(), game.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
    }
}

}  // namespace tolv::bench
