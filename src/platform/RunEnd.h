#pragma once
// Thrown to unwind the engine when a run is over; caught at the top of the run.

namespace tolv {

// BadEvents: a headless run's events list gave an action that does not fit
// what the game asked (an answer a box cannot take). Stopped: SIGINT or SIGTERM.
// Break: a headless run stopped by the debugger with no input left.
// BadBreak: a breakpoint names no label or line of the script.
// RecordLost: the file a play is recorded into cannot be written.
enum class ExitKind {
    End,
    Error,
    InputExhausted,
    TimeLimit,
    BadEvents,
    Stopped,
    Break,
    BadBreak,
    RecordLost
};

struct RunEnd {
    ExitKind kind;
};

}  // namespace tolv
