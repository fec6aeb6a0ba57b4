#pragma once
// The sound output, and the thread that feeds it beside the game.
#include <cstdint>
#include <functional>

namespace tolv {

class AudioPort {
  public:
    virtual ~AudioPort() = default;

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
};

}  // namespace tolv
