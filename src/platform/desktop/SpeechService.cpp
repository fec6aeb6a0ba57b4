#include "platform/desktop/SpeechService.h"

#include <dlfcn.h>

#include <string>

namespace tolv {
namespace {

// speech-dispatcher's connection mode and message priority, as its client
// library numbers them: one connection, no threads; text priority (a new
// text replaces the one being said).
constexpr int kModeSingle = 0;
constexpr int kPriorityText = 3;

using OpenFn = void* (*)(const char*, const char*, const char*, int);

}  // namespace

SpeechService::~SpeechService() {
    if (connection_ && close_) close_(connection_);
    if (library_) ::dlclose(library_);
}

bool SpeechService::Connect() {
    if (tried_) return connection_ != nullptr;
    tried_ = true;
    library_ = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library_) return false;
    auto open = reinterpret_cast<OpenFn>(::dlsym(library_, "spd_open"));
    say_ = reinterpret_cast<int (*)(void*, int, const char*)>(::dlsym(library_, "spd_say"));
    cancel_ = reinterpret_cast<int (*)(void*)>(::dlsym(library_, "spd_cancel"));
    close_ = reinterpret_cast<void (*)(void*)>(::dlsym(library_, "spd_close"));
    if (!open || !say_ || !cancel_ || !close_) return false;
    connection_ = open("tolvarine", "main", nullptr, kModeSingle);
    return connection_ != nullptr;
}

bool SpeechService::Say(std::string_view utf8) {
    if (!Connect()) return false;
    if (utf8.empty()) return true;
    cancel_(connection_);
    const std::string text(utf8);
    return say_(connection_, kPriorityText, text.c_str()) >= 0;
}

}  // namespace tolv
