#include "engine/StopSignals.h"

#include <csignal>

#include "platform/RunEnd.h"

namespace tolv {
namespace {

// Written only by the signal handler: the one flag a handler may set safely.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    stopSignal = signal;
    std::signal(signal, SIG_DFL);
}

}  // namespace

void InstallStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

int StopSignal() {
    return stopSignal;
}

void ThrowIfStopSignalled() {
    if (stopSignal != 0) throw RunEnd{ExitKind::Stopped};
}

}  // namespace tolv
