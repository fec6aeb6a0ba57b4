#pragma once
// The cache of plug-ins: shared objects in the game folder that games name
// as the DLLs they were written for. Each name is loaded once, by the exact
// name the script gave; a load that failed is kept as a slot with no module,
// so later requests for it give nothing at once. The modules are closed
// when the cache goes, at the end of the run.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolv {

// The file a DLL name stands for: its last extension becomes ".so"
// ("foo.dll" -> "foo.so", "x.spi" -> "x.so"), a name without one gains it.
std::string PluginFileName(std::string_view name);

class PluginCache {
  public:
    static constexpr size_t kSlots = 256;

    struct Slot {
        std::string name;                                // as the script gave it (Shift-JIS)
        std::filesystem::path file;                      // what was found; empty when nothing was
        void* module = nullptr;                          // none when the load failed
        std::string error;                               // why it failed
        std::unordered_map<std::string, void*> entries;  // looked up so far, none included
    };

    explicit PluginCache(std::filesystem::path gameFolder) : folder_(std::move(gameFolder)) {}
    ~PluginCache();
    PluginCache(const PluginCache&) = delete;
    PluginCache& operator=(const PluginCache&) = delete;

    // GetPluginProc: the entry point `function` of the plug-in `name`,
    // loaded at its first request; none when it cannot be loaded, when it
    // has no such entry point of its own, or when all the slots hold other
    // names.
    void* GetProc(const std::string& name, const char* function);

    const std::vector<Slot>& Slots() const { return slots_; }

  private:
    Slot Load(const std::string& name) const;
    static void* OwnEntry(const Slot& slot, const char* function);
    std::filesystem::path folder_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, size_t> byName_;
};

}  // namespace tolv
