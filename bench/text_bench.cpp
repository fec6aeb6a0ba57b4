// Text drawing speed: one character, the window's composition, and
// display statements.
#include <benchmark/benchmark.h>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/text/DisplayState.h"
#include "engine/text/TextDrawing.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;

namespace {

// An engine at 800 x 600 with its screen buffers and the default window.
struct TextEngine {
    HeadlessPlatform platform;
    Engine e{platform, "/nonexistent", "/tmp"};
    TextEngine() {
        e.screen.width = 800;
        e.screen.height = 600;
        e.screen.CreateSurfaces();
        e.screen.CreateTextLayer();
        e.play.textWindow.FitScreen(800, 600);
        e.play.textWindow.currentFace = Utf8ToSjis("ＭＳ ゴシック");
        e.play.textWindow.shown = true;
        MakeLineFont(e);
    }
};

// A 26 x 26 character drawn before (its outline kept by the renderer).
void BM_DrawGlyph(benchmark::State& state) {
    TextEngine t;
    const std::string c = Utf8ToSjis("漢");
    DrawGlyph(t.e, c, 100, 100, true);
    for (auto _ : state) {
        DrawGlyph(t.e, c, 100, 100, true);
        benchmark::DoNotOptimize(t.e.screen.display.pixels.data());
    }
}
BENCHMARK(BM_DrawGlyph);

// The first time: each iteration draws a character not drawn before (the
// first-level kanji, 0x889F on), the font already loaded.
void BM_DrawGlyphFirstTime(benchmark::State& state) {
    TextEngine t;
    unsigned code = 0x889F;
    for (auto _ : state) {
        const char c[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        DrawGlyph(t.e, std::string_view(c, 2), 100, 100, true);
        code = (code & 0xFF) >= 0xFC ? (code & 0xFF00) + 0x140 : code + 1;
        if ((code & 0xFF) == 0x7F) ++code;
    }
}
BENCHMARK(BM_DrawGlyphFirstTime)->Iterations(2000);

// The whole 800 x 600 window holding a full page of text, composed again.
void BM_ComposeTextWindow(benchmark::State& state) {
    TextEngine t;
    TextWindow& w = t.e.play.textWindow;
    w.left = 0, w.top = 0, w.right = 799, w.bottom = 599;
    w.columns = 29;
    w.lines = 20;
    const std::string c = Utf8ToSjis("漢");
    for (int line = 0; line < w.lines; ++line) {
        for (int column = 0; column < w.columns; ++column) {
            const Point p = CellToPixel(w, column, line);
            DrawGlyph(t.e, c, p.x, p.y, true);
        }
    }
    w.composed = true;
    for (auto _ : state) {
        ComposeTextWindow(t.e, nullptr);
        benchmark::DoNotOptimize(t.e.screen.composition.pixels.data());
    }
}
BENCHMARK(BM_ComposeTextWindow)->Unit(benchmark::kMicrosecond);

// A page of 16 lines of 23 characters (the last line one short, so that no
// line feed runs past the page), in one statement at speed 0.
std::string FullPage() {
    const std::string kanji = Utf8ToSjis("漢字仮名交文章表示速度計測用頁行列");
    std::string page;
    for (int i = 0; i < 16 * 23 - 1; ++i)
        page += kanji.substr(static_cast<size_t>(i % (kanji.size() / 2)) * 2, 2);
    return page + "/";
}

// Instant pages with every glyph drawn (outlines kept, as after the first page).
void BM_InstantPage(benchmark::State& state) {
    TextEngine t;
    TextWindow& w = t.e.play.textWindow;
    w.speed = 0;
    const std::string page = FullPage();
    for (auto _ : state) {
        w.cursor = TextCursor{};
        Interpret(t.e, page);
    }
    state.SetItemsProcessed(state.iterations() * (16 * 23 - 1));
}
BENCHMARK(BM_InstantPage)->Unit(benchmark::kMicrosecond);

// The interpreter's own work a character: the same page in a one-pixel font,
// so that drawing a glyph costs next to nothing.
void BM_InterpretPerCharacter(benchmark::State& state) {
    TextEngine t;
    TextWindow& w = t.e.play.textWindow;
    w.speed = 0;
    w.fontWidth = w.fontHeight = 1;
    w.pitchX = w.pitchY = 2;
    w.bold = w.shadow = false;
    MakeLineFont(t.e);
    const std::string page = FullPage();
    for (auto _ : state) {
        w.cursor = TextCursor{};
        Interpret(t.e, page);
    }
    state.SetItemsProcessed(state.iterations() * (16 * 23 - 1));
}
BENCHMARK(BM_InterpretPerCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
