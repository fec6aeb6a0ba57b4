// Save file speed: the save point of a busy state, a save with a full
// backlog, the parse of a slot and a whole load, and finding a position in
// a long script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/persist/SaveFiles.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

fs::path BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tolvsavebench-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
}

// 1000 sprites of which 100 are named, GlobalBorder 200 with texts, 10
// arrays of 1,000 ints, 16 backlog pages of 2 KB.
struct BusyEngine {
    HeadlessPlatform platform;
    fs::path folder = BenchFolder();
    Engine e{platform, folder, folder};
    BusyEngine() {
        e.screen.width = 640;
        e.screen.height = 480;
        e.screen.CreateSurfaces();
        e.screen.CreateTextLayer();
        e.defs.script.buffer = std::string(1000, '\n') + '\0';
        e.defs.script.length = 1000;
        e.defs.script.pos = 500;
        for (int n = 0; n < Scene::kSprites; n += 10) {
            SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(n)];
            s.name = ":a;sprite" + std::to_string(n) + ".bmp";
            s.visible = true;
            s.x = n;
        }
        for (int i = 0; i < 200; ++i)
            e.vars.str[static_cast<size_t>(i)] = "text of variable " + std::to_string(i);
        for (int a = 0; a < 10; ++a) {
            ArrayVariable v;
            v.number = a;
            v.maxIndex = {999};
            v.elements.assign(1000, a);
            e.vars.arrays.push_back(v);
        }
        e.play.backlog.recording = true;
        e.play.backlog.pageLimit = 16;
        for (int p = 0; p < 16; ++p) {
            for (int i = 0; i < 2048; ++i)
                e.play.backlog.Append(static_cast<char>('a' + i % 26));
            e.play.backlog.CommitPage();
        }
    }
    ~BusyEngine() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_RecordSavePoint(benchmark::State& state) {
    BusyEngine t;
    for (auto _ : state) {
        RecordSavePoint(t.e);
        benchmark::DoNotOptimize(t.e.play.savePoint.buffer.data());
    }
}
BENCHMARK(BM_RecordSavePoint);

// The save point with one array of 16,000,000 elements (64 MB): kept as it
// was when the arrays did not change (0), copied again after one write (1).
void BM_RecordSavePointLargeArray(benchmark::State& state) {
    BusyEngine t;
    ArrayVariable big;
    big.number = 100;
    big.maxIndex = {15999999};
    big.elements.assign(16000000, 1);
    t.e.vars.arrays.push_back(std::move(big));
    t.e.vars.ArraysChanged();
    const bool write = state.range(0) == 1;
    for (auto _ : state) {
        if (write) t.e.vars.ArraysChanged();
        RecordSavePoint(t.e);
        benchmark::DoNotOptimize(t.e.play.savePoint.state.arrayElements.data());
    }
    state.SetLabel(write ? "an element written before each" : "arrays unchanged");
}
BENCHMARK(BM_RecordSavePointLargeArray)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SaveGame(benchmark::State& state) {
    BusyEngine t;
    RecordSavePoint(t.e);
    for (auto _ : state) {
        t.e.play.savePoint.backlogAppended = false;
        t.e.play.savePoint.buffer.resize(t.e.play.savePoint.buffer.size());  // as recorded
        RecordSavePoint(t.e);
        SaveGame(t.e, 1);
    }
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

void BM_ParseSlot(benchmark::State& state) {
    BusyEngine t;
    RecordSavePoint(t.e);
    SaveGame(t.e, 1);
    const std::string bytes = t.e.play.savePoint.buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseSlot(t.e, bytes));
}
BENCHMARK(BM_ParseSlot)->Unit(benchmark::kMicrosecond);

// A whole scene back from a slot: a background, three standing pictures,
// twenty sprites and music, composed and shown.
void BM_LoadScene(benchmark::State& state) {
    BusyEngine t;
    Engine& e = t.e;
    Surface picture;
    picture.Create(640, 480);
    picture.WriteBmp(t.folder / "bg.bmp");
    picture.Create(200, 400);
    picture.WriteBmp(t.folder / "man.bmp");
    picture.Create(64, 64);
    picture.WriteBmp(t.folder / "sp.bmp");
    {
        // One second of silence as a 16-bit mono WAV file.
        std::string wav = "RIFF";
        auto put = [&wav](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                wav.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
        };
        const uint32_t data = 44100 * 2;
        put(36 + data, 4);
        wav += "WAVEfmt ";
        put(16, 4), put(1, 2), put(1, 2), put(44100, 4), put(88200, 4), put(2, 2), put(16, 2);
        wav += "data";
        put(data, 4);
        wav.append(data, '\0');
        FILE* f = std::fopen((t.folder / "song.wav").c_str(), "wb");
        std::fwrite(wav.data(), 1, wav.size(), f);
        std::fclose(f);
    }
    for (SpriteSlot& s : e.play.scene.sprites)
        s.name.clear();
    for (int n = 0; n < 20; ++n) {
        e.play.scene.sprites[static_cast<size_t>(n)].name = "sp.bmp";
        e.play.scene.sprites[static_cast<size_t>(n)].visible = true;
    }
    for (StandingPicture& p : e.play.scene.standing)
        p.name = "man.bmp";
    e.play.scene.backgroundName = "bg.bmp";
    e.music.active = e.music.saved = true;
    e.music.file = "song.wav";
    RecordSavePoint(e);
    SaveGame(e, 1);
    for (auto _ : state) {
        // Every picture is read again, as when coming from another scene.
        state.PauseTiming();
        for (SpriteSlot& s : e.play.scene.sprites)
            s.picture.Reset();
        for (StandingPicture& p : e.play.scene.standing)
            p.picture.Reset();
        state.ResumeTiming();
        if (!LoadGame(e, 1)) state.SkipWithError("the slot did not load");
    }
    state.counters["music"] = e.music.active ? 1 : 0;
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void BM_LineColonsToPosition(benchmark::State& state) {
    Script s;
    for (int i = 0; i < 100000; ++i)
        s.buffer += "mov %1, 2 : mov %2, 3\n";
    s.length = static_cast<int32_t>(s.buffer.size());
    s.buffer.push_back('\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(LineColonsToPosition(s, 99999, 1));
}
BENCHMARK(BM_LineColonsToPosition)->Unit(benchmark::kMicrosecond);

}  // namespace
