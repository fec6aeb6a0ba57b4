#pragma once
// The engine's calls into plug-ins of every kind, each through CallPlugin.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolv {

class Engine;
struct Rect;
struct Surface;

// Layer n's Draw into the picture being composed, over `area`.
void DrawLayerInto(Engine& e, int layer, const Rect& area);
// Layer n's Timer when it is due; true: compose the whole screen again.
bool TickLayerDue(Engine& e, int layer, uint32_t now);
// Effect type 99: `text` is "module/parameters"; the module animates the
// window itself and returns when done.
void RunEffectModule(Engine& e, const std::string& text, int duration, const Rect& area);
// A picture plug-in's GetPicture on a file (`source` is its path, UTF-8)
// or on bytes in memory; false when it cannot give a picture.
bool GetPluginPicture(Engine& e, const std::string& plugin, std::string_view source, bool inMemory,
                      Surface& out);
// A sound-press plug-in's expand: `source` into a WAV file at
// `destination`; false when the plug-in or its entry point is missing.
bool ExpandWithPlugin(Engine& e, const std::string& plugin, const std::filesystem::path& source,
                      const std::filesystem::path& destination);

// An archive plug-in's GetFileInfo and GetFile: true when the plug-in
// found the named file and says it wrote it into `destination`.
bool ExtractWithPlugin(Engine& e, const std::string& plugin, const std::filesystem::path& archive,
                       std::string_view sjisName, const std::filesystem::path& destination);

// Finalize of every layer, once a run: at the window's close, the system
// menu's quit, `end`, a script error, and any other end of a run.
void FinalizePlugins(Engine& e);

}  // namespace tolv
