/*
 * Runs a layer plug-in through its life: initialize, timer ticks, drawing and finalize. A function
 * the layer does not supply is skipped, and the others are called inside CallPlugin.
 */
#include "engine/plugin/Layers.h"

#include "core/Surface.h"
#include "engine/plugin/PluginCall.h"

namespace tolv {

PluginText SplitPluginText(std::string_view text) {
    // Only the first slash splits: a/b/c gives a and b/c. Without one the second part is empty.
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return {std::string(text), {}};
    return {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

void InitializeLayers(Engine& e, const LayerTable& table) {
    for (const Layer& layer : table.layers) {
        if (layer.initialize)
            CallPlugin(e, "Initialize", [&] { layer.initialize(layer.parameters.c_str()); });
    }
}

void FinalizeLayers(Engine& e, const LayerTable& table, bool& done) {
    if (done) return;
    // Set before the calls, so Finalize is not repeated if one of them throws.
    done = true;
    for (const Layer& layer : table.layers) {
        if (layer.finalize) CallPlugin(e, "Finalize", [&] { layer.finalize(); });
    }
}

bool TickLayer(Engine& e, Layer& layer, uint32_t now) {
    // An interval of 0 means the layer never ticks.
    if (layer.interval == 0) return false;
    // Wrap-safe: the clock counts milliseconds in 32 bits.
    if (static_cast<int32_t>(now - (layer.lastTick + static_cast<uint32_t>(layer.interval))) <= 0)
        return false;
    // Counted from now, not from the due time, so ticks missed during a delay are not made up.
    layer.lastTick = now;
    return layer.timer && CallPlugin(e, "Timer", [&] { return layer.timer(); }) != 0;
}

void DrawLayer(Engine& e, const Layer& layer, Surface& composition, const Rect& area) {
    if (!layer.draw || composition.Empty()) return;
    const TolvRect r{area.left, area.top, area.right, area.bottom};
    // The plug-in gets the start of the whole picture, with the area as coordinates in it.
    CallPlugin(e, "Draw", [&] { layer.draw(composition.pixels.data(), &r); });
}

}  // namespace tolv
