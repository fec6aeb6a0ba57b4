#pragma once
// The modal boxes and dialogs: message boxes, the settings dialogs and the
// text input dialog. The game's timer ticks behind every one of them.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolv {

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

class DialogPort {
  public:
    virtual ~DialogPort() = default;

    // A modal message box with the given UTF-8 title and text.
    virtual BoxAnswer MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                                 BoxIcon icon) = 0;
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

    // Runs while a modal box or dialog is open, about every 30 ms, so that
    // the game's timer keeps ticking behind it (looping music, animations).
    // It returns true when the run must end now (SIGTERM, SIGINT): a backend
    // then closes the box and throws RunEnd{ExitKind::Stopped} from the call
    // that opened it.
    virtual void SetModalTick(std::function<bool()> tick) { modalTick_ = std::move(tick); }

  protected:
    // True when the run must end (see SetModalTick).
    bool RunModalTick() { return modalTick_ && modalTick_(); }

  private:
    std::function<bool()> modalTick_;
};

}  // namespace tolv
