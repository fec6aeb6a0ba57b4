// Sprite and background speed: the animation step when nothing is due, a
// sprite command, and a background picture from an archive shown at once.
#include <benchmark/benchmark.h>

#include "PictureFixtures.h"
#include "engine/Engine.h"
#include "engine/graphics/Animation.h"
#include "files/Archive.h"
#include "host/Allocator.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
using namespace tolv::bench;

namespace {

struct SceneEngine {
    HeadlessPlatform platform;
    Engine e;
    explicit SceneEngine(const std::filesystem::path& folder = "/nonexistent")
        : e(platform, folder, folder) {
        e.screen.width = 800;
        e.screen.height = 600;
        e.screen.CreateSurfaces();
        e.screen.CreateTextLayer();
    }
    // Runs a command with its arguments as the script would.
    void Command(const char* name, const std::string& arguments) {
        Script& s = e.defs.script;
        s.buffer = arguments + "\n";
        s.length = static_cast<int32_t>(s.buffer.size());
        s.buffer.push_back('\0');
        s.pos = 0;
        e.commands.Find(name)->handler(e);
    }
};

// 1000 loaded sprites, 100 of them animated with a long wait: nothing is due.
void BM_AnimationStepNoneDue(benchmark::State& state) {
    SceneEngine t;
    for (int n = 0; n < Scene::kSprites; ++n) {
        SpriteSlot& s = t.e.play.scene.sprites[static_cast<size_t>(n)];
        s.name = "sprite.bmp";
        s.visible = true;
        s.picture.Create(30, 10);
        if (n % 10 == 0) {
            s.picture.cellCount = 3;
            s.picture.cellWait = 1000000;
        }
    }
    for (auto _ : state) {
        AnimationStep(t.e);
        benchmark::DoNotOptimize(t.e.screen.updateRect);
    }
}
BENCHMARK(BM_AnimationStepNoneDue);

// msp, vsp and cell on a loaded sprite, arguments read from the script.
void BM_SpriteCommand(benchmark::State& state) {
    SceneEngine t;
    SpriteSlot& s = t.e.play.scene.sprites[5];
    s.name = "sprite.bmp";
    s.visible = true;
    s.picture.Create(30, 10);
    const char* names[] = {"msp", "vsp", "cell"};
    const char* arguments[] = {"5, 1, -1", "5, %0", "5, 0"};
    const auto which = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        t.Command(names[which], arguments[which]);
        benchmark::DoNotOptimize(s.x);
    }
    state.SetLabel(names[which]);
}
BENCHMARK(BM_SpriteCommand)->DenseRange(0, 2);

// bg of an 800 x 600 JPEG stored in an archive, with effect 1.
void BM_BgJpegFromArchive(benchmark::State& state) {
    KeepLargeBuffers();
    ArchivedFile game("bg.jpg", EncodeJpeg(800, 600), false);
    SceneEngine t(game.folder);
    t.e.defs.archives.on = true;
    BuildArchiveIndex(t.e.ArchiveFiles());
    for (auto _ : state) {
        t.e.screen.background.name.clear();  // no same-name shortcut
        t.Command("bg", "\"bg.jpg\", 1");
        benchmark::DoNotOptimize(t.e.screen.display.pixels.data());
    }
    if (t.e.screen.background.name != "bg.jpg") state.SkipWithError("the picture did not load");
}
BENCHMARK(BM_BgJpegFromArchive)->Unit(benchmark::kMillisecond);

}  // namespace
