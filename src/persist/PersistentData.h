#pragma once
// Writing what outlives a play: the global variables, the read marks, the
// logs and the settings.

namespace tolv {

class Engine;

// WritePersistentData: called by a wait that has lasted over a second and
// at a button wait's time-out. The global data's files join here.
inline void WritePersistentData(Engine&) {}

}  // namespace tolv
