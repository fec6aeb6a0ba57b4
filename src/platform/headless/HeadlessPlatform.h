#pragma once
// The headless backend: a virtual clock that a sleep advances at once, input
// taken from a list of scripted player actions, message boxes answered from
// the same list, and every presented frame kept for inspection.
//
// The list means what it says: an action goes to the next wait that takes
// input, never to an effect or a shake in between; `wait MS` counts from when
// such a wait reaches it; `at MS` pins the next action to a moment of the
// virtual clock, delivered at the first pump of any wait from then on.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/BoundedLog.h"
#include "core/Surface.h"
#include "platform/Platform.h"
#include "platform/ShownBox.h"
#include "platform/VirtualClock.h"

namespace tolv {

// One line of an events list.
struct ScriptedAction {
    enum class Kind { Input, Wait, Answer, Hold, Release, Seed, Pad, Stick };
    Kind kind = Kind::Input;
    // Input: the event. Pad: x the PadButton, y a PadPhase. Stick: x and y
    // how far the pointer moves.
    InputEvent input;
    uint32_t waitMs = 0;  // Wait; Seed: the seed
    std::string
        answer;  // Answer: "yes", "no", "ok", "cancel" or a text (UTF-8); Hold, Release: the key
    std::optional<uint32_t> at;  // pinned to this moment of the virtual clock
    int line = 0;                // its line in the events list
};

// An events list as the runner keeps it: 16 bytes an action, each text (a
// key's name, an answer) once however often it comes, so a list of a
// million clicks takes a few tens of megabytes. Read back one action at a
// time.
class ScriptedActions {
  public:
    size_t size() const { return packed_.size(); }
    bool empty() const { return packed_.empty(); }
    ScriptedAction operator[](size_t i) const;
    ScriptedAction back() const { return (*this)[size() - 1]; }
    void push_back(const ScriptedAction& a);
    // The memory the list holds, in bytes (the actions and their texts).
    size_t MemoryBytes() const;

  private:
    struct Packed {
        uint8_t kind;   // ScriptedAction::Kind
        uint8_t input;  // InputEvent::Kind
        uint8_t pinned;
        uint8_t unused = 0;
        uint32_t line;
        int32_t a;  // x, value, wait, seed, or the text's index
        int32_t b;  // y
    };
    static_assert(sizeof(Packed) == 16);
    uint32_t TextIndex(const std::string& text);
    std::vector<Packed> packed_;
    std::vector<std::string> texts_;
    std::unordered_map<std::string, uint32_t> textIndex_;
    std::vector<std::pair<size_t, uint32_t>> pins_;  // action, moment; in action order
};

// What a `pad` line does with its button.
enum class PadPhase { Tap, Hold, Release };

// Parses an events list ("click", "key Return", "wait 500", ...). On a bad
// line returns nullopt and puts the reason in `error`.
std::optional<ScriptedActions> ParseEvents(const std::string& text, std::string& error);

// Reads "YYYY-MM-DD HH:MM:SS" into a local time; false when malformed.
bool ParseDateTime(const std::string& text, std::tm& out);

// The font file the headless backend draws every face with, whatever the host has.
extern const char* const kHeadlessFontFile;

class HeadlessPlatform : public Platform {
  public:
    explicit HeadlessPlatform(ScriptedActions actions = {}, int depth = 24)
        : actions_(std::move(actions)), depth_(depth) {
        // The seed is taken out now; the list passes over it later.
        for (size_t i = 0; i < actions_.size(); ++i) {
            const ScriptedAction a = actions_[i];
            if (a.kind == ScriptedAction::Kind::Seed) seed = a.waitMs;
        }
    }

    // The random seed a "seed N" line of the events gave (a recorded play's).
    std::optional<uint32_t> seed;

    // Ends the run with ExitKind::TimeLimit once the clock passes this.
    void SetTimeLimit(uint32_t ms) { timeLimit_ = ms; }
    // Ends the run with ExitKind::TimeLimit once it has taken this many real
    // milliseconds, also when the script never waits.
    void SetWallLimit(uint32_t ms);
    void Checkpoint() override;
    // Fixes the local time at this moment of the virtual clock's start; it
    // then runs on with the virtual clock.
    void SetDate(const std::tm& local);

