#pragma once
// Entry points of the sound layer that the script engine calls. Until the
// channels exist, each request is recorded so that runs can be checked.
#include <string>
#include <vector>

namespace tolv {

struct SoundRequest {
    enum class Kind { VoiceWave, VoiceChannel0, VoiceMp3, ClickVoice, Effect };
    Kind kind;
    std::string path;  // Shift-JIS, with the backslash the script's format gives
    int channel = 0;   // the sound-effect channel of Effect
};

struct SoundLayer {
    std::vector<SoundRequest> requests;
    int stops = 0;  // times everything was stopped

    // Voice shortcuts of the execution loop: "voice\NAME.wav" on the wave
    // channel, on sound channel 0, and "voice\NAME.mp3" at the voice volume.
    void PlayVoiceWave(const std::string& path) {
        requests.push_back({SoundRequest::Kind::VoiceWave, path});
    }
    void PlayVoiceOnChannel0(const std::string& path) {
        requests.push_back({SoundRequest::Kind::VoiceChannel0, path});
    }
    void PlayVoiceMp3(const std::string& path) {
        requests.push_back({SoundRequest::Kind::VoiceMp3, path});
    }
    // The click or page voice after a click wait (clickvoice).
    void PlayClickVoice(const std::string& path) {
        requests.push_back({SoundRequest::Kind::ClickVoice, path});
    }
    // A file on a sound-effect channel (an extended button's "S"); an empty
    // name stops the channel.
    void PlayEffect(int channel, const std::string& path) {
        requests.push_back({SoundRequest::Kind::Effect, path, channel});
    }
    // Whether a voice is still playing (auto mode waits for it); nothing
    // plays until the channels exist.
    bool VoicePlaying() const { return false; }
    // Music, every channel and any video, at once.
    void StopAll() { ++stops; }
};

}  // namespace tolv
