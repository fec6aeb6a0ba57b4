// Backlog speed: committing a 2 KB page with 16 pages kept, drawing a full
// page of 800 characters, opening the viewer (compose, window, page and
// arrows), and a logsp of 200 characters in three colours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/script/ScriptLoop.h"
#include "engine/text/BacklogViewer.h"
#include "engine/text/TextDrawing.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;

namespace {

// Only the commit is timed; the 2 KB appended before each is not.
void BM_CommitPage2KB(benchmark::State& state) {
    Backlog b;
    b.recording = true;
    const std::string page(2048, 'a');
    for (int n = 0; n < 16; ++n) {
        for (char c : page)
            b.Append(c);
        b.CommitPage();
    }
    for (auto _ : state) {
        for (char c : page)
            b.Append(c);
        const auto start = std::chrono::steady_clock::now();
        b.CommitPage();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (b.PageCount() != 16) state.SkipWithError("not 16 pages kept");
}
BENCHMARK(BM_CommitPage2KB)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 800 x 600 with a window of 40 x 20 characters (18-pixel characters at a
// pitch of 20 x 28) over the whole screen.
struct BacklogEngine {
    HeadlessPlatform platform;
    Engine e{platform, "/tmp", "/tmp"};
    std::string page;
    BacklogEngine() {
        e.screen.width = 800;
        e.screen.height = 600;
        e.screen.CreateSurfaces();
        e.screen.CreateTextLayer();
        TextWindow& w = e.play.textWindow;
        w.FitScreen(800, 600);
        w.currentFace = e.defaultFont;
        w.originX = w.originY = 0;
        w.columns = 40;
        w.lines = 20;
        w.fontWidth = w.fontHeight = 18;
        w.pitchX = 20;
        w.pitchY = 28;
        w.shown = w.composed = true;
        // 800 characters from a set of 200, with a line feed every 40.
        const std::string chars = Utf8ToSjis(
            "日本語の文章を表示するための試験用の文字列です。春夏秋冬朝昼晩東西南北上下左右前"
            "後内外大小高低長短新旧明暗強弱遠近早遅多少軽重寒暑冷温空海山川森林花草木石金銀"
            "銅鉄水火風雷雪雨雲霧星月光影音声色形心体手足目耳口鼻頭顔髪肩腕指胸腹背腰膝足首"
            "町村市県国都道府駅橋港店家門窓壁床屋根庭池道路線車船飛機電話紙筆本机椅子鞄箱皿");
        for (int i = 0; i < 800; ++i) {
            const size_t at = static_cast<size_t>(i % (chars.size() / 2)) * 2;
            page += chars.substr(at, 2);
            if (i % 40 == 39) page += '\n';
        }
        e.play.backlog.recording = true;
        for (int n = 0; n < 3; ++n) {
            for (char c : page)
                e.play.backlog.Append(c);
            e.play.backlog.CommitPage();
        }
    }
};

// The characters drawn into DisplayBuffer, each rectangle presented.
void BM_DrawFullPage(benchmark::State& state) {
    BacklogEngine t;
    for (auto _ : state)
        DrawBacklogText(t.e, t.page);
    if (t.e.error) state.SkipWithError(t.e.error->message.c_str());
    state.counters["frames"] = t.platform.framesPresented / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawFullPage)->Unit(benchmark::kMillisecond);

// The viewer up to its wait: the window erased, the screen composed, the
// window shown, the newest page drawn and the arrows (the headless player
// has nothing more to do, which ends the run there). A page change does
// the same less the erase.
void BM_ViewerToTheWait(benchmark::State& state) {
    BacklogEngine t;
    for (auto _ : state) {
        t.e.play.textWindow.shown = t.e.play.textWindow.composed = true;
        try {
            BacklogViewer(t.e);
        } catch (const RunEnd&) {
        } catch (const ScriptFault& fault) {
            state.SkipWithError(fault.message.c_str());
            break;
        }
    }
    if (t.e.error) state.SkipWithError(t.e.error->message.c_str());
}
BENCHMARK(BM_ViewerToTheWait)->Unit(benchmark::kMillisecond);

// logsp of 200 characters in three colours (a text sprite of three cells).
void BM_Logsp200ThreeColours(benchmark::State& state) {
    BacklogEngine t;
    std::string text = t.page.substr(0, 410);
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());  // 200 characters
    std::string statement = " 5, \"" + text + "\", 0, 0, #ff0000, #00ff00, #0000ff";
    Script& s = t.e.defs.script;
    s.buffer = statement + "\n";
    s.buffer.push_back('\0');
    s.length = static_cast<int32_t>(statement.size() + 1);
    for (auto _ : state) {
        s.pos = 0;
        DispatchCommand(t.e, "logsp");
    }
    if (t.e.error) state.SkipWithError(t.e.error->message.c_str());
}
BENCHMARK(BM_Logsp200ThreeColours)->Unit(benchmark::kMillisecond);

}  // namespace
