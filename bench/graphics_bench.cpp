// Drawing and composing speed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/Surface.h"
#include "graphics/Compose.h"
#include "graphics/DrawPicture.h"
#include "graphics/Effects.h"
#include "host/Engine.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;

namespace {

Surface Noise(int w, int h, uint32_t seed) {
    Surface s;
    s.Create(w, h);
    for (uint8_t& b : s.pixels) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return s;
}

// A full-screen 640 x 480 picture in one mode; arg: the mode, alpha -1 or 128.
void BM_DrawPicture(benchmark::State& state) {
    const auto mode = static_cast<TransparencyMode>(state.range(0));
    const int width = mode == TransparencyMode::Alpha ? 1280 : 640;  // picture and mask
    Surface src = Noise(width, 480, 1);
    src.mode = mode;
    src.alpha = static_cast<int>(state.range(1));
    Surface dst = Noise(640, 480, 2);
    for (auto _ : state) {
        DrawPicture(src, dst, nullptr, 0, 0, 640, 480);
        benchmark::DoNotOptimize(dst.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 3);
}
BENCHMARK(BM_DrawPicture)->ArgsProduct({{0, 1, 2, 3, 4}, {-1, 128}})->ArgNames({"mode", "alpha"});

// 800 x 600: background, three standing pictures, 20 alpha sprites of 320 x
// 240 and ten number displays.
void BM_ComposeScreen(benchmark::State& state) {
    HeadlessPlatform platform;
    Engine e(platform, "/nonexistent", "/tmp");
    e.screen.width = 800;
    e.screen.height = 600;
    e.screen.CreateSurfaces();
    e.screen.background = Noise(800, 600, 3);
    for (int i = 0; i < 3; ++i) {
        StandingPicture& p = e.play.scene.standing[i];
        p.name = "person";
        p.picture = Noise(300, 500, 10 + i);
        p.picture.mode = TransparencyMode::LeftUp;
        p.x = 50 + 250 * i;
        p.y = 100;
    }
    for (int n = 0; n < 20; ++n) {
        SpriteSlot& s = e.play.scene.sprites[n * 40];
        s.name = "sprite";
        s.visible = true;
        s.picture = Noise(640, 240, 100 + n);
        s.picture.mode = TransparencyMode::Alpha;
        s.x = (n * 97) % 480;
        s.y = (n * 53) % 360;
    }
    // Ten number displays of 16 x 24 digits.
    for (int n = 0; n < 10; ++n)
        e.play.scene.numbers[static_cast<size_t>(n)] =
            NumberDisplay{20 + 70 * n, 560, 16, 24, 100 + n, 0xFFCC00};
    for (auto _ : state) {
        ComposeScreen(e, nullptr);
        benchmark::DoNotOptimize(e.screen.composition.pixels.data());
    }
}
BENCHMARK(BM_ComposeScreen)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Whole 800 x 600 effects on the virtual clock; reported per frame shown.
void BM_EffectFrame(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    HeadlessPlatform platform;
    char pattern[] = "/tmp/tolveffect-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    Surface rule = Noise(64, 64, 9);
    rule.WriteBmp(folder / "rule.bmp");
    Engine e(platform, folder, folder);
    e.screen.width = 800;
    e.screen.height = 600;
    e.screen.CreateSurfaces();
    e.defs.effects.blank = 0;
    int64_t frames = 0;
    platform.onPresent = [&](const Surface&) { ++frames; };
    for (auto _ : state) {
        state.PauseTiming();
        e.screen.display = Noise(800, 600, 1);
        e.screen.composition = Noise(800, 600, 2);
        state.ResumeTiming();
        RunEffect(e, type, 1000, "rule.bmp", nullptr);
    }
    state.SetItemsProcessed(frames);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EffectFrame)->Arg(10)->Arg(18)->Unit(benchmark::kMillisecond);

}  // namespace
