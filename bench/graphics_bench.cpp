// Drawing and composing speed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "ComposeScene.h"
#include "PluginFolder.h"
#include "core/Surface.h"
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/plugin/PluginCall.h"
#include "engine/plugin/PluginCalls.h"
#include "graphics/DrawPicture.h"
#include "graphics/DrawRotated.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tolvarine/plugin.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

using bench::Noise;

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

// The compose scene (ComposeScene.h).
// Arg 1: a layer plug-in draws at sprite 500's place too.
void BM_ComposeScreen(benchmark::State& state) {
    HeadlessPlatform platform;
    bench::PluginFolder folder(TOLVARINE_C_PLUGIN, "t.so");
    Engine e(platform, folder.path, "/tmp");
    bench::BuildComposeScene(e);
    if (state.range(0) == 1) {
        e.defs.layers.layers[0].draw =
            reinterpret_cast<TolvDrawFn>(e.plugins.cache.GetProc("t.dll", "Draw"));
        if (!e.defs.layers.layers[0].draw) state.SkipWithError("the plug-in does not load");
        SpriteSlot& layer = e.play.scene.sprites[500];
        layer.name = "*0";
        layer.visible = true;
    }
    for (auto _ : state) {
        ComposeScreen(e, nullptr);
        benchmark::DoNotOptimize(e.screen.composition.pixels.data());
    }
}
BENCHMARK(BM_ComposeScreen)->Arg(0)->Arg(1)->ArgName("layer")->Unit(benchmark::kMillisecond);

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

// One layer's Draw: arg 0 calls the plug-in's function directly, arg 1
// through the compositor's hook (the engine set for its calls back).
void BM_LayerDraw(benchmark::State& state) {
    HeadlessPlatform platform;
    bench::PluginFolder folder(TOLVARINE_C_PLUGIN, "t.so");
    Engine e(platform, folder.path, "/tmp");
    e.screen.CreateSurfaces();
    Layer& layer = e.defs.layers.layers[0];
    layer.draw = reinterpret_cast<TolvDrawFn>(e.plugins.cache.GetProc("t.dll", "Draw"));
    if (!layer.draw) state.SkipWithError("the plug-in does not load");
    const Rect area{0, 0, 639, 479};
    const TolvRect r{0, 0, 639, 479};
    const bool hooked = state.range(0) == 1;
    for (auto _ : state) {
        if (hooked) {
            DrawLayerInto(e, 0, area);
        } else {
            PluginCallScope scope(e);  // the plug-in's calls back need the engine either way
            layer.draw(e.screen.composition.pixels.data(), &r);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LayerDraw)->Arg(0)->Arg(1)->ArgName("hooked");

// A 320 x 240 alpha sprite into the display: arg 0 DrawPicture, arg 1 the
// plug-ins' DrawSP (which holds cell and alpha first).
void BM_DrawSP(benchmark::State& state) {
    HeadlessPlatform platform;
    Engine e(platform, "/nonexistent", "/tmp");
    e.screen.CreateSurfaces();
    Surface& s = e.play.scene.sprites[7].picture;
    s = Noise(640, 240, 5);
    s.mode = TransparencyMode::Alpha;
    s.alpha = 255;
    PluginCallScope scope(e);
    const bool exported = state.range(0) == 1;
    for (auto _ : state) {
        if (exported) {
            DrawSP(7, 0, 255, 100, 100);
        } else {
            DrawPicture(s, e.screen.display, nullptr, 100, 100, 640, 480);
        }
        benchmark::DoNotOptimize(e.screen.display.pixels.data());
    }
}
BENCHMARK(BM_DrawSP)->Arg(0)->Arg(1)->ArgName("export");

// The rotated and matrix draws: arg 0 an 800 x 600 background at 30° and
// 100 %, arg 1 a 320 x 240 alpha sprite at 45° and 150 %, arg 2 that sprite
// through the matching matrix (DrawAffine).
void BM_DrawRotated(benchmark::State& state) {
    Surface target = Noise(800, 600, 7);
    Surface background = Noise(800, 600, 8);
    Surface sprite = Noise(640, 240, 9);
    sprite.mode = TransparencyMode::Alpha;
    sprite.alpha = 255;
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (kind == 0) {
            DrawRotated(background, target, 400, 300, 100, 100, 30);
        } else if (kind == 1) {
            DrawRotated(sprite, target, 400, 300, 150, 150, 45);
        } else {
            DrawAffine(sprite, target, 400, 300, 1061, -1061, 1061, 1061);
        }
        benchmark::DoNotOptimize(target.pixels.data());
    }
}
BENCHMARK(BM_DrawRotated)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMicrosecond);

// An 800 x 600 screen of background only, composed without (arg 0) and
// with (arg 1) nega 1 and a monocro tint: the difference is the filters.
void BM_ComposeWithFilters(benchmark::State& state) {
    HeadlessPlatform platform;
    Engine e(platform, "/nonexistent", "/tmp");
    e.screen.width = 800;
    e.screen.height = 600;
    e.screen.CreateSurfaces();
    e.screen.background = Noise(800, 600, 3);
    if (state.range(0) == 1) {
        e.play.scene.nega = 1;
        e.play.scene.monocro = true;
        e.play.scene.monocroColour = 0xFFE0B0;
    }
    for (auto _ : state) {
        ComposeScreen(e, nullptr);
        benchmark::DoNotOptimize(e.screen.composition.pixels.data());
    }
}
BENCHMARK(BM_ComposeWithFilters)->Arg(0)->Arg(1)->ArgName("filters")->Unit(benchmark::kMicrosecond);

}  // namespace
