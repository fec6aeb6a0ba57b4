#pragma once
// A clock that moves only when the engine sleeps, as headless runs and the
// web page's replayable plays keep it: inside a sleep the sound thread's
// passes run at their times, with the mixer's sound pulled up to each.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/AudioPort.h"

namespace tolv {

class VirtualClock {
  public:
    uint32_t Now() const { return now_; }
    // Moves the clock on by `ms`; past the clock's end (2^32 - 1 ms, 49.7
    // days of play) the run ends as a time limit would (RunEnd), never
    // wrapping to the start.
    void Sleep(uint32_t ms);

    // The mixer's sound is pulled from now on, at 44,100 frames a second;
    // `heard` (when given) is handed each piece as it is pulled.
    void OpenAudio(AudioPort::AudioPull pull,
                   std::function<void(const float* frames, int count)> heard = nullptr);
    void CloseAudio() { audio_ = nullptr; }
    void StartSoundThread(std::function<uint32_t(uint32_t)> pass);
    void StopSoundThread() { soundPass_ = nullptr; }

  private:
    void PullAudioTo(uint32_t t);

    uint32_t now_ = 0;
    AudioPort::AudioPull audio_;
    std::function<void(const float*, int)> heard_;
    uint32_t audioOpenedAt_ = 0;
    uint64_t framesPulled_ = 0;
    std::vector<float> scratch_;
    std::function<uint32_t(uint32_t)> soundPass_;
    uint32_t nextSoundPass_ = 0;
};

}  // namespace tolv
