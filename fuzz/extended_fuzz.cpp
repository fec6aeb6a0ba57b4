// Any bytes as an extended-button string run over a few loaded sprites (one
// and two cells, one not loaded) and sound channels: the string runs, or
// ends in its script error; never a crash, a hang or a touch outside the
// sprite table.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/ExtendedString.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = fs::temp_directory_path();
    static Engine* engine = [&] {
        static HeadlessPlatform shared;
        shared.SetNoAudioDevice();
        auto* e = new Engine(shared, folder, folder);
        e->screen.width = 320;
        e->screen.height = 240;
        e->screen.CreateSurfaces();
        return e;
    }();
    Engine& e = *engine;
    for (int n : {0, 1, 5, 999}) {
        SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(n)];
        s.name = "fuzz";
        s.picture.Create(n == 5 ? 40 : 20, 10);
        s.picture.cellCount = n == 5 ? 2 : 1;
        s.picture.currentCell = 0;
        s.visible = n != 1;
        s.x = n;
        s.y = n / 2;
    }
    e.play.scene.sprites[2].name.clear();
    e.screen.updateRect = Rect{};
    try {
        RunExtendedString(e, std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const ScriptFault&) {
        // the string's script error
    } catch (const RunEnd&) {
    }
    return 0;
}
