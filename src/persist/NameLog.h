#pragma once
// FileLog and LabelLog: names the game has reached, kept normalised ("/"
// becomes a backslash, "A"-"Z" are lowered, also inside two-byte characters).
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Ascii.h"

namespace tolv {

class NameLog {
  public:
    static std::string Normalise(std::string_view name) {
        std::string n(name);
        for (char& c : n) {
            if (c == '/') c = '\\';
            c = AsciiLower(c);
        }
        return n;
    }
    bool Holds(std::string_view name) const { return set_.count(Normalise(name)) != 0; }
    void Add(std::string_view name) {
        std::string n = Normalise(name);
        if (set_.insert(n).second) entries_.push_back(std::move(n));
    }
    const std::vector<std::string>& Entries() const { return entries_; }
    void Clear() {
        set_.clear();
        entries_.clear();
    }

  private:
    std::unordered_set<std::string> set_;
    std::vector<std::string> entries_;
};

}  // namespace tolv
