// Peak memory of games built to make the engine hold too much: long sounds
// on every channel, picture bombs, a huge settings file. Each game runs in
// a child process of its own, so that each figure is that game's peak
// resident memory alone (counter peak_rss_mb).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../tests/BlankPng.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/Startup.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

struct GameFolder {
    fs::path path;
    GameFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolvmem-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~GameFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
};

// A mono 8-bit WAV of `seconds` at `rate`, every sample `level`.
void WriteLongWav(const fs::path& file, int seconds, int rate, uint8_t level) {
    const uint32_t bytes = static_cast<uint32_t>(seconds) * static_cast<uint32_t>(rate);
    auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                           static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
    };
    const auto r = static_cast<uint32_t>(rate);
    std::string head = "RIFF" + le32(36 + bytes) + "WAVEfmt " + le32(16) +
                       std::string("\x01\x00\x01\x00", 4) + le32(r) + le32(r) +
                       std::string("\x01\x00\x08\x00", 4) + "data" + le32(bytes);
    std::ofstream out(file, std::ios::binary);
    out << head;
    const std::string second(static_cast<size_t>(rate), static_cast<char>(level));
    for (int s = 0; s < seconds; ++s)
        out << second;
}

// Runs the game in a child process; its peak resident memory in MB, or -1
// when it did not end as `expected`.
double PeakMegabytes(const fs::path& folder, const std::string& events, ExitKind expected) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::string error;
        HeadlessPlatform platform(*ParseEvents(events, error));
        Engine engine(platform, folder, folder);
        const ExitKind exit = RunEngine(engine);
        ::_exit(exit == expected ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Report(benchmark::State& state, const fs::path& folder, const std::string& events = "",
            ExitKind expected = ExitKind::End) {
    double peak = 0;
    for (auto _ : state)
        peak = PeakMegabytes(folder, events, expected);
    if (peak < 0) state.SkipWithError("the game did not end as it should");
    state.counters["peak_rss_mb"] = peak;
}

// Fifty different ten-minute WAVs (8 kHz, 8-bit) looping on fifty channels
// for five seconds.
void BM_PeakFiftyTenMinuteWavs(benchmark::State& state) {
    GameFolder game;
    std::string script = "*define\ngame\n*start\n";
    for (int ch = 0; ch < 50; ++ch) {
        const std::string name = "w" + std::to_string(ch) + ".wav";
        WriteLongWav(game.path / name, 600, 8000, static_cast<uint8_t>(140 + ch));
        script += "dwaveloop " + std::to_string(ch) + ", \"" + name + "\"\n";
    }
    game.Write("0.txt", script + "wait 5000\nend\n");
    Report(state, game.path);
}
BENCHMARK(BM_PeakFiftyTenMinuteWavs)->Unit(benchmark::kSecond)->Iterations(1);

// Eight sprites of 16384 x 16384 pixels from 1-bit PNGs of a few kilobytes:
// the first is refused before it costs its memory, and the refusal is the
// load error that ends the game.
void BM_PeakEightPictureBombs(benchmark::State& state) {
    GameFolder game;
    std::string script = "*define\ngame\n*start\n";
    for (int i = 0; i < 8; ++i) {
        const std::string name = "bomb" + std::to_string(i) + ".png";
        game.Write(name, test::BlankPng(16384, 16384));
        script += "lsp " + std::to_string(i) + ", \"" + name + "\", 0, 0\n";
    }
    game.Write("0.txt", script + "print 1\nend\n");
    Report(state, game.path, "", ExitKind::Error);
}
BENCHMARK(BM_PeakEightPictureBombs)->Unit(benchmark::kSecond)->Iterations(1);

// A 2 GB "envdata" (its format holds a few hundred bytes): damaged, not read.
void BM_PeakTwoGigabyteEnvdata(benchmark::State& state) {
    GameFolder game;
    game.Write("0.txt", "*define\ngame\n*start\nend\n");
    std::error_code ec;
    std::ofstream(game.path / "envdata", std::ios::binary) << "x";
    fs::resize_file(game.path / "envdata", uintmax_t{2} << 30, ec);  // sparse on the disk
    if (ec) {
        state.SkipWithError("cannot make the file");
        return;
    }
    Report(state, game.path);
}
BENCHMARK(BM_PeakTwoGigabyteEnvdata)->Unit(benchmark::kSecond)->Iterations(1);

// 100,000 pages skipped, the font size changing every page (8 to 117
// pixels): every size's glyphs share the cache's one budget.
void BM_PeakGlyphSizesOverPages(benchmark::State& state) {
    GameFolder game;
    game.Write("0.txt", Utf8ToSjis("*define\ngame\n*start\n"
                                   "for %1 = 1 to " +
                                   std::to_string(state.range(0)) +
                                   "\nmov %2, %1\nmod %2, 110\nadd %2, 8\n"
                                   "setwindow 8, 8, 4, 2, %2, %2, 0, 4, 0, 0, 0, #404040, 0, 0, "
                                   "639, 479\n漢字の頁\\\nnext\nend\n"));
    Report(state, game.path, "hold Ctrl\nwait 2000000000\n");
}
BENCHMARK(BM_PeakGlyphSizesOverPages)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
