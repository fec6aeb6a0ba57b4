#pragma once
// The engine's calls into plug-ins of every kind, each through CallPlugin.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolv {

class Engine;
struct PluginHooks;

// Points the hooks the subsystems call at the functions below.
void SetPluginHooks(PluginHooks& hooks);

// An archive plug-in's GetFileInfo and GetFile: true when the plug-in
// found the named file and says it wrote it into `destination`.
bool ExtractWithPlugin(Engine& e, const std::string& plugin, const std::filesystem::path& archive,
                       std::string_view sjisName, const std::filesystem::path& destination);

// Finalize of every layer, once a run: at the window's close, the system
// menu's quit, `end`, a script error, and any other end of a run.
void FinalizePlugins(Engine& e);

}  // namespace tolv
