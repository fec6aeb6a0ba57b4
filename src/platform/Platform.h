#pragma once
// The engine's only door to the outside world: window, frames, input, clock,
// message boxes. The headless backend runs on a virtual clock with scripted
// input; the desktop backend is a real window.
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/MenuItem.h"

namespace tolv {

struct Surface;

// What the player did, as the backends report it. Coordinates are client pixels.
struct InputEvent {
    enum class Kind {
        Move,
        LeftDown,
        LeftUp,
        RightDown,
        RightUp,
        Key,
        KeyUp,
        Char,
        Wheel,
        Close,
        Command
    };
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    int value = 0;    // Wheel: notches (positive away from the player); Char: the character code
    std::string key;  // Key: the key's name ("Return", "Escape", "F10", ...)
};

// What a wait lets the player's actions reach. A wait of `Nothing` (an
// effect, a shake) runs on without the player: a scripted action waits for
// the next wait that takes input. `Input`: a timed wait a click may cut short.
// `Player`: a wait only the player can end.
enum class WaitAccepts { Nothing, Input, Player };

// What the debugger's window shows (UTF-8). While running: the place of the
// last command and the last lines; at a stop also why it stopped, the call
// stack (innermost first), the watches and the script around the stop.
struct DebuggerView {
    bool stopped = false;
    std::string place;   // "0.txt:12"
    std::string reason;  // "break *label", "step", ...
    std::vector<std::string> lines;
    std::vector<std::string> callStack;
    std::vector<std::pair<std::string, std::string>> watches;
    std::vector<std::string> source;
    int sourceCurrent = -1;
    std::vector<std::string> breakpoints;  // as given: "*label", "0.txt:12"
};
// The debugger window's buttons, sent as menu commands.
inline constexpr int kDebuggerContinue = 40110;
inline constexpr int kDebuggerStep = 40111;
inline constexpr int kDebuggerStepOver = 40112;
inline constexpr int kDebuggerClose = 40113;

enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxIcon { None, Stop, Question, Information };
enum class BoxAnswer { Ok, Cancel, Yes, No };

// What an input dialog's check says of a text: accepted (no message), or
// refused with a box (UTF-8 caption and message, the stop icon).
struct InputRefusal {
    std::string caption;
    std::string message;
    bool Refused() const { return !message.empty(); }
};

// The text input dialog of inputstr, input and inputnum.
struct InputDialogRequest {
    std::string caption;      // UTF-8: "文字列入力" or "数値入力"
    std::string prompt;       // Shift-JIS
    std::string defaultText;  // Shift-JIS; Cancel gives it back, and is ignored without one
    // Dialog width and height, edit width and height, in points, when given.
    std::optional<std::array<int, 4>> layout;
    // The check a text (Shift-JIS) must pass before the dialog closes.
    std::function<InputRefusal(std::string_view)> check;
};

// The text field of textfield: an edit box on the game picture.
struct TextFieldRequest {
    int left = 0, top = 0, right = 0, bottom = 0;  // inclusive, inside the picture
    int fontWidth = 0, fontHeight = 0;
    std::string text;  // Shift-JIS
};

class Platform {
  public:
    virtual ~Platform() = default;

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
    // Whether a key ("Ctrl", "Alt", "Up", ...) or the left mouse button
    // (kLeftButton) is held now and the window has the focus.
    virtual bool KeyHeld(std::string_view name) = 0;

    // The settings dialogs (UTF-8 texts). ChooseFromList gives the index
    // chosen, or nullopt on cancel. The slider dialogs call `apply` whenever
    // the player moves a slider and once more when the dialog closes.
    virtual std::optional<int> ChooseFromList(std::string_view title,
                                              const std::vector<std::string>& items,
                                              int selected) = 0;
    virtual void VolumeDialog(std::array<int, 3> positions, bool musicBar,
                              const std::function<void(const std::array<int, 3>&)>& apply) = 0;
    virtual void SliderDialog(std::string_view title, std::string_view label, int minimum,
                              int maximum, int value, const std::function<void(int)>& apply) = 0;
    // The input dialog: modal, open until a text passes the check (each
    // refusal shows its box over the dialog) or Cancel gives the default
    // text. Returns the text (Shift-JIS, at most 255 bytes).
    virtual std::string InputDialog(const InputDialogRequest& request) = 0;

    // The text field: open with the focus, what the player types goes into
    // it; Tab, Return and Escape do not, they reach the engine as key
    // presses. A click on the game outside it reaches the engine as usual.
    virtual void OpenTextField(const TextFieldRequest& request) = 0;
    virtual std::string TextFieldText() = 0;  // Shift-JIS, at most 255 bytes
    virtual void SetTextFieldText(std::string_view sjis) = 0;
    virtual void FocusTextField() = 0;
    virtual void CloseTextField() = 0;

