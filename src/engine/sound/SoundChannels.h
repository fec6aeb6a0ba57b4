#pragma once
// Sound effects and voices: 52 numbered channels (0 the voice, 1-49 the
// script's effects, 50 and 51 the intro and loop of music) and the wave
// player, all voices of the engine's mixer. Volumes are attenuations: 0
// full, 100 silent.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/BoundedLog.h"
#include "sound/DecodedSounds.h"
#include "sound/Mixer.h"
#include "sound/WavStream.h"

namespace tolv {

class Engine;

struct SoundChannel {
    int attenuation = 0;  // the last value set
    bool loaded = false;  // a sound is in the channel
    bool looping = false;
    bool playing = false;  // started and not stopped since
    std::string file;      // what was loaded (for the report)
    // A long sound (channels 0-49) plays from its file; others are decoded whole.
    std::unique_ptr<WavStream> stream;
};

// The wave player ("tolvwave"): one file at a time, once or looping.
struct WavePlayer {
    int mode = 0;                    // 0 once, 1 loop
    std::string name;                // the script's name of the file (for saves)
    bool loop = false;               // its loop flag (for saves)
    std::string path;                // the file played
    std::filesystem::path tempFile;  // to delete when the player stops
    bool open = false;               // a file is open in the player
};

// One line of the sound log: what happened to which channel (-1: the wave
// player) at which time of the platform clock.
struct SoundEvent {
    uint32_t time = 0;
    std::string what;  // load, load-failed, play, end, stop, volume, mp3voice
    int channel = 0;
    std::string detail;
};

struct SoundChannels {
    static constexpr int kChannels = 52;
    bool initialised = false;  // the output is open
    bool initFailed = false;   // it could not open (nothing will play)
    std::array<SoundChannel, kChannels> channels;
    WavePlayer wave;
    bool voiceOnWavePlayer = true;  // the last voice went to the wave player (else channel 0)
    // The intro-and-loop music: 0 none, 1 the intro plays, 2 the loop took
    // over (noted at the tick after the mixer chained them).
    int introState = 0;
    bool threadStarted = false;
    uint32_t openedAt = 0;  // platform time when the output opened
    Mixer mixer;
    DecodedSounds decoded;  // what the channels and the wave player play
    BoundedLog<SoundEvent> log;
};

// InitSound: opens the sound output once; false when it cannot be opened.
bool InitSound(Engine& e);
// Reads a file into a channel, stopping what it held; false when nothing
// can be played from it (a missing file, no output, a file that cannot be read).
// `shown` names the file in the log and the report (the path's own name when empty).
// Keeps a streamed channel `ahead` frames ahead of the playing (a looping
// one starts its file again at the end); the sound tick calls it.
void TopUpChannel(Engine& e, int ch, size_t ahead = 2 * Mixer::kRate);
bool LoadChannel(Engine& e, int ch, const std::filesystem::path& path,
                 const std::string& shown = "");
void PlayChannel(Engine& e, int ch, bool loop);
void StopChannel(Engine& e, int ch);
// A one-shot channel still sounding; one that has ended is stopped here.
bool ChannelPlaying(Engine& e, int ch);
void SetChannelVolume(Engine& e, int ch, int attenuation);
// The sound thread stopped, every channel and the wave player stopped, the
// output closed.
void ShutdownSound(Engine& e);
// The sound thread's loop begins (the first game start).
void StartSoundThread(Engine& e);

// The channel operations as the script sees them.
void PlayDwave(Engine& e, int ch, bool loop);
void StopDwave(Engine& e, int ch);
void StartDwave(Engine& e, int ch, const std::string& name, bool loop);
void LoadDwave(Engine& e, int ch, const std::string& name);
void StartWave(Engine& e, const std::string& name, bool loop);
void StopWave(Engine& e);
// The wave player sounds once (a looping wave counts as not playing).
bool WavePlaying(Engine& e);
// The voice is still sounding, on the wave player or channel 0, whichever
// played it last (auto mode waits for it).
bool VoicePlaying(Engine& e);
// A voice of the interface (click voices and the like): channel 10 when the
// output is open, else the wave player.
void PlayInterfaceVoice(Engine& e, const std::string& name);
// Every channel and the wave player stopped at once.
void StopAllSound(Engine& e);
// The tick's sound steps: finished one-shot channels 0-48 released, a
// looping wave that stopped started again.
void SoundTick(Engine& e);
// The plug-in the first soundpressplgin registration for the extension
// (lower case) names; empty when none does.
std::string SoundPressPlugin(const Engine& e, const std::string& extension);
// Writes a line to the sound log at the current time.
void LogSound(Engine& e, const char* what, int channel, const std::string& detail = "");

}  // namespace tolv
