#pragma once
// The music's level, the one state the sound thread shares with the main
// thread. The thread lowers the music while a voice sounds (bgmdownmode);
// it sees nothing of the engine but what the main thread last published
// here and the mixer (which has its own lock). Everything below is guarded
// by one mutex, never held across a wait.
#include <cstdint>
#include <mutex>

#include "sound/Mixer.h"

namespace tolv {

class MusicLevel {
  public:
    // What the ducking pass needs from the main thread, published at each
    // sound tick.
    struct Inputs {
        bool ducking = false;       // bgmdownmode, with no movie playing and no quit asked
        bool holdsVoice = false;    // the "mv" voice plays on the music player
        bool voiceOneShot = false;  // channel 0 plays a sound once (not looping)
        int normal = 0;             // the player's music volume, an attenuation
    };
    void Publish(const Inputs& inputs);

    // The music volume as the script and the menus see it (an attenuation).
    int Attenuation() const;
    // Sets the music's gains, and the level too when `remember` (not while
    // the "mv" voice holds the music player: its volume is the voice volume).
    void Set(Mixer& mixer, int attenuation, bool remember);
    // Sets the gains alone (a fade in, which ends at the level).
    void Apply(Mixer& mixer, int attenuation);
    // A fade is under way: the ducking pass leaves the gains alone.
    void SetFading(bool fading);

    // One pass of the ducking, at `now` on the platform clock: two steps of
    // attenuation every 8 ms or so, down to half the normal loudness while
    // the voice sounds, back up to it after. The pause before the next
    // pass, ms, or 0 when ducking is off.
    uint32_t DuckingPass(Mixer& mixer, uint32_t now);

  private:
    void ApplyLocked(Mixer& mixer, int attenuation);
    mutable std::mutex mutex_;
    Inputs inputs_;
    bool fading_ = false;
    int attenuation_ = 0;  // currentMusicAttenuation
    uint32_t lastStep_ = 0;
};

}  // namespace tolv
