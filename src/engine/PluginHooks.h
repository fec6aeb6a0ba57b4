#pragma once
// How the subsystems reach plug-ins, which live in a layer above them: the
// compositor and the animation step reach layers, the effects reach effect
// modules, the picture loader picture plug-ins, the sound channels
// sound-press plug-ins. The engine sets these when it is made.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Rect.h"

namespace tolv {

class Engine;
struct Surface;

struct PluginHooks {
    // Finalize of every layer, once a run (the end of the program).
    void (*finalizeLayers)(Engine& e) = nullptr;
    // Layer n's Draw into the picture being composed, over `area`.
    void (*drawLayer)(Engine& e, int layer, const Rect& area) = nullptr;
    // Layer n's Timer when it is due; true: compose the whole screen again.
    bool (*tickLayer)(Engine& e, int layer, uint32_t now) = nullptr;
    // Effect type 99: `text` is "module/parameters".
    void (*runEffect)(Engine& e, const std::string& text, int duration, const Rect& area) = nullptr;
    // A picture plug-in's GetPicture on a file (`source` is its path, UTF-8)
    // or on bytes in memory; false when it cannot give a picture.
    bool (*getPicture)(Engine& e, const std::string& plugin, std::string_view source, bool inMemory,
                       Surface& out) = nullptr;
    // A sound-press plug-in's expand: `source` into a WAV file at
    // `destination`; false when the plug-in or its entry point is missing.
    bool (*expand)(Engine& e, const std::string& plugin, const std::filesystem::path& source,
                   const std::filesystem::path& destination) = nullptr;
};

}  // namespace tolv
