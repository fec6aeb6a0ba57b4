#pragma once
// The label table: every "*name" at the start of a line, in script order, with
// the position where execution goes on after a jump to it.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolv {

struct LabelEntry {
    std::string name;  // lower case, without "*"
    int32_t position;
};

struct LabelTable {
    static constexpr size_t kCapacity = 10000;
    std::vector<LabelEntry> entries;
    // Index by name. Names are unique (a duplicate is an error at load), so a
    // lookup gives what a search in script order would.
    std::unordered_map<std::string, int32_t> byName;

    void Clear() {
        entries.clear();
        byName.clear();
    }
    // Position of a label given in lower case, or -1.
    int32_t Find(const std::string& lowerName) const {
        auto it = byName.find(lowerName);
        return it == byName.end() ? -1 : it->second;
    }
};

class Engine;

// Fills the table from the script; leaves ScriptPos at the end of the script.
void BuildLabelTable(Engine& e);
// Jumps to a label given in any case; reports a missing label.
void GotoLabel(Engine& e, std::string_view name);

}  // namespace tolv