    int ScreenDepth() override { return depth_; }
    void CreateMainWindow(int width, int height) override;
    void ResizeMainWindow(int width, int height) override;
    void ShowMainWindow() override { shown = true; }
    void SetWindowTitle(std::string_view utf8) override { title = utf8; }
    void Present(const Surface& frame) override;
    void PresentRect(const Surface& frame, int left, int top, int right, int bottom) override;
    uint32_t Now() override { return clock_.Now(); }
    void Sleep(uint32_t ms) override;
    bool OpenAudio(AudioPull pull) override;
    void CloseAudio() override;
    void StartSoundThread(std::function<uint32_t(uint32_t)> pass) override {
        clock_.StartSoundThread(std::move(pass));
    }
    void StopSoundThread() override { clock_.StopSoundThread(); }
    // No audio output opens (as on a machine without a sound device).
    void SetNoAudioDevice() { noAudioDevice_ = true; }
    // Writes what the mixer played, on the virtual clock, to a float WAV file.
    void SetAudioOut(const std::filesystem::path& path) { audioOutPath_ = path; }
    ~HeadlessPlatform() override;
    std::optional<InputEvent> Pump(WaitAccepts accepts) override;
    // The virtual clock rests the turn exactly: idle time would move it.
    void Rest(uint32_t turnMs, uint32_t /*idleMs*/) override { Sleep(turnMs); }
    std::tm LocalTime() override;
    std::vector<std::string> FontFaces() override;
    std::string FontFile(std::string_view sjisFace) override;
    std::vector<std::string> CdDrives() override { return {}; }
    BoxAnswer MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                         BoxIcon icon) override;
    void OpenWithDesktop(std::string_view utf8) override { opened.emplace_back(utf8); }
    void SetClipboard(std::string_view utf8) override { clipboard = utf8; }
    // A headless run has a voice: what it says is in the engine's report.
    bool Speak(std::string_view /*utf8*/) override { return true; }
    void SetMenuBar(const MenuDescription& menu) override { menuBar = menu.entries; }
    bool SetFullScreen(bool on) override {
        fullScreen = on;
        return true;
    }
    void Minimize() override { minimized = true; }
    bool KeyHeld(std::string_view name) override;
    void MovePointer(int x, int y) override;
    void PostPointerMove() override;
    // Where the pointer is: where the last move, click or MovePointer left it.
    int PointerX() const { return pointerX_; }
    int PointerY() const { return pointerY_; }
    std::optional<int> ChooseFromList(std::string_view title, const std::vector<std::string>& items,
                                      int selected) override;
    void VolumeDialog(std::array<int, 3> positions, bool musicBar,
                      const std::function<void(const std::array<int, 3>&)>& apply) override;
    void SliderDialog(std::string_view title, std::string_view label, int minimum, int maximum,
                      int value, const std::function<void(int)>& apply) override;
    std::string InputDialog(const InputDialogRequest& request) override;
    // The field: "char" types into it, "key Backspace" deletes, "key Tab",
    // "key Return" and "key Escape" reach the engine, "answer TEXT" replaces
    // its text and presses Return; a click inside it stays with it.
    void OpenTextField(const TextFieldRequest& request) override;
    std::string TextFieldText() override { return field_ ? *field_ : std::string(); }
    void SetTextFieldText(std::string_view sjis) override {
        if (field_) *field_ = std::string(sjis);
    }
    void FocusTextField() override {}
    void CloseTextField() override { field_.reset(); }

    // What the run showed.
    int clientWidth = 0;
    int clientHeight = 0;
    bool shown = false;
    std::string title;
    // The picture the window shows: the surface last presented, looked at
    // where it is (a present copies nothing). Valid while the engine lives.
    const Surface& LastFrame() const;
    // A copy of the picture the window showed when the input ran out, taken
    // before the wait tidied up on leaving (a wait cursor is still on it):
    // what a player waiting there sees. Empty when the run ended otherwise.
    Surface shownWhenInputRanOut;
    int framesPresented = 0;
    // Called with every presented frame, for tests that look at the steps of an effect.
    std::function<void(const Surface&)> onPresent;
    BoundedLog<ShownBox> boxes;
    BoundedLog<std::string> opened;                  // what the game asked the desktop to open
    std::string clipboard;                           // what was put on the clipboard (UTF-8)
    const std::vector<MenuItem>* menuBar = nullptr;  // the bar the window shows, if any
    bool fullScreen = false;
    bool minimized = false;
    BoundedLog<std::string> dialogs;  // titles of the dialogs opened
    // Why the events list could not be followed (ExitKind::BadEvents).
    std::string eventsError;

  private:
    // What the field does with an input event; true when the field took it.
    bool FieldTakes(const InputEvent& ev);
    std::optional<std::string> field_;  // the open text field's text (Shift-JIS)
    TextFieldRequest fieldRect_;
    const Surface* shown_ = nullptr;
    [[noreturn]] void InputUsedUp();
    [[noreturn]] void BadAnswer(const ScriptedAction& answer, const char* box);
    ScriptedActions actions_;
    size_t next_ = 0;  // the first action not yet taken
    bool ActionsLeft() const { return next_ < actions_.size(); }
    int depth_;
    VirtualClock clock_;
    std::optional<uint32_t> timeLimit_;
    std::optional<uint32_t> waitUntil_;  // end of the `wait` at the front of the list
    std::vector<std::string> held_;      // keys (and kLeftButton) held down now
    std::deque<InputEvent> posted_;      // pointer moves the engine made, served first
    std::deque<InputEvent> padEvents_;   // what a controller's button sent, not yet taken
    // Queues what a `pad` or `pad stick` line sends where the pointer is now.
    void Press(const ScriptedAction& pad);
    // The next of those events the wait receives (the text field may take some).
    std::optional<InputEvent> TakePadEvent();
    // An input of the list or of a controller as the wait receives it: the
    // keys and the pointer it moves, and the text field taking its share.
    std::optional<InputEvent> Deliver(const InputEvent& ev);
    // The pointer is away from the window until the list (or the engine) moves it.
    bool pointerPlaced_ = false;
    int pointerX_ = -1, pointerY_ = -1;
    void Hold(const std::string& key, bool down);
    std::optional<std::chrono::steady_clock::time_point> wallDeadline_;
    std::optional<std::time_t> date_;  // the fixed local time at clock 0
    // The answer at the front of the list, taken; nullopt when the next action is no answer.
    std::optional<ScriptedAction> TakeAnswer();
    void FinishAudioOut();
    bool noAudioDevice_ = false;
    std::optional<std::filesystem::path> audioOutPath_;
    std::FILE* audioOut_ = nullptr;
    uint64_t audioOutFrames_ = 0;
};

}  // namespace tolv
