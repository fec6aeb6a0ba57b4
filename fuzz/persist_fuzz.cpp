// Any bytes as one of the files that outlive a play: "gloval.sav" (with
// GlobalBorder 0 or 200), "envdata", or a log. Each reads to the defaults or
// to what it holds; never a crash, a hang or an allocation beyond the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/persist/PersistentData.h"
#include "persist/NameLog.h"
#include "script/Variables.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static auto vars = std::make_unique<VariableStore>();
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
        case 0:
        case 1:
            vars->globalBorder = data[0] % 4 == 0 ? 0 : 200;
            ParseGlobals(bytes, *vars);
            for (int i = vars->globalBorder; i < VariableStore::kCount; ++i)
                if (vars->str[static_cast<size_t>(i)].size() > 2047) __builtin_trap();
            break;
        case 2:
            ParseSettings(bytes);
            break;
        default: {
            NameLog log;
            ParseLogFile(bytes, log);
            if (log.Entries().size() > bytes.size()) __builtin_trap();
            break;
        }
    }
    return 0;
}
