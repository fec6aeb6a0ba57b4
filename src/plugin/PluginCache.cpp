#include "plugin/PluginCache.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

#include "files/GameFiles.h"
#include "plugin/SharedObjectCheck.h"

namespace tolv {

std::string PluginFileName(std::string_view name) {
    const size_t dot = name.find_last_of('.');
    const size_t separator = name.find_last_of("/\\");
    // A dot counts only after the last separator: "a.b/foo" has no extension and becomes
    // "a.b/foo.so".
    const bool hasExtension =
        dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator);
    return std::string(hasExtension ? name.substr(0, dot) : name) + ".so";
}

PluginCache::~PluginCache() {
    for (Slot& slot : slots_)
        if (slot.module) ::dlclose(slot.module);
}

PluginCache::Slot PluginCache::Load(const std::string& name) const {
    Slot slot;
    slot.name = name;
    const std::string fileName = PluginFileName(name);
    if (!StaysInGameFolder(name)) {
        slot.error = "the name leaves the game folder";
    } else if (auto found = FindGameFile(folder_, fileName)) {
        slot.file = *found;
#if defined(__EMSCRIPTEN__)
        // A web page runs no native code: the plug-in is as good as missing.
        slot.error = "a web page cannot run native plug-ins";
#else
        slot.error = WhyNotAPlugin(*found);
#endif
        if (slot.error.empty()) {
            // Every symbol is bound now: a missing one fails here, not later
            // as a crash inside a call.
            slot.module = ::dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!slot.module) {
                const char* why = ::dlerror();
                slot.error = why ? why : "it cannot be loaded";
            }
        }
    } else {
        slot.error = "no file " + fileName + " in the game folder";
    }
    if (!slot.module) {
        std::fprintf(stderr, "tolvarine: plug-in %s (%s) not loaded: %s\n", slot.name.c_str(),
                     slot.file.empty() ? fileName.c_str() : slot.file.c_str(), slot.error.c_str());
    }
    return slot;
}

void* PluginCache::GetProc(const std::string& name, const char* function) {
    auto known = byName_.find(name);
    if (known == byName_.end()) {
        // Failed loads hold a slot too, so they count towards the limit.
        if (slots_.size() >= kSlots) return nullptr;
        // The size before the push is the index that the new slot gets on the next line.
        known = byName_.emplace(name, slots_.size()).first;
        slots_.push_back(Load(name));
    }
    Slot& slot = slots_[known->second];
    if (!slot.module) return nullptr;
    auto entry = slot.entries.find(function);
    // A null result is stored as well, so a missing function is searched for only once.
    if (entry == slot.entries.end())
        entry = slot.entries.emplace(function, OwnEntry(slot, function)).first;
    return entry->second;
}

void* PluginCache::OwnEntry(const Slot& slot, const char* function) {
#if defined(__EMSCRIPTEN__)
    return nullptr;  // no plug-in is ever loaded there
#else
    void* entry = ::dlsym(slot.module, function);
    if (!entry) return nullptr;
    // dlsym also searches the libraries the plug-in links (libm's cos for
    // "cos"): an entry point counts only when it lies in the plug-in itself.
    Dl_info where{};
    link_map* map = nullptr;
    if (::dladdr(entry, &where) == 0 || ::dlinfo(slot.module, RTLD_DI_LINKMAP, &map) != 0 || !map ||
        !where.dli_fname || !map->l_name || std::strcmp(where.dli_fname, map->l_name) != 0)
        return nullptr;
    return entry;
#endif
}

}  // namespace tolv
