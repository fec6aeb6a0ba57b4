#pragma once
// One entry of a menu bar as the window shows it: a command, or a popup of
// more entries.
#include <string>
#include <vector>

namespace tolv {

struct MenuItem {
    std::string caption;  // Shift-JIS
    int id = 0;           // command identifier; 0 for a popup
    bool checked = false;
    std::vector<MenuItem> popup;  // the entries of a popup
    bool isPopup = false;
};

// What the window shows: the bar's entries, and a version that grows with
// every change, so that the window knows when to build its menus again.
struct MenuDescription {
    const std::vector<MenuItem>* entries = nullptr;
    int version = 0;
    // The player's aids: shown after the game's entries, and their keys
    // (after a tab in each caption) work even while the bar is hidden.
    const std::vector<MenuItem>* aids = nullptr;
    int aidsVersion = 0;
};

}  // namespace tolv
