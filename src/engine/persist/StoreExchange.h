#pragma once
// The play stores and the save record: one walk per store that copies its
// values into the record (the save point) or back out of it (a load), so
// that what is saved and what a load gives back cannot drift apart. What a
// load must do beyond the values (pictures loaded again, sounds started
// again) reads the record afterwards: RestoreResources in SaveFiles.cpp.
#include "persist/PlayState.h"

namespace tolv {

class Engine;

enum class Toward { Record, Stores };

// Copies the play state into the record, or the record into the stores.
void ExchangePlayState(Engine& e, PlayState& p, Toward toward);

}  // namespace tolv
