#pragma once
#include "host/Engine.h"

namespace tolv {

// Records the save point at the top of a page. The full state capture joins
// this when save files are built; for now it keeps the page's position.
inline void RecordSavePoint(Engine& e) {
    e.savePoint.position = e.script.pos;
}

}  // namespace tolv
