#pragma once
// The right-click action and the system menu: what a right click does, the
// menu of the script's captions over the darkened screen, the slot list for
// saving and loading, and the in-window yes/no question.
#include <cstdint>
#include <string>
#include <vector>

namespace tolv {

class Engine;

// What the right-click action is asked to do: a right click (or Escape) in
// a wait, or the action of a menu item or of systemcall, by its code.
enum class MenuAction {
    RightClick = -1,
    Lookback = 0,
    WindowErase = 1,
    Load = 2,
    Save = 3,
    Reset = 4,
    Skip = 5,
    SaveDialog = 6,
    LoadDialog = 7,
    Lookback2 = 8,
    ResetDialog = 9,
    End = 10
};

struct SystemMenuItem {
    std::string caption;  // Shift-JIS
    MenuAction action = MenuAction::Lookback;
};

// How the menu screens look and sound.
struct MenuStyle {
    int fontWidth = 26, fontHeight = 26;
    int pitchX = 26, pitchY = 28;
    bool bold = false, shadow = false;
    int tint = 0x999999;
    int highlight = 0xFFFFFF, normal = 0xAAAAAA, unavailable = 0x555599;
    // menuselectvoice: open, cancel, change, decide, unavailable, yes, no.
    std::string openVoice, cancelVoice, changeVoice, decideVoice, unavailableVoice, yesVoice,
        noVoice;
};

enum RightClickModes {
    kRightNothing = -2,
    kRightLookback = -1,
    kRightErase = 0,
    kRightMenu = 1,
    kRightGosub = 2
};

// What one play says of the right click.
struct RightClickState {
    bool enabled = true;        // RightClickEnabled (rmode)
    bool rgosubNotice = false;  // a right click called the rgosub routine
};

struct SystemMenuState {
    static constexpr size_t kMaxItems = 50;
    int rightClickMode = kRightErase;   // RightClickMode
    std::vector<SystemMenuItem> items;  // SystemMenuItems (rmenu)
    MenuStyle style;
    bool active = false;  // MenuActive
    std::string rgosubLabel;
    bool fromSystemCall = false;
    bool backgroundDrawn = false;  // the darkened screen of this menu screen is up
};

// RightClickAction: a right click in a wait, or an action from systemcall.
void RightClickAction(Engine& e, MenuAction request);
// What a wait that ran the right-click action must do: end at once (the
// rgosub routine runs next, the title was asked for, or a game was loaded).
bool RightClickEndsWait(const Engine& e);

// Line i (slot i + 1) of the slot list: the slot word, the number and the
// slot file's date, or dashes for an empty slot (`exists` says which).
std::string SlotLine(const Engine& e, int i, bool& exists);
// The part of a slot line that names the slot in the question.
std::string SlotCaption(const Engine& e, const std::string& line);

}  // namespace tolv
