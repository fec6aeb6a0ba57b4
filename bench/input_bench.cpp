// Text input: the dialog's check of a 255-byte text, and inputstr answered
// at once from the events, command to variable.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/Startup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/TextInput.h"

namespace fs = std::filesystem;
using namespace tolv;

namespace {

void BM_InputCheck(benchmark::State& state) {
    InputDialogSettings s;
    s.maximum = 255;
    s.twoByteOnly = true;
    std::string text;
    while (text.size() < 254)
        text += Utf8ToSjis("あ");
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckInputText(s, text));
}
BENCHMARK(BM_InputCheck);

// 10,000 statements in a game: arg 0 "mov $1, ..." (the run's own cost), arg
// 1 inputstr, each answered by its own events line. Per item: the difference.
void BM_InputstrAnswered(benchmark::State& state) {
    constexpr int kCount = 10000;
    std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    std::string script = "*define\ngame\n*start\n", events;
    for (int i = 0; i < kCount; ++i) {
        script += state.range(0) ? "inputstr $1, \"a\", 16, 0\n" : "mov $1, \"abc\"\n";
        events += "answer abc\n";
    }
    script += "end\n";
    std::ofstream(folder / "0.txt", std::ios::binary) << script;
    std::string error;
    const auto actions = *ParseEvents(state.range(0) ? events : "", error);
    for (auto _ : state) {
        HeadlessPlatform platform(actions);
        Engine engine(platform, folder, folder);
        if (RunEngine(engine) != ExitKind::End) state.SkipWithError("the run did not end");
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    fs::remove_all(folder);
}
BENCHMARK(BM_InputstrAnswered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A text field left open for 30 s of the virtual clock with nothing typed,
// then Return: about 10,000 passes (each a 2 ms turn and a 1 ms pause). Arg
// 0 is "wait 30000" for comparison, whose turns also pump and animate.
void BM_TextfieldPasses(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    std::string script = "*define\ngame\n*start\n";
    script += state.range(0) ? "textfield $1, 0, 0, 100, 20, 8, 16, 0\n" : "wait 30000\n";
    script += "end\n";
    std::ofstream(folder / "0.txt", std::ios::binary) << script;
    std::string error;
    const auto actions = *ParseEvents(state.range(0) ? "wait 30000\nkey Return\n" : "", error);
    for (auto _ : state) {
        HeadlessPlatform platform(actions);
        Engine engine(platform, folder, folder);
        if (RunEngine(engine) != ExitKind::End) state.SkipWithError("the run did not end");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    fs::remove_all(folder);
}
BENCHMARK(BM_TextfieldPasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
