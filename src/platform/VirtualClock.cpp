#include "platform/VirtualClock.h"

#include <algorithm>

#include "platform/RunEnd.h"

namespace tolv {

void VirtualClock::Sleep(uint32_t ms) {
    if (uint64_t{now_} + ms > UINT32_MAX) throw RunEnd{ExitKind::TimeLimit};
    const uint32_t target = now_ + ms;
    // The sound thread's passes that fall inside the sleep run in order, at
    // their times, with the sound played up to each.
    while (soundPass_ && static_cast<int32_t>(nextSoundPass_ - target) <= 0) {
        PullAudioTo(nextSoundPass_);
        now_ = nextSoundPass_;
        nextSoundPass_ = now_ + std::max<uint32_t>(1, soundPass_(nextSoundPass_));
    }
    PullAudioTo(target);
    now_ = target;
}

void VirtualClock::OpenAudio(AudioPort::AudioPull pull,
                             std::function<void(const float*, int)> heard) {
    audio_ = std::move(pull);
    heard_ = std::move(heard);
    audioOpenedAt_ = now_;
    framesPulled_ = 0;
}

void VirtualClock::StartSoundThread(std::function<uint32_t(uint32_t)> pass) {
    soundPass_ = std::move(pass);
    nextSoundPass_ = now_;
}

// Frames counted from the absolute time since the output opened, so that no
// rounding adds up.
void VirtualClock::PullAudioTo(uint32_t t) {
    if (!audio_) return;
    const uint64_t due = uint64_t{static_cast<uint32_t>(t - audioOpenedAt_)} * 44100 / 1000;
    constexpr uint64_t kBlock = 4096;
    while (framesPulled_ < due) {
        const int n = static_cast<int>(std::min(kBlock, due - framesPulled_));
        scratch_.resize(static_cast<size_t>(n) * 2);
        audio_(scratch_.data(), n);
        if (heard_) heard_(scratch_.data(), n);
        framesPulled_ += static_cast<uint64_t>(n);
    }
}

}  // namespace tolv
