#pragma once
// Background music: a music file streamed into the mixer, and two-part
// music whose intro is followed by its endlessly looping part on channels
// 50 and 51; fades, the music volume and lowering it under voices.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "sound/MusicStream.h"

namespace tolv {

class Engine;

struct MusicState {
    std::string file;         // musicFile: the script's name
    bool loop = false;        // musicLoop
    bool saved = false;       // musicSaved: a saved game records the music
    bool holdsVoice = false;  // musicHoldsVoice: the "mv" voice plays here
    bool active = false;      // a file plays (MusicGraph active)
    std::filesystem::path tempCopy;
    std::unique_ptr<SoundSource> stream;  // a music file, or a MIDI file
    int currentAttenuation = 0;           // currentMusicAttenuation
    int fadeOutTime = 0;                  // bgmFadeOutTime
    int fadeInTime = 0;                   // bgmFadeInTime
    std::atomic<bool> fadeRunning{false};
    bool downMode = false;  // bgmdownmode
    uint32_t lastDuckStep = 0;
    std::mutex volumeLock;  // the sound thread lowers the music too
    // IntroLoop (its state lives with the channels, for the sound thread).
    std::string introName, loopName;
    std::filesystem::path introCopy, loopCopy;
};

void StartMusic(Engine& e, const std::string& name, bool loop);
void StopMusic(Engine& e);
void SetMusicVolume(Engine& e, int attenuation);
void StartIntroLoop(Engine& e, const std::string& intro, const std::string& loop);
void StopIntroLoop(Engine& e);
// Every kind of music stopped (fading as set); `withSounds` also stops the
// looping wave and every looping channel.
void StopAllMusic(Engine& e, bool withSounds);
// The "mv" voice: a file played once by the music player at the voice volume.
void PlayMusicVoice(Engine& e, const std::string& name);
// The music is still sounding (auto mode waits for the "mv" voice).
bool MusicPlaying(Engine& e);
// The tick's music steps: the stream decoded ahead, a looping file that has
// ended started again.
void MusicTick(Engine& e);
// The sound thread's ducking step; the pause before the next pass, or 0
// when ducking is off.
uint32_t DuckingPass(Engine& e);

}  // namespace tolv
