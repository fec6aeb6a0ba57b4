#pragma once
// The menu bar's commands and the dialogs they open: full screen and back,
// text and auto-mode speeds, fonts, volumes, the CD drive, reset and exit.
namespace tolv {

class Engine;

void RunMenuCommand(Engine& e, int id);
// The menu's finalisation at `game`.
void FinaliseMenuAtGame(Engine& e);
// Puts the menu bar on the window as the window state says.
void ShowMenuBar(Engine& e);

}  // namespace tolv
