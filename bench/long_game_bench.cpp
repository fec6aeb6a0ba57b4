// A long generated game played through headless in skip mode, as a game's CI
// would play it: pages of text with ruby and colours, backgrounds changed
// with effects, standing pictures, sprites and sounds, a selection every 50
// pages and a save every 100. Reported per page: CPU time, virtual time;
// the pages kept for going back and their memory; and the process's peak
// memory (run this benchmark alone for that figure).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ShiftJis.h"
#include "core/Surface.h"
#include "engine/Engine.h"
#include "engine/Startup.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

void WriteGradient(const fs::path& file, int w, int h, int seed) {
    Surface s;
    s.Create(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = s.Row(y);
        for (int x = 0; x < w; ++x) {
            row[x * 3] = static_cast<uint8_t>(x * seed);
            row[x * 3 + 1] = static_cast<uint8_t>(y + seed * 40);
            row[x * 3 + 2] = static_cast<uint8_t>((x + y) / 4);
        }
    }
    s.WriteBmp(file);
}

void WriteSound(const fs::path& file, int ms) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return;
    std::vector<float> samples(static_cast<size_t>(22050 * ms / 1000), 0.25f);
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
}

// Digits written full-width, as the text of a page has them.
std::string FullWidth(int n) {
    std::string out;
    for (char d : std::to_string(n))
        out += std::string("\xEF\xBC") + static_cast<char>('\x90' + (d - '0'));
    return out;
}

// The game folder and the player's actions for `pages` pages.
struct LongGame {
    fs::path folder;
    std::string events;

    explicit LongGame(int pages) {
        std::string pattern = (fs::temp_directory_path() / "tolvlong-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        folder = pattern;
        for (int i = 0; i < 4; ++i)
            WriteGradient(folder / ("bg" + std::to_string(i) + ".bmp"), 640, 480, i + 1);
        for (int i = 0; i < 3; ++i)
            WriteGradient(folder / ("person" + std::to_string(i) + ".bmp"), 200, 400, i + 5);
        WriteGradient(folder / "star.bmp", 96, 32, 9);
        WriteGradient(folder / "rule.bmp", 64, 64, 3);
        WriteSound(folder / "se.wav", 300);
        std::string s =
            "*define\neffect 2, 10, 500\neffect 3, 18, 600, \"rule.bmp\"\nsavenumber 20\ngame\n"
            "*start\nrubyon\nsetcolor 1, #ffcc66\n";
        // Text at a speed takes the player's actions as it goes (one a line
        // while skipping); at speed 0 the clicks all reach the selections.
        s += "textspeed 0\n";
        const char* letters = "lcr";
        events = "hold Ctrl\n";
        for (int p = 1; p <= pages; ++p) {
            const std::string n = std::to_string(p);
            if (p % 10 == 1) s += "bg \"bg" + std::to_string(p / 10 % 4) + ".bmp\", 2\n";
            s += "ld " + std::string(1, letters[p % 3]) + ", \"person" + std::to_string(p % 3) +
                 ".bmp\", " + (p % 2 ? "3" : "0") + "\n";
            s += "lsp " + std::to_string(10 + p % 20) + ", \":l/3,100,0;star.bmp\", " +
                 std::to_string(p % 500) + ", 20\n";
            if (p % 5 == 0) s += "dwave 1, \"se.wav\"\n";
            s += "第" + FullWidth(p) +
                 "頁。(旅/たび)の&1記録#ffffffを読む。@長い(文/ぶん)は枠の端で" +
                 "折り返され、句読点が行の頭に来ないように送られる。\\\n";
            if (p % 50 == 0) {
                s += "select \"右へ\", *r" + n + ", \"左へ\", *l" + n + "\n*l" + n + "\nmov %1, " +
                     n + "\n*r" + n + "\n";
                events += "hold Down\nwait 40\nrelease Down\nclick\n";
            }
            if (p % 100 == 0) s += "savegame " + std::to_string(p / 100) + "\n";
        }
        s += "end\n";
        std::ofstream(folder / "0.txt", std::ios::binary) << Utf8ToSjis(s);
    }
    ~LongGame() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

void BM_LongGameSkipped(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    LongGame game(pages);
    std::string error;
    const auto actions = ParseEvents(game.events, error);
    if (game.folder.empty() || !actions) {
        state.SkipWithError("cannot make the game");
        return;
    }
    double cpuMs = 0, virtualMs = 0, keptPages = 0, keptMiB = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        HeadlessPlatform platform(*actions);
        Engine engine(platform, game.folder, game.folder);
        const ExitKind exit = RunEngine(engine);
        cpuMs += 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        virtualMs += platform.Now();
        keptPages = static_cast<double>(engine.play.pages.pages.size());
        keptMiB = static_cast<double>(engine.play.pages.bytes) / (1 << 20);
        if (exit != ExitKind::End) {
            const std::string why =
                engine.error ? engine.error->message
                             : "ended as " + std::to_string(static_cast<int>(exit)) + " after " +
                                   std::to_string(engine.transcript.size()) + " statements";
            state.SkipWithError(why.c_str());
            break;
        }
    }
    const double runs = static_cast<double>(state.iterations()) * pages;
    state.counters["cpu_ms_per_page"] = cpuMs / runs;
    state.counters["virtual_ms_per_page"] = virtualMs / runs;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // The pages kept for going back at the end, and the memory they take.
    state.counters["back_pages"] = keptPages;
    state.counters["back_MiB"] = keptMiB;
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LongGameSkipped)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
