#pragma once
// The calls into layer plug-ins, each through CallPlugin.
#include <cstdint>

#include "core/Rect.h"
#include "plugin/LayerTable.h"

namespace tolv {

class Engine;
struct Surface;

// Initialize of every layer that has one, layer 0 first.
void InitializeLayers(Engine& e, const LayerTable& table);
// Finalize of every layer that has one, layer 0 first; once a run (`done`
// says it happened).
void FinalizeLayers(Engine& e, const LayerTable& table, bool& done);
// A due Timer: true when the layer asks for the whole screen again.
bool TickLayer(Engine& e, Layer& layer, uint32_t now);
// Draw into the picture being composed, over `area`.
void DrawLayer(Engine& e, const Layer& layer, Surface& composition, const Rect& area);

}  // namespace tolv
