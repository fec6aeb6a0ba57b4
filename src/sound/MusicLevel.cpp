/*
 * Holds the music's attenuation and turns it into mixer gains. The main thread publishes its
 * inputs and sets levels, the sound thread calls the ducking pass, and both reach the gains
 * through one helper that expects the mutex to be held already. The mixer's own lock is taken
 * inside this one.
 */
#include "sound/MusicLevel.h"

#include <algorithm>

namespace tolv {

void MusicLevel::Publish(const Inputs& inputs) {
    std::lock_guard lock(mutex_);
    inputs_ = inputs;
}

int MusicLevel::Attenuation() const {
    std::lock_guard lock(mutex_);
    return attenuation_;
}

void MusicLevel::Set(Mixer& mixer, int attenuation, bool remember) {
    std::lock_guard lock(mutex_);
    if (remember) attenuation_ = attenuation;
    ApplyLocked(mixer, attenuation);
}

void MusicLevel::Apply(Mixer& mixer, int attenuation) {
    std::lock_guard lock(mutex_);
    ApplyLocked(mixer, attenuation);
}

void MusicLevel::SetFading(bool fading) {
    std::lock_guard lock(mutex_);
    fading_ = fading;
}

// The music file's voice and both voices of intro-and-loop music.
void MusicLevel::ApplyLocked(Mixer& mixer, int attenuation) {
    const float gain = GainOf(attenuation);
    for (int voice : {Mixer::kMusicVoice, 50, 51})
        mixer.SetGain(voice, gain);
}

uint32_t MusicLevel::DuckingPass(Mixer& mixer, uint32_t now) {
    std::lock_guard lock(mutex_);
    if (!inputs_.ducking) return 0;
    if (fading_) return 5;
    const bool voiceSounding = inputs_.voiceOneShot && mixer.Sounding(0);
    const int normal = inputs_.normal;
    const int n = 100 - normal;
    int a = attenuation_;
    // Unsigned subtraction keeps the difference right when the clock wraps past its 32 bits.
    const bool due = now - lastStep_ > 8;
    // With normal 20, n is 80: the attenuation climbs by 2 from 20 to 60, where the remaining
    // loudness, 40, is no longer above n / 2.
    if (voiceSounding && 100 - a > n / 2 && due) {
        a += 2;
        // With normal 99, a step from 99 gives 101, past silence; this brings it back to 100.
        if (100 - a < n / 4) a = 100 - n / 2;
    } else if (!voiceSounding && a != normal && due) {
        a = std::max(a - 2, normal);
    } else {
        return 5;
    }
    lastStep_ = now;
    if (!inputs_.holdsVoice) attenuation_ = a;
    ApplyLocked(mixer, a);
    return 5;
}

}  // namespace tolv