    // Sound output: 44,100 Hz stereo float frames, pulled from `pull` as they
    // are played. False when no output opens (nothing is pulled then).
    using AudioPull = std::function<void(float* frames, int count)>;
    virtual bool OpenAudio(AudioPull pull) = 0;
    virtual void CloseAudio() = 0;
    // Runs `pass` beside the game, and again after each pause it returns
    // (ms), until StopSoundThread: a thread on the desktop, at its times on
    // the virtual clock headless. It is given the platform clock's time.
    virtual void StartSoundThread(std::function<uint32_t(uint32_t now)> pass) = 0;
    virtual void StopSoundThread() = 0;

    // Milliseconds of the platform clock, and a sleep on it.
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;

    // Dispatches at most one pending window message and returns the input it
    // carried. `accepts` says what the caller's wait takes; a headless run
    // whose input is used up ends at a wait of `Player`.
    virtual std::optional<InputEvent> Pump(WaitAccepts accepts) = 0;
    // Drops the queued events of the kinds given; true when one was dropped.
    // Headless runs have no queue: their list decides.
    virtual bool DropQueuedEvents(std::initializer_list<InputEvent::Kind> /*kinds*/) {
        return false;
    }
    // Drops the left-button releases and characters queued before a wait began.
    void DropQueuedClicks() {
        DropQueuedEvents({InputEvent::Kind::LeftUp, InputEvent::Kind::Char});
    }
    // Takes one queued left-button release without running the toolkit's
    // event loop; false when there is none.
    virtual bool TakeQueuedLeftRelease() { return false; }
    // The pointer's picture from a Windows cursor file; none = the arrow.
    // False when the file cannot be read as a cursor.
    virtual bool SetPointerFile(const std::filesystem::path* /*file*/) { return true; }
    // Moves the pointer to a position in the window's picture, where allowed;
    // the window then sees a pointer move there.
    virtual void MovePointer(int /*x*/, int /*y*/) {}
    // Queues a pointer move at the pointer's position now, as if the player
    // had moved it there (a wait lights up what lies under it at once).
    virtual void PostPointerMove() {}

    // The local date and time, for `date`, `time` and the like.
    virtual std::tm LocalTime() = 0;
    // The Japanese fixed-pitch faces the font menu lists (Shift-JIS names).
    virtual std::vector<std::string> FontFaces() = 0;
    // The font file that draws a face; empty when none can be found.
    virtual std::string FontFile(std::string_view sjisFace) = 0;
    // The CD drives the player may choose from.
    virtual std::vector<std::string> CdDrives() = 0;

    // Runs while a modal box or dialog is open, about every 30 ms, so that
    // the game's timer keeps ticking behind it (looping music, animations).
    // It returns true when the run must end now (SIGTERM, SIGINT): a backend
    // then closes the box and throws RunEnd{ExitKind::Stopped} from the call
    // that opened it.
    virtual void SetModalTick(std::function<bool()> tick) { modalTick_ = std::move(tick); }

    // Opens a file or an address with the desktop's usual program; no wait.
    virtual void OpenWithDesktop(std::string_view utf8) = 0;

    // A program (winexec), started in `folder` with `args` (the first names
    // it, looked up on the PATH when it has no folder) and the variables of
    // `environment` ("NAME=value") in place of the engine's own of those
    // names. Its id, or -1 when it could not start.
    virtual int StartProgram(const std::vector<std::string>& args,
                             const std::filesystem::path& folder,
                             const std::vector<std::string>& environment);
    // Whether the program has ended (and is reaped), waiting up to `ms` of
    // real time for it: a program runs in real time, whatever the clock.
    virtual bool ProgramEnded(int id, uint32_t ms);

    // Called every 65,536 statements of a run of commands that does not wait,
    // so that a backend can end a run that never waits (it throws RunEnd).
    virtual void Checkpoint() {}

    // The debugger's window beside the game (a backend may have none: then
    // the aids keep their lines for the log and the report only). Shown or
    // brought up to date with what the aids hold; its buttons send the
    // commands kDebuggerContinue, kDebuggerStep and kDebuggerStepOver, and
    // closing it kDebuggerClose, as menu commands.
    virtual bool HasDebuggerWindow() { return false; }
    virtual void ShowDebugger(const DebuggerView& /*view*/) {}
    virtual void CloseDebugger() {}
    // What the author typed into the window since the last call, one edit a
    // line: "break PLACE", "unbreak PLACE", "watch VARIABLE", "unwatch VARIABLE".
    virtual std::vector<std::string> TakeDebuggerEdits() { return {}; }

    // A modal message box with the given UTF-8 title and text.
    virtual BoxAnswer MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                                 BoxIcon icon) = 0;

  protected:
    // True when the run must end (see SetModalTick).
    bool RunModalTick() { return modalTick_ && modalTick_(); }

  private:
    std::function<bool()> modalTick_;
};

}  // namespace tolv
