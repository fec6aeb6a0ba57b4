// Movies: one picture decoded, scaled and converted bit-exact at 800 x 600
// for each codec; rewinding a loop; mpegplay to its first picture on the
// window; a 20 s movie played headless; and a whole run with and without a
// movie (the module's load is the difference).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "HeadlessRuns.h"
#include "engine/Engine.h"
#include "engine/Startup.h"
#include "platform/Modules.h"
#include "platform/headless/HeadlessPlatform.h"
#include "video/MovieInput.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

// The movies, written once into one folder by tolvarine-make-movie.
const fs::path& MovieFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}

fs::path Movie(const std::string& name, const std::string& args) {
    static std::map<std::string, fs::path> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const fs::path path = MovieFolder() / name;
    const std::string command =
        std::string(TOLVARINE_MAKE_MOVIE) + " " + path.string() + " " + args + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return made[name] = path;
}

// The engine's modules are found in the build tree.
[[maybe_unused]] const bool kModulesFound =
    ::setenv("TOLVARINE_MODULE_DIR", TOLVARINE_MODULE_DIR, 0) == 0;

VideoBackend* Backend() {
    static VideoBackend* backend = [] {
        std::string why;
        auto create =
            reinterpret_cast<VideoBackendFactory>(ModuleEntry(kVideoModule, kVideoEntry, why));
        return create ? create() : nullptr;
    }();
    return backend;
}

const char* const kCodecs[] = {"mpg --video mpeg1", "ts --video mpeg2", "avi --video mjpeg"};

fs::path SunriseMovie(int codec, const std::string& size, int frames, const std::string& sound) {
    const std::string recipe = kCodecs[codec];
    const std::string name = "sunrise" + size + std::to_string(frames) + sound + "." +
                             recipe.substr(0, recipe.find(' '));
    return Movie(name, recipe.substr(recipe.find(' ') + 1) + " --audio " + sound + " --size " +
                           size + " --frames " + std::to_string(frames) + " --pattern sunrise");
}

// The decoder of a movie, and a picture of `size` to take its pictures;
// none when it cannot be had (the benchmark is skipped).
std::unique_ptr<MovieDecoder> OpenSunrise(benchmark::State& state, const std::string& size,
                                          int frames, const std::string& sound, Surface& picture) {
    const fs::path file = SunriseMovie(static_cast<int>(state.range(0)), size, frames, sound);
    std::string why;
    auto movie = Backend() ? Backend()->Open(OpenMovieFile(file), why) : nullptr;
    if (!movie) state.SkipWithError("no movie");
    picture.Create(movie ? movie->Width() : 1, movie ? movie->Height() : 1);
    return movie;
}

