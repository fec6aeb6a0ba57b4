#pragma once
// The game's window: its picture, the menu bar, full screen, the pointer's
// place and picture, and the text field on the picture.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/MenuItem.h"

namespace tolv {

struct Surface;

// The text field of textfield: an edit box on the game picture.
struct TextFieldRequest {
    int left = 0, top = 0, right = 0, bottom = 0;  // inclusive, inside the picture
    int fontWidth = 0, fontHeight = 0;
    std::string text;  // Shift-JIS
};

class WindowPort {
  public:
    virtual ~WindowPort() = default;

    // Bits per pixel of the screen the game will show on.
    virtual int ScreenDepth() = 0;

    // The main window: created hidden with a client area of width x height,
    // centred on the desktop; resized (and centred again) when the script asks.
    virtual void CreateMainWindow(int width, int height) = 0;
    virtual void ResizeMainWindow(int width, int height) = 0;
    virtual void ShowMainWindow() = 0;
    virtual void SetWindowTitle(std::string_view utf8) = 0;
    // Shows a finished frame in the window (a copy of the display buffer).
    virtual void Present(const Surface& frame) = 0;
    // Shows one rectangle of the frame (inclusive edges, inside the frame);
    // the rest of the window stays as it was.
    virtual void PresentRect(const Surface& frame, int left, int top, int right, int bottom) = 0;

    // The menu bar the window shows; no entries for none. Called again
    // after every change (the version tells).
    virtual void SetMenuBar(const MenuDescription& menu) = 0;
    // Full screen: the picture scaled to fit with its proportions kept and
    // black borders. False when the switch failed.
    virtual bool SetFullScreen(bool on) = 0;
    virtual void Minimize() = 0;

    // The pointer's picture from a Windows cursor file; none = the arrow.
    // False when the file cannot be read as a cursor.
    virtual bool SetPointerFile(const std::filesystem::path* /*file*/) { return true; }
    // Moves the pointer to a position in the window's picture, where allowed;
    // the window then sees a pointer move there.
    virtual void MovePointer(int /*x*/, int /*y*/) {}

    // The text field: open with the focus, what the player types goes into
    // it; Tab, Return and Escape do not, they reach the engine as key
    // presses. A click on the game outside it reaches the engine as usual.
    virtual void OpenTextField(const TextFieldRequest& request) = 0;
    virtual std::string TextFieldText() = 0;  // Shift-JIS, at most 255 bytes
    virtual void SetTextFieldText(std::string_view sjis) = 0;
    virtual void FocusTextField() = 0;
    virtual void CloseTextField() = 0;
};

}  // namespace tolv
