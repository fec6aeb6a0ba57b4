// Any bytes given to the expression and string readers give a value or a
// script error: never a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;

namespace {

// Builds one engine on the first call and returns the same one afterwards, so its aliases, array
// and label are entered once and stay for every later input. The platform is declared before the
// engine that is given it, so it is destroyed after it.
Engine& SharedEngine() {
    static HeadlessPlatform platform;
    static Engine engine(platform, "/nonexistent", "/tmp");
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        engine.vars.numAliases.emplace_back("a", 3);
        engine.vars.numAliasIndex.emplace("a", 0);
        engine.vars.strAliases.emplace_back("s", "xy");
        engine.vars.strAliasIndex.emplace("s", 0);
        // The highest indexes are inclusive: {2, 3} means 3 * 4 = 12 elements, each set to 1.
        engine.vars.arrays.push_back(ArrayVariable{0, {2, 3}, std::vector<int32_t>(12, 1)});
        engine.vars.arrayIndex.emplace(0, 0);
        engine.global.labelLog.Add("l");
    }
    return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Engine& e = SharedEngine();
    const uint8_t mode = data[0];
    e.defs.script.buffer.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    // Even a one-byte input, which leaves no text after the mode byte, gives the reader a newline
    // and a closing zero.
    e.defs.script.buffer += "\n";
    e.defs.script.buffer.push_back('\0');
    e.defs.script.pos = 0;
    // The engine is shared, so an error left by the previous input must be cleared here.
    e.error.reset();
    try {
        // The remainder maps every byte to a reader: 6 % 4 = 2 picks ReadNumericTerm.
        switch (mode % 4) {
            case 0:
                e.lexer.ReadExpr();
                break;
            case 1:
                e.lexer.ReadStringExpr();
                break;
            case 2:
                e.lexer.ReadNumericTerm();
                break;
            case 3:
                e.lexer.ReadArrayRef(ArrayCheck::Full);
                break;
        }
    } catch (const ScriptFault&) {  // the expression's script error
    } catch (const RunEnd&) {
    }
    return 0;
}
