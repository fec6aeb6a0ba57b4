#pragma once
// The browser's backend: the picture on the page's canvas, the pointer, touch,
// keys and the wheel from the page's events, sound through Web Audio, boxes
// and dialogs as HTML over the canvas, the menu bar as a menu on the page.
// The engine runs on the page's own thread; every rest and sleep gives the
// browser its turn (Asyncify), so the page never freezes. Like the headless
// backend, the sound thread's passes run at their times inside the rests.
//
// With a virtual clock (the page's "?replayable", for tests), time moves
// only by the engine's rests and sleeps, as headless; a wait for the player
// with nothing queued holds the clock still until the player acts. A play
// recorded then replays headless to the same pixels.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/VirtualClock.h"

namespace tolv {

class WebPlatform : public Platform {
  public:
    explicit WebPlatform(bool virtualClock);
    ~WebPlatform() override;

    // With the virtual clock, Ctrl, Shift and Alt are only held and let go
    // (KeyHeld tells), never events, as in a headless replay; this hears of
    // each change (the recorder writes it down).
    std::function<void(const std::string& key, bool down)> onHeldChange;

    int ScreenDepth() override { return 24; }
    void CreateMainWindow(int width, int height) override;
    void ResizeMainWindow(int width, int height) override;
    void ShowMainWindow() override;
    void SetWindowTitle(std::string_view utf8) override;
    void Present(const Surface& frame) override;
    void PresentRect(const Surface& frame, int left, int top, int right, int bottom) override;
    void SetMenuBar(const MenuDescription& menu) override;
    bool SetFullScreen(bool on) override;
    void Minimize() override {}
    void MovePointer(int /*x*/, int /*y*/) override {}  // a page cannot move the pointer
    void OpenTextField(const TextFieldRequest& request) override;
    std::string TextFieldText() override;
    void SetTextFieldText(std::string_view sjis) override;
    void FocusTextField() override;
    void CloseTextField() override;

    std::optional<InputEvent> Pump(WaitAccepts accepts) override;
    void Rest(uint32_t turnMs, uint32_t idleMs) override;
    bool DropQueuedEvents(std::initializer_list<InputEvent::Kind> kinds) override;
    bool TakeQueuedLeftRelease() override;
    bool KeyHeld(std::string_view name) override;
    void PostPointerMove() override;

    BoxAnswer MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                         BoxIcon icon) override;
    std::optional<int> ChooseFromList(std::string_view title, const std::vector<std::string>& items,
                                      int selected) override;
    void VolumeDialog(std::array<int, 3> positions, bool musicBar,
                      const std::function<void(const std::array<int, 3>&)>& apply) override;
    void SliderDialog(std::string_view title, std::string_view label, int minimum, int maximum,
                      int value, const std::function<void(int)>& apply) override;
    std::string InputDialog(const InputDialogRequest& request) override;

    bool OpenAudio(AudioPull pull) override;
    void CloseAudio() override;
    void StartSoundThread(std::function<uint32_t(uint32_t)> pass) override;
    void StopSoundThread() override;

    uint32_t Now() override;
    void Sleep(uint32_t ms) override;
    std::tm LocalTime() override;
    std::vector<std::string> FontFaces() override;
    std::string FontFile(std::string_view sjisFace) override;
    std::vector<std::string> CdDrives() override { return {}; }
    void OpenWithDesktop(std::string_view utf8) override;
    void SetClipboard(std::string_view utf8) override;
    bool Speak(std::string_view utf8) override;
    // A page starts no programs: winexec finds none.
    int StartProgram(const std::vector<std::string>&, const std::filesystem::path&,
                     const std::vector<std::string>&) override {
        return -1;
    }
    bool ProgramEnded(int, uint32_t) override { return true; }

  private:
    // Gives the browser its turn for `ms` of the clock, running the sound
    // thread's passes that fall due and topping up the sound queue.
    void Pass(uint32_t ms);
    void RunSoundPasses();
    void TopUpAudio();
    void SyncSavesWhenDue();
    // Waits for the open HTML dialog's answer and closes it; `eachTurn` runs
    // at every turn of the wait.
    int AwaitDialog(const std::function<void()>& eachTurn = nullptr);
    std::vector<uint8_t> rgba_;  // the frame as the canvas takes it
    AudioPull audio_;
    std::vector<float> audioScratch_;
    std::function<uint32_t(uint32_t)> soundPass_;
    uint32_t nextSoundPass_ = 0;
    // Real times: when the saves last reached the browser's storage, when
    // the page last had its turn.
    double lastSync_ = 0, lastYield_ = 0;
    bool virtual_;
    VirtualClock clock_;  // with virtual_: the clock, its sound and sound thread
};

}  // namespace tolv
