// The timed waits: wait and delay.
#include <algorithm>

#include "host/Engine.h"
#include "text/Waits.h"

namespace tolv {
namespace {

// A negative time waits no time.
uint32_t ReadMilliseconds(Engine& e) {
    return static_cast<uint32_t>(std::max(0, e.lexer.ReadExpr()));
}

// wait ms: a click does not shorten it; pressing and releasing Enter does.
void cmdWait(Engine& e) {
    TimedWait(e, ReadMilliseconds(e), false);
}

// delay ms: a click, the skip key or skip mode ends it.
void cmdDelay(Engine& e) {
    TimedWait(e, ReadMilliseconds(e), true);
}

}  // namespace

void RegisterWaitCommands(CommandTable& t) {
    t.Add("wait", cmdWait);
    t.Add("delay", cmdDelay);
}

}  // namespace tolv
