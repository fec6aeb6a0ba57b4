#pragma once
// A temporary game folder holding one plug-in under the name a game loads it
// by, removed with it.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tolv::bench {

struct PluginFolder {
    std::filesystem::path path;
    PluginFolder(const char* plugin, const char* asName) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvplug-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
        std::error_code ec;
        std::filesystem::copy_file(plugin, path / asName, ec);
    }
    ~PluginFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    PluginFolder(const PluginFolder&) = delete;
    PluginFolder& operator=(const PluginFolder&) = delete;
};

}  // namespace tolv::bench
