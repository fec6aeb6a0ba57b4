#pragma once
// A platform that passes everything to another and writes down what the
// player did as an events file the headless runner replays: each input the
// engine took, pinned with `at` to the moment of the clock it took it, the
// answers to boxes and dialogs, and the run's random seed first. Lines are
// written as they happen, so a play that ends badly keeps what came before.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace tolv {

class RecordingPlatform : public Platform {
  public:
    // Writes to `file` (false from Open when it cannot be made or written).
    // A line that cannot be written later ends the run (RunEnd RecordLost).
    RecordingPlatform(std::unique_ptr<Platform> inner, uint32_t seed);
    ~RecordingPlatform() override;
    bool Open(const std::filesystem::path& file, std::string_view game);

    int ScreenDepth() override { return inner_->ScreenDepth(); }
    void CreateMainWindow(int width, int height) override {
        inner_->CreateMainWindow(width, height);
    }
    void ResizeMainWindow(int width, int height) override {
        inner_->ResizeMainWindow(width, height);
    }
    void ShowMainWindow() override { inner_->ShowMainWindow(); }
    void SetWindowTitle(std::string_view utf8) override { inner_->SetWindowTitle(utf8); }
    void Present(const Surface& frame) override { inner_->Present(frame); }
    void PresentRect(const Surface& frame, int left, int top, int right, int bottom) override {
        inner_->PresentRect(frame, left, top, right, bottom);
    }
    void SetMenuBar(const MenuDescription& menu) override { inner_->SetMenuBar(menu); }
    bool SetFullScreen(bool on) override { return inner_->SetFullScreen(on); }
    void Minimize() override { inner_->Minimize(); }
    bool KeyHeld(std::string_view name) override { return inner_->KeyHeld(name); }

    std::optional<int> ChooseFromList(std::string_view title, const std::vector<std::string>& items,
                                      int selected) override;
    void VolumeDialog(std::array<int, 3> positions, bool musicBar,
                      const std::function<void(const std::array<int, 3>&)>& apply) override;
    void SliderDialog(std::string_view title, std::string_view label, int minimum, int maximum,
                      int value, const std::function<void(int)>& apply) override;
    std::string InputDialog(const InputDialogRequest& request) override;

    void OpenTextField(const TextFieldRequest& request) override { inner_->OpenTextField(request); }
    std::string TextFieldText() override { return inner_->TextFieldText(); }
    void SetTextFieldText(std::string_view sjis) override { inner_->SetTextFieldText(sjis); }
    void FocusTextField() override { inner_->FocusTextField(); }
    void CloseTextField() override { inner_->CloseTextField(); }

    bool OpenAudio(AudioPull pull) override { return inner_->OpenAudio(std::move(pull)); }
    void CloseAudio() override { inner_->CloseAudio(); }
    void StartSoundThread(std::function<uint32_t(uint32_t now)> pass) override {
        inner_->StartSoundThread(std::move(pass));
    }
    void StopSoundThread() override { inner_->StopSoundThread(); }

    uint32_t Now() override { return inner_->Now(); }
    void Sleep(uint32_t ms) override { inner_->Sleep(ms); }

    std::optional<InputEvent> Pump(WaitAccepts accepts) override;
    bool DropQueuedEvents(std::initializer_list<InputEvent::Kind> kinds) override {
        return inner_->DropQueuedEvents(kinds);
    }
    bool TakeQueuedLeftRelease() override;
    bool SetPointerFile(const std::filesystem::path* file) override {
        return inner_->SetPointerFile(file);
    }
    void MovePointer(int x, int y) override { inner_->MovePointer(x, y); }
    void PostPointerMove() override { inner_->PostPointerMove(); }

    std::tm LocalTime() override { return inner_->LocalTime(); }
    std::vector<std::string> FontFaces() override { return inner_->FontFaces(); }
    std::string FontFile(std::string_view sjisFace) override { return inner_->FontFile(sjisFace); }
    std::vector<std::string> CdDrives() override { return inner_->CdDrives(); }
    void SetModalTick(std::function<bool()> tick) override {
        inner_->SetModalTick(std::move(tick));
    }
    void OpenWithDesktop(std::string_view utf8) override { inner_->OpenWithDesktop(utf8); }
    int StartProgram(const std::vector<std::string>& args, const std::filesystem::path& folder,
                     const std::vector<std::string>& environment) override {
        return inner_->StartProgram(args, folder, environment);
    }
    bool ProgramEnded(int id, uint32_t ms) override { return inner_->ProgramEnded(id, ms); }
    void Checkpoint() override { inner_->Checkpoint(); }
    bool HasDebuggerWindow() override { return inner_->HasDebuggerWindow(); }
    void ShowDebugger(const DebuggerView& view) override { inner_->ShowDebugger(view); }
    void CloseDebugger() override { inner_->CloseDebugger(); }
    std::vector<std::string> TakeDebuggerEdits() override { return inner_->TakeDebuggerEdits(); }

    BoxAnswer MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                         BoxIcon icon) override;

  private:
    bool Write(const std::string& line);
    void Line(const std::string& line);
    void At(const std::string& action);
    void Record(const InputEvent& ev);

    std::unique_ptr<Platform> inner_;
    uint32_t seed_;
    std::FILE* out_ = nullptr;
    std::filesystem::path file_;
    int pointerX_ = -1, pointerY_ = -1;  // where the last recorded move left the pointer
    int typed_ = -1;                     // the character the last recorded key types itself
};

}  // namespace tolv
