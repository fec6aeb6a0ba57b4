// Selection and button speed: the hit test of one pointer move, a highlight
// change of a picture button and of a sprite button, and select with five
// choices up to the moment it waits for the player.
#include <benchmark/benchmark.h>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/script/Labels.h"
#include "engine/ui/Buttons.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;

namespace {

struct ButtonEngine {
    HeadlessPlatform platform;
    Engine e{platform, "/nonexistent", "/nonexistent"};
    ButtonEngine() {
        e.screen.width = 800;
        e.screen.height = 600;
        e.screen.CreateSurfaces();
        e.screen.CreateTextLayer();
        e.play.textWindow.FitScreen(800, 600);
        e.play.textWindow.currentFace = e.defaultFont;
    }
};

// 511 table buttons on a grid and 20 text buttons; the pointer over none of
// the text buttons, so every slot is looked at.
void BM_ButtonHitTest(benchmark::State& state) {
    ButtonEngine t;
    for (int i = 0; i < 511; ++i) {
        ButtonSlot b;
        b.number = i + 1;
        b.left = (i % 32) * 25;
        b.top = 100 + (i / 32) * 25;
        b.width = b.height = 20;
        b.right = b.left + 19;
        b.bottom = b.top + 19;
        t.e.defs.buttons.table.push_back(b);
    }
    for (int i = 0; i < 20; ++i)
        t.e.play.display.buttons.push_back(
            TextButton{i + 1, 20 + 30 * i, 20, 40 + 30 * i, "\x82\xa0", {}});
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindButton(t.e, x, 99));
        x = (x + 7) % 800;
    }
}
BENCHMARK(BM_ButtonHitTest);

// A 200 x 50 picture button lit and put back: each change copies its rectangle.
void BM_PictureButtonHighlight(benchmark::State& state) {
    ButtonEngine t;
    t.e.defs.buttons.picture.Create(200, 50);
    ButtonSlot b;
    b.number = 1;
    b.left = 300;
    b.top = 300;
    b.width = 200;
    b.height = 50;
    b.right = 499;
    b.bottom = 349;
    t.e.defs.buttons.table.push_back(b);
    bool on = false;
    for (auto _ : state) {
        LightButton(t.e, on ? 0 : -1, on ? -1 : 0);
        on = !on;
    }
}
BENCHMARK(BM_PictureButtonHighlight);

// A 200 x 50 two-cell sprite button on an 800 x 600 screen: each change
// composes its rectangle and shows it.
void BM_SpriteButtonHighlight(benchmark::State& state) {
    ButtonEngine t;
    SpriteSlot& s = t.e.play.scene.sprites[10];
    s.name = "button.bmp";
    s.visible = true;
    s.x = 300;
    s.y = 300;
    s.picture.Create(400, 50);
    s.picture.cellCount = 2;
    ButtonSlot b;
    b.kind = ButtonKind::Sprite;
    b.number = 1;
    b.left = 300;
    b.top = 300;
    b.width = 200;
    b.height = 50;
    b.right = 499;
    b.bottom = 349;
    b.sourceY = -1 - 10;
    t.e.defs.buttons.table.push_back(b);
    bool on = false;
    for (auto _ : state) {
        LightButton(t.e, on ? 0 : -1, on ? -1 : 0);
        on = !on;
    }
}
BENCHMARK(BM_SpriteButtonHighlight);

// select with five choices, from the command to the first moment it waits
// for the player (the window shown and every choice drawn).
void BM_SelectFiveChoices(benchmark::State& state) {
    ButtonEngine t;
    std::string arguments;
    for (int i = 0; i < 5; ++i)
        arguments += std::string(i ? ", " : "") + "\"" + Utf8ToSjis("選択肢の文章です") + "\", *a";
    t.e.defs.script.buffer = arguments + "\n*a\n";
    t.e.defs.script.buffer.push_back('\0');
    t.e.defs.script.length = static_cast<int32_t>(t.e.defs.script.buffer.size() - 1);
    BuildLabelTable(t.e);
    int drawn = 0;
    for (auto _ : state) {
        t.e.defs.script.pos = 0;
        t.e.play.textWindow.shown = false;
        drawn = t.platform.framesPresented;
        try {
            t.e.commands.Find("select")->handler(t.e);
        } catch (const RunEnd&) {
            // the headless player has no input: the wait ends the run
        } catch (const ScriptFault& fault) {
            state.SkipWithError(fault.message.c_str());
            break;
        }
    }
    state.counters["frames"] = t.platform.framesPresented - drawn;
    if (t.e.error) state.SkipWithError(t.e.error->message.c_str());
}
BENCHMARK(BM_SelectFiveChoices)->Unit(benchmark::kMillisecond);

}  // namespace
