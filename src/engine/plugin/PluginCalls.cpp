/*
 * Each function here looks up an entry point by name in the plug-in cache, turns engine values
 * into the C strings and structs the plug-in takes, and runs it inside CallPlugin. The result is
 * then turned back into a picture, a file or a yes or no. A missing entry point is a script error
 * for an effect, but a plain false for pictures, sound and archives. Layer work is handed on to
 * DrawLayer, TickLayer and FinalizeLayers.
 */
#include "engine/plugin/PluginCalls.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/plugin/Layers.h"
#include "engine/plugin/PluginCall.h"
#include "graphics/PluginPicture.h"
#include "tolvarine/plugin.h"

namespace tolv {
namespace {

// The cast is unchecked, so Fn must match what the plug-in exports under `function`. Callers test
// the result for null before they call it.
template <class Fn>
Fn Entry(Engine& e, const std::string& plugin, const char* function) {
    return reinterpret_cast<Fn>(e.plugins.cache.GetProc(plugin, function));
}

}  // namespace

void DrawLayerInto(Engine& e, int n, const Rect& area) {
    DrawLayer(e, e.defs.layers.layers[static_cast<size_t>(n)], e.screen.composition, area);
}

bool TickLayerDue(Engine& e, int n, uint32_t now) {
    return TickLayer(e, e.defs.layers.layers[static_cast<size_t>(n)], now);
}

// Effect type 99: the module animates the window itself and returns when done.
void RunEffectModule(Engine& e, const std::string& text, int duration, const Rect& area) {
    const PluginText t = SplitPluginText(text);
    auto effect = Entry<TolvEffectFn>(e, t.name, "Effect");
    if (!effect) ThrowScriptFault("エラー", "エフェクトに指定したDLLが不正です");
    TolvDC window = DescribeForPlugins(e.screen.window),
           display = DescribeForPlugins(e.screen.display);
    TolvDC composition = DescribeForPlugins(e.screen.composition);
    const TolvRect r{area.left, area.top, area.right, area.bottom};
    CallPlugin(e, "Effect", [&] {
        effect(&window, &display, &composition, display.pixels, composition.pixels, &r,
               t.parameters.c_str(), duration);
    });
}

namespace {

// What a plug-in's malloc'd block holds, read no further than it reaches.
std::string_view BlockBytes(void* block) {
    // malloc_usable_size may exceed what the plug-in asked for: a 20-byte request commonly reports
    // 24 with glibc on 64-bit. The view can therefore end in meaningless bytes, and the pointer
    // must come from this process's malloc.
    if (!block) return {};
    return {static_cast<const char*>(block), malloc_usable_size(block)};
}

}  // namespace

bool GetPluginPicture(Engine& e, const std::string& plugin, std::string_view source, bool inMemory,
                      Surface& out) {
    auto getPicture = Entry<TolvGetPictureFn>(e, plugin, "GetPicture");
    if (!getPicture) return false;
    void* info = nullptr;
    void* pixels = nullptr;
    // A file is named by a zero-terminated path.
    const std::string path(source);
    const int result = CallPlugin(e, "GetPicture", [&] {
        return inMemory ? getPicture(source.data(), static_cast<long>(source.size()), 1, &info,
                                     &pixels, nullptr, 0)
                        : getPicture(path.c_str(), 0, 0, &info, &pixels, nullptr, 0);
    });
    // Both blocks are owned from here, before the result is looked at, so a failing GetPicture
    // that still allocated has them freed too. They live until the return expression is done,
    // which keeps the views into them valid.
    const std::unique_ptr<void, decltype(&std::free)> infoBlock(info, &std::free);
    const std::unique_ptr<void, decltype(&std::free)> pixelBlock(pixels, &std::free);
    return result == 0 && SurfaceFromPluginPicture(BlockBytes(info), BlockBytes(pixels), out);
}

bool ExpandWithPlugin(Engine& e, const std::string& plugin, const std::filesystem::path& source,
                      const std::filesystem::path& destination) {
    auto expand = Entry<TolvExpandFn>(e, plugin, "expand");
    if (!expand) return false;
    const std::string from = source.string(), to = destination.string();
    // What expand returns is dropped: true says that the entry point ran, not that a WAV file was
    // written.
    CallPlugin(e, "expand", [&] { return expand(from.c_str(), to.c_str()); });
    return true;
}

bool ExtractWithPlugin(Engine& e, const std::string& plugin, const std::filesystem::path& archive,
                       std::string_view sjisName, const std::filesystem::path& destination) {
    auto getInfo = Entry<TolvGetFileInfoFn>(e, plugin, "GetFileInfo");
    auto getFile = Entry<TolvGetFileFn>(e, plugin, "GetFile");
    if (!getInfo || !getFile) return false;
    std::string name(sjisName);
    // Replacing single bytes is sound in Shift_JIS: '/' is 0x2F and second bytes start at 0x40, so
    // no two-byte character is cut. "bg/a.bmp" becomes "bg\a.bmp".
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    const std::string archivePath = archive.string();
    TolvFileInfo info{};
    const int looked = CallPlugin(e, "GetFileInfo", [&] {
        return getInfo(archivePath.c_str(), 0, name.c_str(), 128, &info);
    });
    // `info` starts zeroed, so a plug-in that returns 0 without filling it in also counts as not
    // having found the file.
    if (looked != 0 || info.position == 0) return false;
    const std::string folder = destination.string();
    return CallPlugin(e, "GetFile", [&] {
               return getFile(archivePath.c_str(), static_cast<long>(info.position), folder.c_str(),
                              0, nullptr, 0);
           }) == 0;
}

void FinalizePlugins(Engine& e) {
    FinalizeLayers(e, e.defs.layers, e.plugins.layersFinalized);
}

}  // namespace tolv
