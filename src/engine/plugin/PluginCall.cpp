#include "engine/plugin/PluginCall.h"

#include <utility>

#include "engine/script/ScriptError.h"

namespace tolv {
namespace {

// The engine's one global. A plug-in's C calls back (TolvGetDestDC and the
// rest) carry no context, so they find the engine through this; it is set
// only for the length of a call into a plug-in, on the main thread, and
// restored when the call returns, so an export called at any other time
// (or from another thread) sees null and does nothing.
struct PluginCallState {
    Engine* engine = nullptr;
    std::exception_ptr ending;
};
PluginCallState current;

}  // namespace

Engine* PluginEngine() {
    return current.engine;
}

bool PluginCallEnding() {
    return current.ending != nullptr;
}

void KeepUntilPluginReturns(std::exception_ptr ending) {
    if (!current.ending) current.ending = std::move(ending);
}

PluginCallScope::PluginCallScope(Engine& e)
    : outerEngine_(current.engine), outerEnding_(std::move(current.ending)) {
    current.engine = &e;
    current.ending = nullptr;
}

PluginCallScope::~PluginCallScope() {
    current.engine = outerEngine_;
    current.ending = std::move(outerEnding_);
}

void PluginThrew(Engine& e, const char* function) {
    ThrowScriptFault("エラー", Format("プラグインの関数%sが例外を投げました。", function));
}

void PluginCallScope::ThrowKept() {
    if (!current.ending) return;
    std::exception_ptr ending = std::move(current.ending);
    current.ending = nullptr;
    std::rethrow_exception(ending);
}

}  // namespace tolv
