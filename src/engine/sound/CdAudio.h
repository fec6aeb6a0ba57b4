#pragma once
// CD audio without discs: track n is the file "cd/trackNN.ogg" (or .flac,
// .mp3, .wav) of the game, loose or archived, or found on the mounted disc
// of the drive the player chose. Its loudness is one virtual volume control
// of 0-65535.
#include <filesystem>
#include <memory>
#include <string>

#include "sound/MusicStream.h"

namespace tolv {

class Engine;

struct CdAudio {
    bool open = false;
    bool openFailed = false;
    bool playing = false;
    int tracks = 0;
    int track = -1;  // the current track; -1 none
    bool loop = false;
    int volume = 65535;      // the CD volume control
    int restoreVolume = -1;  // cdRestoreVolume; -1 none
    int notPlayingTicks = 0;
    std::filesystem::path folder;  // the open "disc": where the track files are
    std::unique_ptr<MusicStream> stream;
    std::filesystem::path tempCopy;
};

// PlayCD: track 0 stops; the current track still playing goes on.
void PlayCD(Engine& e, int track, bool loop);
// StopCD: fading out as set unless CD fades are off.
void StopCD(Engine& e, bool fade = true);
// Stops the track and closes the "device" (CD audio off in the menu).
void CloseCD(Engine& e);
// Starts the current track again (CD audio switched on, or, `reopen`, on
// the drive just chosen).
void RestartCdTrack(Engine& e, bool reopen);
int GetCDVolume(Engine& e);
void SetCDVolume(Engine& e, int value);
// The tick's CD steps: the track decoded ahead, a looping track started again.
void CdTick(Engine& e);

}  // namespace tolv
