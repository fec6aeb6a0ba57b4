#pragma once
// Background music: a music file streamed into the mixer, and two-part
// music whose intro is followed by its endlessly looping part on channels
// 50 and 51; fades, the music volume and lowering it under voices.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "sound/MusicLevel.h"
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
    int fadeOutTime = 0;                  // bgmFadeOutTime
    bool downMode = false;                // bgmdownmode
    // The music volume, shared with the sound thread that lowers it.
    mutable MusicLevel level;
    // IntroLoop (its state lives with the channels, for the sound thread).
    std::string introName, loopName;
    std::filesystem::path introCopy, loopCopy;
};

void StartMusic(Engine& e, const std::string& name, bool loop);
void StopMusic(Engine& e);
void SetMusicVolume(Engine& e, int attenuation);
// The music volume (currentMusicAttenuation): what getbgmvol reads.
int MusicAttenuation(const Engine& e);
// Hands the sound thread what it needs to know of the engine (each tick).
void PublishMusicInputs(Engine& e);
void StartIntroLoop(Engine& e, const std::string& intro, const std::string& loop);
void StopIntroLoop(Engine& e);
// Every kind of music stopped (fading as set); `withSounds` also stops the
// looping wave and every looping channel.
void StopAllMusic(Engine& e, bool withSounds);
// The "mv" voice: a file played once by the music player at the voice volume.
void PlayMusicVoice(Engine& e, const std::string& name);
// The music is still sounding (auto mode waits for the "mv" voice).
bool MusicPlaying(Engine& e);
// The tick's music steps: the loop's take-over noted, the sound thread's
// inputs published, the stream decoded ahead, a looping file that has ended
// started again.
void MusicTick(Engine& e);

}  // namespace tolv
