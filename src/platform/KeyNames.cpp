/*
 * Checks a name exactly, case included, against a fixed list, the left button's name, single
 * capitals and digits, and the function keys F1 to F12.
 */
#include "platform/KeyNames.h"

#include <array>

namespace tolv {

bool IsKeyName(std::string_view name) {
    static constexpr std::array<std::string_view, 19> kNamed = {
        "Return", "Enter",  "Space", "Escape", "Tab",      "Backspace", "Up",
        "Down",   "Left",   "Right", "PageUp", "PageDown", "Home",      "End",
        "Insert", "Delete", "Ctrl",  "Alt",    "Shift"};
    for (std::string_view n : kNamed) {
        if (n == name) return true;
    }
    if (name == kLeftButton) return true;
    if (name.size() == 1) {
        const char c = name[0];
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    // F1 ... F12
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        // The check on name[1] refuses a leading zero: "F01" would count as 1 without it. "F10"
        // gives 10 and passes; "F13" is too high.
        return n >= 1 && n <= 12 && name[1] != '0';
    }
    return false;
}

}  // namespace tolv
