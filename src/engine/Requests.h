#pragma once
// The request flags that the window and the commands set and that the
// execution loop tests before every statement.

namespace tolv {

struct Requests {
    bool reset = false;       // ResetRequest: definereset, run InitSequence again
    bool title = false;       // TitleRequest: back to *start from the system menu
    bool menuReset = false;   // MenuResetRequest: the menu bar's reset was confirmed
    bool quit = false;        // QuitRequest: the player confirmed closing, or `end`
    bool loadNotice = false;  // LoadNotice: a game was loaded; the waits give way to it

    void Clear() { *this = Requests{}; }
};

}  // namespace tolv
