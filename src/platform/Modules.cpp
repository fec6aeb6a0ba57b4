#include "platform/Modules.h"

#if defined(__EMSCRIPTEN__)
#include <cstring>
#include <string>

// WebAssembly opens no shared objects: the modules the web build has are
// linked into the program, and their entry points are found here (weak, so
// a module left out of the build is simply missing).
extern "C" __attribute__((weak)) void TolvarineVideoBackend();
extern "C" __attribute__((weak)) void TolvarineMidiBackend();

namespace tolv {

void* ModuleEntry(std::string_view fileName, const char* symbol, std::string& why) {
    why.clear();
    void (*entry)() = nullptr;
    if (std::strcmp(symbol, "TolvarineVideoBackend") == 0) entry = &TolvarineVideoBackend;
    if (std::strcmp(symbol, "TolvarineMidiBackend") == 0) entry = &TolvarineMidiBackend;
    if (!entry) why = std::string(fileName) + " is not in the web build";
    return reinterpret_cast<void*>(entry);
}

}  // namespace tolv

#else

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tolv {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ModuleFolders() {
    std::vector<fs::path> folders;
    if (const char* chosen = std::getenv("TOLVARINE_MODULE_DIR"); chosen && *chosen)
        folders.emplace_back(chosen);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An executable at /opt/t/bin/tolvarine gives /opt/t/bin and then /opt/t/lib/tolvarine. When
    // the link cannot be read, only the chosen folder is left.
    if (!ec) {
        folders.push_back(exe.parent_path());
        folders.push_back(exe.parent_path().parent_path() / "lib" / "tolvarine");
    }
    return folders;
}

}  // namespace

void* ModuleEntry(std::string_view fileName, const char* symbol, std::string& why) {
    why.clear();
    for (const fs::path& folder : ModuleFolders()) {
        const fs::path file = folder / fileName;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        // Every symbol bound now: a missing one fails here, not later as a crash.
        void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            // Taken once into a variable, because dlerror clears its message when it is read.
            const char* error = ::dlerror();
            why = file.string() + ": " + (error ? error : "cannot be opened");
            return nullptr;
        }
        void* entry = ::dlsym(module, symbol);
        if (!entry) why = file.string() + ": no entry point " + symbol;
        return entry;
    }
    why = std::string(fileName) + " not found beside the program";
    return nullptr;
}

}  // namespace tolv

#endif
