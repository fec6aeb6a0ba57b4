// System menu speed: a right click to the item list shown, the slot list of
// twenty slots shown, and one highlight change on a menu screen.
#include <benchmark/benchmark.h>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/text/TextDrawing.h"
#include "engine/ui/SystemMenu.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;

namespace {

struct MenuEngine {
    HeadlessPlatform platform;
    Engine e{platform, "/tmp", "/tmp"};
    MenuEngine() {
        e.screen.width = 800;
        e.screen.height = 600;
        e.screen.CreateSurfaces();
        e.screen.CreateTextLayer();
        e.play.textWindow.FitScreen(800, 600);
        e.play.textWindow.currentFace = e.defaultFont;
        e.play.textWindow.shown = e.play.textWindow.composed = true;
        SystemMenuState& sm = e.defs.systemMenu;
        sm.rightClickMode = kRightMenu;
        for (int i = 0; i < 10; ++i)
            sm.items.push_back(
                SystemMenuItem{Utf8ToSjis("メニュー項目") + std::to_string(i), MenuAction::Save});
        e.defs.saves.slotCount = 20;
        e.defs.saves.folder = "tolvmenubench-none";
    }
    // Runs a menu up to the moment it waits for the player (the headless
    // player has nothing more to do, which ends the run there).
    void UpToTheWait(MenuAction request) {
        try {
            RightClickAction(e, request);
        } catch (const RunEnd&) {
        }
    }
};

void BM_RightClickToTheMenu(benchmark::State& state) {
    MenuEngine t;
    for (auto _ : state)
        t.UpToTheWait(MenuAction::RightClick);
    if (t.e.error) state.SkipWithError(t.e.error->message.c_str());
    state.counters["frames"] = t.platform.framesPresented / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RightClickToTheMenu)->Unit(benchmark::kMillisecond);

void BM_SlotListOfTwenty(benchmark::State& state) {
    MenuEngine t;
    t.e.defs.systemMenu.fromSystemCall = true;
    for (auto _ : state)
        t.UpToTheWait(MenuAction::Save);
    if (t.e.error) state.SkipWithError(t.e.error->message.c_str());
    state.counters["frames"] = t.platform.framesPresented / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SlotListOfTwenty)->Unit(benchmark::kMillisecond);

// One item drawn back in the normal colour and another in the highlight colour.
void BM_MenuHighlightChange(benchmark::State& state) {
    MenuEngine t;
    t.e.defs.systemMenu.active = true;
    const std::string item = Utf8ToSjis("メニュー項目１");
    for (auto _ : state) {
        DrawTextString(t.e, item, -300, -200, 0xAAAAAA);
        DrawTextString(t.e, item, -300, -228, 0xFFFFFF);
    }
}
BENCHMARK(BM_MenuHighlightChange)->Unit(benchmark::kMicrosecond);

}  // namespace
