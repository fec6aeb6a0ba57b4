#pragma once
// What the *define block sets up that no other store holds, made again each
// time the block runs (at start-up and after definereset).
#include <string>
#include <unordered_set>

namespace tolv {

struct Definitions {
    std::unordered_set<std::string> userCommands;  // defsub names (lower case)
    bool debugLog = false;                         // debuglog (the log itself is not built)

    void Reset() { *this = Definitions{}; }
};

}  // namespace tolv
