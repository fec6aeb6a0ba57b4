// Any bytes as a slot file: the parse against a small script (two arrays,
// GlobalBorder 50) accepts it or refuses it, and getsavestr's backward scan
// finds a text or none; never a crash, a hang or a read past the bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/persist/SaveFiles.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine* engine = [] {
        static HeadlessPlatform platform;
        const auto folder = std::filesystem::temp_directory_path();
        auto* e = new Engine(platform, folder, folder);
        e->defs.script.buffer = std::string("*start\nmov %1, 1 : mov %2, 2\n\nend\n") + '\0';
        e->defs.script.length = static_cast<int32_t>(e->defs.script.buffer.size() - 1);
        e->vars.globalBorder = 50;
        for (int32_t n : {0, 7}) {
            ArrayVariable a;
            a.number = n;
            a.maxIndex = {3, 4};
            a.elements.assign(20, 0);
            e->vars.arrays.push_back(a);
        }
        return e;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto slot = ParseSlot(*engine, bytes);
    if (slot) {
        const PlayState& p = slot->state;
        if (p.nums.size() != 50 || p.arrayElements.size() != 40 || p.stack.size() > 1000 ||
            slot->position < 0 || slot->position > engine->defs.script.length) {
            __builtin_trap();
        }
    }
    if (const auto text = AppendedSaveText(bytes); text && text->size() > size) __builtin_trap();
    return 0;
}
