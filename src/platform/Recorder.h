#pragma once
// Stands between the engine and a backend's input and dialogs and writes
// down what the player did as an events file the headless runner replays:
// each input the engine took, pinned with `at` to the moment of the clock
// it took it, the answers to boxes and dialogs, and the run's random seed
// first. Lines are written as they happen, so a play that ends badly keeps
// what came before.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Platform.h"

namespace tolv {

class Recorder : public InputPort, public DialogPort {
  public:
    Recorder(Platform& inner, uint32_t seed) : inner_(inner), seed_(seed) {}
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // Writes to `file` (false when it cannot be made or written). A line
    // that cannot be written later ends the run (RunEnd RecordLost).
    bool Open(const std::filesystem::path& file, std::string_view game);
    // The ports of a recorded run: the backend's, with the input and the
    // dialogs passing through here.
    Ports RecordedPorts() { return Ports(inner_, *this, *this, inner_, inner_, inner_); }

    std::optional<InputEvent> Pump(WaitAccepts accepts) override;
    // A modifier key held or let go that the backend keeps as the key's
    // state only, as a replay's `hold` and `release` do, not as an event.
    void RecordHeld(const std::string& key, bool down) { At((down ? "hold " : "release ") + key); }
    bool DropQueuedEvents(std::initializer_list<InputEvent::Kind> kinds) override {
        return inner_.DropQueuedEvents(kinds);
    }
    bool TakeQueuedLeftRelease() override;
    void Rest(uint32_t turnMs, uint32_t idleMs) override { inner_.Rest(turnMs, idleMs); }
    void PostPointerMove() override { inner_.PostPointerMove(); }
    bool KeyHeld(std::string_view name) override { return inner_.KeyHeld(name); }

    BoxAnswer MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                         BoxIcon icon) override;
    std::optional<int> ChooseFromList(std::string_view title, const std::vector<std::string>& items,
                                      int selected) override;
    void VolumeDialog(std::array<int, 3> positions, bool musicBar,
                      const std::function<void(const std::array<int, 3>&)>& apply) override;
    void SliderDialog(std::string_view title, std::string_view label, int minimum, int maximum,
                      int value, const std::function<void(int)>& apply) override;
    std::string InputDialog(const InputDialogRequest& request) override;
    void SetModalTick(std::function<bool()> tick) override { inner_.SetModalTick(std::move(tick)); }

  private:
    bool Write(const std::string& line);
    void Line(const std::string& line);
    void At(const std::string& action);
    void Record(const InputEvent& ev);

    Platform& inner_;
    uint32_t seed_;
    std::FILE* out_ = nullptr;
    std::filesystem::path file_;
    int pointerX_ = -1, pointerY_ = -1;    // where the last recorded move left the pointer
    int typed_ = -1;                       // the character the last recorded key types itself
    uint64_t pumps_ = 0;                   // the pumps so far
    uint64_t pressPump_ = UINT64_MAX - 1;  // the pump that took the last button press, and when
    uint32_t pressAt_ = 0;
};

}  // namespace tolv
