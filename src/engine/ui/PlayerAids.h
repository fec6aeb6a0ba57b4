#pragma once
// The player's aids, beyond what a game can see: going back a page, the
// quick save and load, the page's text for reading tools (the clipboard and
// the text hook) and a voice that reads the text and the choices aloud.
// They are reached through a menu of their own after the game's menu bar and
// its keys; no script command reads or changes them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/BoundedLog.h"
#include "platform/MenuItem.h"

namespace tolv {

class Engine;

enum PlayerAidCommand {
    kAidBack = 40201,
    kAidQuickSave = 40202,
    kAidQuickLoad = 40203,
    kAidCopyPage = 40204,
    kAidTextHook = 40205,
    kAidVoice = 40206,
};

struct PlayerAids {
    std::vector<MenuItem> menu;  // the aids' popup, with each item's key
    int menuVersion = 0;
    std::filesystem::path textHookPath;  // --text-hook, or the default file
    bool textHookOn = false;
    bool voiceOn = false;
    size_t spokenUpTo = 0;                 // bytes of the current backlog page read aloud
    std::string copied;                    // what the last copy put on the clipboard (UTF-8)
    BoundedLog<std::string> spoken{1000};  // what the voice said, in order (UTF-8)
};

// The aids' menu, made once the game's bar is.
void MakePlayerAidsMenu(Engine& e);
// Runs one of the aids' commands; false for an identifier that is not one.
bool RunPlayerAid(Engine& e, int id);

// A page of the backlog as reading tools take it: UTF-8, ruby as
// "base(reading)".
std::string PageTextForReaders(const std::string& sjisPage);
// Commits the backlog's current page and hands it to the text hook.
void CommitBacklogPage(Engine& e);
// Reads aloud what the current page shows and was not read yet (at a wait
// for the player), when the voice is on.
void SpeakNewText(Engine& e);
// Reads aloud a choice or menu item that became the selected one.
void SpeakSelected(Engine& e, const std::string& sjisText);

}  // namespace tolv
