// A whole headless run of a trivial game, from process start to exit: what
// every run of a game's CI pays before its first statement.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

void BM_TrivialGameProcess(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "0.txt") << "*define\ngame\n*start\nend\n";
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
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_TrivialGameProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