void BM_MovieFrame800x600(benchmark::State& state) {
    Surface picture;
    auto movie = OpenSunrise(state, "800x600", 50, "none", picture);
    if (!movie) return;
    for (auto _ : state) {
        while (movie->Pictures() == 0) {
            if (!movie->Advance() && movie->Pictures() == 0) movie->Rewind();
        }
        movie->TakePicture(picture.Row(0), -picture.stride, 800, 600);
    }
    state.SetLabel(kCodecs[state.range(0)]);
}
BENCHMARK(BM_MovieFrame800x600)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Opening a movie: the container read and the decoders ready.
void BM_MovieOpen(benchmark::State& state) {
    const fs::path file = SunriseMovie(static_cast<int>(state.range(0)), "640x480", 50, "mp2");
    for (auto _ : state) {
        std::string why;
        auto movie = Backend() ? Backend()->Open(OpenMovieFile(file), why) : nullptr;
        if (!movie) state.SkipWithError("no movie");
    }
    state.SetLabel(kCodecs[state.range(0)]);
}
BENCHMARK(BM_MovieOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A loop's rewind, and the first picture after it.
void BM_MovieRewind(benchmark::State& state) {
    Surface picture;
    auto movie = OpenSunrise(state, "640x480", 25, "mp2", picture);
    if (!movie) return;
    for (auto _ : state) {
        movie->Rewind();
        while (movie->Pictures() == 0 && movie->Advance()) {
        }
        movie->TakePicture(picture.Row(0), -picture.stride, 640, 480);
    }
    state.SetLabel(kCodecs[state.range(0)]);
}
BENCHMARK(BM_MovieRewind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

fs::path Game(const std::string& name, const std::string& start) {
    const fs::path folder = MovieFolder() / name;
    fs::create_directories(folder);
    std::ofstream(folder / "0.txt") << "*define\ngame\n*start\n" << start << "\nend\n";
    return folder;
}

// From the command to its first picture on the window, the module loaded
// (the present before it is the background's).
void BM_MpegplayFirstPicture(benchmark::State& state) {
    const fs::path movie = SunriseMovie(0, "640x480", 50, "mp2");
    const fs::path folder = Game("first", "bg #000000, 1\nmpegplay \"m.mpg\", 1");
    std::string error;
    const auto actions = *ParseEvents("wait 100\nclick\n", error);
    fs::copy_file(movie, folder / "m.mpg", fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        HeadlessPlatform platform(actions);
        Engine engine(platform, folder, folder);
        using Clock = std::chrono::steady_clock;
        Clock::time_point before, first;
        platform.onPresent = [&](const Surface&) {
            if (first != Clock::time_point{}) return;
            if (!engine.movie.playing) {
                before = Clock::now();
            } else {
                first = Clock::now();
            }
        };
        RunEngine(engine);
        if (first == Clock::time_point{}) {
            state.SkipWithError("the movie did not play");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(first - before).count());
    }
}
BENCHMARK(BM_MpegplayFirstPicture)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// mpegplay of a 20 s movie, 640 x 480 with its sound, headless: real time.
void BM_Movie20sHeadless(benchmark::State& state) {
    const fs::path movie = SunriseMovie(0, "640x480", 500, "mp2");
    const fs::path folder = Game("twenty", "mpegplay \"m.mpg\", 0");
    fs::copy_file(movie, folder / "m.mpg", fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        HeadlessPlatform platform;
        Engine engine(platform, folder, folder);
        RunEngine(engine);
        if (engine.movie.framesShown < 490) state.SkipWithError("the movie did not play");
    }
}
BENCHMARK(BM_Movie20sHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole headless run in its own process: arg 0 a game without movies, 1
// the same game playing a one-picture movie (the module opened for it).
void BM_RunWithAndWithoutMovie(benchmark::State& state) {
    const fs::path movie = Movie("one.mpg", "--video mpeg1 --frames 1");
    const fs::path folder = Game(state.range(0) ? "with" : "without",
                                 state.range(0) ? "mpegplay \"m.mpg\", 0" : "wait 40");
    fs::copy_file(movie, folder / "m.mpg", fs::copy_options::overwrite_existing);
    bench::TimeHeadlessRuns(state, folder);
}
BENCHMARK(BM_RunWithAndWithoutMovie)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The most memory a whole headless run holds while a movie plays: arg 0
// one second of pictures and ten minutes of sound after them (the sound is
// read only a little ahead of the output), 1 a 2048 x 2048 MJPEG at 1000
// pictures a second (the pictures waiting are bounded in bytes), 2 two
// transport streams spliced, the second's times starting again at zero.
void BM_MoviePeakMemory(benchmark::State& state) {
    fs::path movie;
    std::string name = "m.mpg", play = "mpegplay \"m.mpg\", 0";
    switch (state.range(0)) {
        case 0:
            movie =
                Movie("longsound.mpg", "--video mpeg1 --audio mp2 --frames 25 --sound-seconds 600");
            break;
        case 1:
            movie = Movie("fast.avi", "--video mjpeg --size 2048x2048 --fps 1000 --frames 120");
            name = "m.avi";
            play = "avi \"m.avi\", 0";
            break;
        default: {
            const fs::path a =
                Movie("red.ts", "--video mpeg2 --audio mp2 --frames 250 --colours ff0000");
            const fs::path b =
                Movie("green.ts", "--video mpeg2 --audio mp2 --frames 250 --colours 00ff00");
            movie = MovieFolder() / "spliced.ts";
            std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
            std::ofstream joined(movie, std::ios::binary);
            joined << first.rdbuf() << second.rdbuf();
            name = "m.ts";
            play = "mpegplay \"m.ts\", 0";
        }
    }
    if (movie.empty()) {
        state.SkipWithError("no movie");
        return;
    }
    const fs::path folder = Game("peak" + std::to_string(state.range(0)), play);
    fs::copy_file(movie, folder / name, fs::copy_options::overwrite_existing);
    bench::TimeHeadlessRuns(state, folder);
}
BENCHMARK(BM_MoviePeakMemory)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
