#pragma once
// SIGINT and SIGTERM end a run through its normal path (the next turn of a
// wait, or within 65,536 statements of a run that never waits), so that the
// temporary folder and the instance lock are cleaned up. A second signal
// ends the process at once.
namespace tolv {

void InstallStopSignals();
// The signal that asked the run to stop, or 0.
int StopSignal();
// Throws RunEnd{ExitKind::Stopped} once a stop signal has arrived.
void ThrowIfStopSignalled();

}  // namespace tolv
