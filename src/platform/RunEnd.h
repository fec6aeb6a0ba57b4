#pragma once
// Thrown to unwind the engine when a run is over; caught at the top of the run.

namespace tolv {

enum class ExitKind { End, Error, InputExhausted, TimeLimit };

struct RunEnd {
    ExitKind kind;
};

}  // namespace tolv
