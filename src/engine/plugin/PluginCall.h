#pragma once
// Calls into a plug-in's code, and the way its calls back find the engine.
//
// A plug-in's C frames must never be crossed by a C++ exception: when the
// engine, called back by a plug-in, ends the run or interrupts a wait (the
// window closed inside TolvDoEvents), the engine function keeps the
// exception, tells the plug-in to return, and the exception is thrown again
// once the plug-in has returned.
#include <exception>
#include <type_traits>

namespace tolv {

class Engine;

// The engine that is calling a plug-in now; null outside such a call.
Engine* PluginEngine();

// An exception the engine is holding until the plug-in returns: the
// functions the plug-in calls then return at once.
bool PluginCallEnding();
void KeepUntilPluginReturns(std::exception_ptr ending);

// Marks the length of one call into a plug-in (calls nest when a plug-in's
// call back runs another plug-in).
class PluginCallScope {
  public:
    explicit PluginCallScope(Engine& e);
    ~PluginCallScope();
    PluginCallScope(const PluginCallScope&) = delete;
    PluginCallScope& operator=(const PluginCallScope&) = delete;
    // Throws what was kept during the call, if anything.
    void ThrowKept();

  private:
    Engine* outerEngine_;
    std::exception_ptr outerEnding_;
};

// A C++ exception thrown out of a plug-in's function `function`: the
// script error "プラグインの関数%sが例外を投げました。" (never returns).
[[noreturn]] void PluginThrew(Engine& e, const char* function);

// Runs `call` (which calls the plug-in's entry point `function`) with the
// engine set for its calls back; returns what it returns. Whatever the
// plug-in throws ends the run as a script error; what the engine kept
// during the call comes first.
template <class Call>
auto CallPlugin(Engine& e, const char* function, Call&& call) {
    PluginCallScope scope(e);
    auto guarded = [&]() -> decltype(call()) {
        try {
            return call();
        } catch (...) {
            scope.ThrowKept();
            PluginThrew(e, function);
        }
    };
    if constexpr (std::is_void_v<decltype(call())>) {
        guarded();
        scope.ThrowKept();
    } else {
        auto result = guarded();
        scope.ThrowKept();
        return result;
    }
}

}  // namespace tolv
