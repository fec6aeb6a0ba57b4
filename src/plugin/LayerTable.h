#pragma once
// Layer plug-ins: what setlayer stores for each of the 32 layers. A layer is
// shown through a sprite named "*n": the sprite's place in the drawing
// order is where the layer draws, its visibility whether the layer ticks.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/Scene.h"
#include "tolvarine/plugin.h"

namespace tolv {

struct Layer {
    int interval = 0;       // ms between Timer calls; 0 = never
    uint32_t lastTick = 0;  // clock time of the last Timer call
    TolvInitializeFn initialize = nullptr;
    TolvFinalizeFn finalize = nullptr;
    TolvTimerFn timer = nullptr;
    TolvDrawFn draw = nullptr;
    TolvMessageFn message = nullptr;
    std::string parameters;  // the setlayer text after its first "/"
};

struct LayerTable {
    static constexpr int kLayers = kLayerCount;
    std::array<Layer, kLayers> layers;
};

// A plug-in text as exec_dll and setlayer take it: the DLL name up to the
// first "/", the parameters after it (empty when there is none).
struct PluginText {
    std::string name;
    std::string parameters;
};
PluginText SplitPluginText(std::string_view text);

}  // namespace tolv
