#pragma once
// The engine's only door to the outside world, split by what it serves: the
// window, the player's input, dialogs, sound, the host's services and the
// debugger's view. A backend serves them all (`Platform`): the headless one
// on a virtual clock with scripted input, the desktop one in a real window.
// The engine reaches them through `Ports`, so a decorator (the recorder)
// stands in for the ports it wraps and no other, and a new backend can take
// some ports from another while it replaces the rest one at a time.
#include "platform/AudioPort.h"
#include "platform/DebuggerPort.h"
#include "platform/DialogPort.h"
#include "platform/HostPort.h"
#include "platform/InputPort.h"
#include "platform/WindowPort.h"

namespace tolv {

// A backend that serves every port.
class Platform : public WindowPort,
                 public InputPort,
                 public DialogPort,
                 public AudioPort,
                 public HostPort,
                 public DebuggerPort {};

// The ports the engine uses, each served by some backend.
struct Ports {
    // Every port from one backend.
    Ports(Platform& p)  // NOLINT(google-explicit-constructor): a backend is its ports
        : window(p), input(p), dialogs(p), audio(p), host(p), debugger(p) {}
    Ports(WindowPort& w, InputPort& i, DialogPort& d, AudioPort& a, HostPort& h, DebuggerPort& g)
        : window(w), input(i), dialogs(d), audio(a), host(h), debugger(g) {}
    WindowPort& window;
    InputPort& input;
    DialogPort& dialogs;
    AudioPort& audio;
    HostPort& host;
    DebuggerPort& debugger;
};

}  // namespace tolv
