#pragma once
// The menu bar's commands and the dialogs they open: full screen and back,
// text and auto-mode speeds, fonts, volumes, the CD drive, reset and exit.
namespace tolv {

class Engine;

void RunMenuCommand(Engine& e, int id);

// The debugging entries, on the bar of a game folder that holds the marker
// file "31415926": the debugging window, step mode and the debug log, each
// switched on and off (ticked while on).
enum DebugMenuCommand { kMenuDebugWindow = 40101, kMenuDebugStep = 40102, kMenuDebugLog = 40103 };
void AddDebugMenu(Engine& e);
// The menu's finalisation at `game`.
void FinaliseMenuAtGame(Engine& e);
// Puts the menu bar on the window as the window state says.
void ShowMenuBar(Engine& e);

}  // namespace tolv
