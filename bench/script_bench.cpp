// Script engine speed: start-up, dispatch, expressions, loops, jumps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/authoring/Lint.h"
#include "engine/script/ScriptLoop.h"
#include "files/CryptHandle.h"
#include "platform/headless/HeadlessPlatform.h"

namespace fs = std::filesystem;
using namespace tolv;

namespace {

struct ScratchGame {
    fs::path folder;
    explicit ScratchGame(const std::string& script) {
        std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        std::ofstream(folder / "0.txt", std::ios::binary) << script;
    }
    ~ScratchGame() { fs::remove_all(folder); }
};

// An engine whose script is `text`, labels built, not started.
struct LoadedEngine {
    HeadlessPlatform platform;
    Engine engine{platform, "/nonexistent", "/tmp"};
    explicit LoadedEngine(const std::string& text) {
        engine.defs.script.buffer = text + "\n";
        engine.defs.script.buffer.push_back('\0');
        engine.defs.script.length = static_cast<int32_t>(text.size() + 1);
        engine.defs.script.fileTable.fill(0);
        engine.defs.script.fileTable[99] = 16777215;
        BuildLabelTable(engine);
    }
};

// 100,000 lines with 10,000 labels, then the first statement of *start ends the run.
void BM_StartupLargeScript(benchmark::State& state) {
    std::string script = "*define\ngame\n*start\nend\n";
    for (int label = 0; label < 10000; ++label) {
        script += "*label" + std::to_string(label) + "\n";
        for (int line = 0; line < 9; ++line)
            script += "mov %1, %2 + 3 * 4: mov $1, \"text\"\n";
    }
    ScratchGame game(script);
    for (auto _ : state) {
        HeadlessPlatform platform;
        Engine engine(platform, game.folder, game.folder);
        benchmark::DoNotOptimize(RunEngine(engine));
    }
}
BENCHMARK(BM_StartupLargeScript)->Unit(benchmark::kMillisecond);

// tolvarine --check of 100,000 lines with 5,000 labels, each block with a
// jump, a condition, a picture and a sound that exist.
void BM_CheckLargeScript(benchmark::State& state) {
    std::string script = "*define\ngame\n*start\nend\n";
    for (int label = 0; label < 5000; ++label) {
        const std::string next = std::to_string((label + 1) % 5000);
        script += "*label" + std::to_string(label) + "\n";
        script += "if %1 > 3 goto *label" + next + "\n";
        script += "bg \":a;pic.bmp\", 1: dwave 0, \"se.wav\"\n";
        for (int line = 0; line < 17; ++line)
            script += "mov %1, %2 + 3 * 4: mov $1, \"text\"\n";
    }
    ScratchGame game(script);
    std::ofstream(game.folder / "pic.bmp") << "BM";
    std::ofstream(game.folder / "se.wav") << "RIFF";
    size_t findings = 0;
    for (auto _ : state) {
        HeadlessPlatform platform;
        findings += CheckGame(platform, game.folder, DefaultDataKey()).size();
    }
    if (findings != 0) state.SkipWithError("the benchmark script has findings");
}
BENCHMARK(BM_CheckLargeScript)->Unit(benchmark::kMillisecond);

// DispatchCommand on a command word whose handler reads nothing and only
// sets a flag (`end` asks the loop to stop; nothing here runs the loop).
void BM_DispatchCommand(benchmark::State& state) {
    LoadedEngine l("*start\nend");
    const std::string word = "end";
    for (auto _ : state) {
        l.engine.defs.script.pos = 7;
        DispatchCommand(l.engine, word);
    }
}
BENCHMARK(BM_DispatchCommand);

void BM_ReadExpr(benchmark::State& state) {
    LoadedEngine l("(%1+%2)*3 mod 7");
    l.engine.vars.num[1] = 5;
    l.engine.vars.num[2] = 9;
    for (auto _ : state) {
        l.engine.defs.script.pos = 0;
        benchmark::DoNotOptimize(l.engine.lexer.ReadExpr());
    }
}
BENCHMARK(BM_ReadExpr);

// A for loop of 1,000,000 passes whose body is one add, at the top of a page
// with the save point on (or, with 1, after saveoff): statements per second.
void BM_ForLoop(benchmark::State& state) {
    ScratchGame game(std::string("*define\ngame\n*start\n") + (state.range(0) ? "saveoff\n" : "") +
                     "for %1 = 1 to 1000000\nadd %0,1\nnext\nend\n");
    for (auto _ : state) {
        HeadlessPlatform platform;
        Engine engine(platform, game.folder, game.folder);
        RunEngine(engine);
        if (engine.vars.num[0] != 1000000) state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * 2000000);  // add and next each pass
}
BENCHMARK(BM_ForLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same loop with the debugging aids open and the debug log written:
// every statement a line in debuglog.txt (and the window's lines).
void BM_ForLoopDebugLog(benchmark::State& state) {
    ScratchGame game(
        "*define\ngame\n*start\ndebuglog 1\nfor %1 = 1 to 1000000\nadd %0,1\nnext\nend\n");
    for (auto _ : state) {
        HeadlessPlatform platform;
        Engine engine(platform, game.folder, game.folder);
        engine.debug.open = true;
        RunEngine(engine);
        if (engine.vars.num[0] != 1000000) state.SkipWithError("wrong count");
        fs::remove(game.folder / "debuglog.txt");
    }
    state.SetItemsProcessed(state.iterations() * 2000000);
}
BENCHMARK(BM_ForLoopDebugLog)->Unit(benchmark::kMillisecond);

// goto among N labels: the cost must not grow with N.
void BM_GotoAmongLabels(benchmark::State& state) {
    const int labels = static_cast<int>(state.range(0));
    std::string script;
    for (int i = 0; i < labels; ++i)
        script += "*l" + std::to_string(i) + "\n";
    LoadedEngine l(script);
    const std::string far = "l" + std::to_string(labels - 1);
    for (auto _ : state)
        GotoLabel(l.engine, far);
}
BENCHMARK(BM_GotoAmongLabels)->Arg(100)->Arg(10000);

}  // namespace
