#pragma once
// What the engine keeps of plug-ins for the whole run.
#include <filesystem>

#include "core/Surface.h"
#include "plugin/PluginCache.h"
#include "tolvarine/plugin.h"

namespace tolv {

// A picture as plug-ins see it.
inline TolvDC DescribeForPlugins(Surface& s) {
    return TolvDC{s.pixels.data(), s.width, s.height, s.stride, s.bitsPerPixel};
}

struct PluginState {
    explicit PluginState(const std::filesystem::path& gameFolder) : cache(gameFolder) {}
    PluginCache cache;
    // What TolvGetDestDC, TolvGetSrcDC and TolvGetWindowDC hand out, filled
    // again at each of those calls (the buffers move when the screen is made
    // again).
    TolvDC display{};
    TolvDC composition{};
    TolvDC window{};
    // An exec_dll plug-in is running and may draw on the window itself: the
    // engine's own repaints leave the window alone meanwhile.
    bool externalDrawing = false;
    bool layersFinalized = false;  // Finalize runs once a run
};

}  // namespace tolv
