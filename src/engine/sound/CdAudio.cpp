/*
 * Plays numbered track files as if they were CD audio, streaming them through one mixer voice.
 * PlayCD records the wanted track and loop flag in e.cd, and StartTrack finds the folder if none
 * is open, drops the old stream and starts the new one. CdTick must then run regularly to keep the
 * stream filled and to restart a looping track. Stopping the sound is separate from forgetting the
 * track, so that a restart still knows what to play.
 */
#include "engine/sound/CdAudio.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/text/Waits.h"
#include "files/Archive.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

constexpr const char* kExtensions[] = {"ogg", "flac", "mp3", "wav"};

// Pads to two digits: track 5 with "ogg" gives cd\track05.ogg.
std::string TrackName(int n, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "cd\\track%02d.%s", n, extension);
    return name;
}

// The mount point of a device, from /proc/self/mounts; empty when unmounted.
std::filesystem::path MountPointOf(const std::string& device) {
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string dev, point;
        fields >> dev >> point;
        if (dev == device) return point;
    }
    return {};
}

// A track's file in the open folder: loose, else (for the game's own tracks)
// a copy out of the archives.
std::optional<std::filesystem::path> TrackFile(Engine& e, int n, bool& copy) {
    copy = false;
    for (const char* ext : kExtensions) {
        if (auto loose = FindGameFile(e.cd.folder, TrackName(n, ext))) return loose;
    }
    if (e.cd.folder != e.gameFolder) return std::nullopt;
    // Reached only when no extension has a loose file, so a loose wav wins over an archived ogg.
    // The caller must delete the extracted file, which `copy` tells it.
    for (const char* ext : kExtensions) {
        if (auto extracted = ExtractToTemp(e.ArchiveFiles(), TrackName(n, ext))) {
            copy = true;
            return extracted;
        }
    }
    return std::nullopt;
}

// Looks in the same places as TrackFile but extracts nothing, so that probing up to 99 numbers
// leaves no temporary files.
bool TrackExists(Engine& e, int n) {
    for (const char* ext : kExtensions) {
        if (FindGameFile(e.cd.folder, TrackName(n, ext))) return true;
        if (e.cd.folder == e.gameFolder && FindEntry(e.ArchiveFiles(), TrackName(n, ext)))
            return true;
    }
    return false;
}

// Opening the "device": the track folder and the number of tracks (the
// highest number present).
bool OpenCd(Engine& e) {
    CdAudio& cd = e.cd;
    cd.folder = e.settings.cdDrive.empty() ? e.gameFolder : MountPointOf(e.settings.cdDrive);
    cd.tracks = 0;
    if (!cd.folder.empty()) {
        // Counting down stops at the first hit, so gaps are counted: files 2, 3 and 7 give 7
        // tracks.
        for (int n = 99; n >= 1 && cd.tracks == 0; --n) {
            if (TrackExists(e, n)) cd.tracks = n;
        }
    }
    cd.open = cd.tracks > 0;
    cd.openFailed = !cd.open;
    return cd.open;
}

void ApplyCdGain(Engine& e) {
    e.sound.mixer.SetGain(Mixer::kCdVoice, static_cast<float>(e.cd.volume) / 65535.0f);
}

// Leaves cd.track, cd.loop and cd.open alone, since StartTrack calls this and then reads them.
// Calling it with nothing playing does no harm.
void StopTrack(Engine& e) {
    CdAudio& cd = e.cd;
    if (cd.playing) LogSound(e, "stop", Mixer::kCdVoice, "track " + std::to_string(cd.track));
    cd.playing = false;
    cd.stream.reset();
    e.sound.mixer.Stop(Mixer::kCdVoice);
    e.sound.mixer.Unload(Mixer::kCdVoice);
    if (!cd.tempCopy.empty()) {
        std::error_code ec;
        std::filesystem::remove(cd.tempCopy, ec);
        cd.tempCopy.clear();
    }
}

void StartTrack(Engine& e) {
    CdAudio& cd = e.cd;
    // The track stays recorded while CD audio is off, so RestartCdTrack can start it later.
    if (!e.settings.cdAudioOn) return;
    if (!cd.open) {
        // The open is tried again every 10 ms, 50 times, before giving up.
        for (int attempt = 0; attempt <= 50 && !OpenCd(e); ++attempt)
            Pause(e, 10);
        if (!cd.open) {
            LogSound(e, "load-failed", Mixer::kCdVoice, "no CD tracks");
            return;
        }
    }
    StopTrack(e);
    if (cd.tracks == 1) return;  // a disc of one track plays nothing
    // A number past the end plays the last track: 12 of 8 plays 8, while cd.track stays 12.
    const int n = std::min(cd.track, cd.tracks);
    bool copy = false;
    auto file = TrackFile(e, n, copy);
    if (!file) {
        LogSound(e, "load-failed", Mixer::kCdVoice, "track " + std::to_string(n) + ": missing");
        return;
    }
    // Recorded before the file is read, so that StopTrack deletes the copy if opening fails.
    if (copy) cd.tempCopy = *file;
    auto bytes = ReadWholeFile(*file);
    auto stream = std::make_unique<MusicStream>();
    std::string why = bytes ? "" : "cannot be read";
    if (!bytes || !stream->Open(std::move(*bytes), why)) {
        StopTrack(e);
        ThrowScriptFault("CD-DA再生エラー", why);
    }
    InitSound(e);
    cd.stream = std::move(stream);
    e.sound.mixer.StartStream(Mixer::kCdVoice);
    ApplyCdGain(e);
    TopUpStream(e.sound.mixer, Mixer::kCdVoice, *cd.stream);
    cd.playing = true;
    cd.notPlayingTicks = 0;
    LogSound(e, "play", Mixer::kCdVoice,
             "track " + std::to_string(n) + (cd.loop ? " loop" : " once"));
}

// Both tests are needed: cd.playing stays set after the sound runs out, until StopTrack clears it.
bool TrackSounding(Engine& e) {
    return e.cd.playing && e.sound.mixer.Sounding(Mixer::kCdVoice);
}

}  // namespace

int GetCDVolume(Engine& e) {
    return e.cd.volume;
}

void SetCDVolume(Engine& e, int value) {
    e.cd.volume = std::clamp(value, 0, 65535);
    ApplyCdGain(e);
}

void StopCD(Engine& e, bool fade) {
    CdAudio& cd = e.cd;
    if (cd.track == -1) return;
    // Cleared before the fade, so a CdTick during its waits cannot restart a looping track and a
    // nested StopCD returns at once.
    cd.track = -1;
    if (fade && e.defs.sound.cdFadeOutTime > 0 && !e.cdFadeOff && e.settings.cdAudioOn &&
        cd.playing) {
        // 99 steps down from the volume, then the volume is put back a
        // second after the stop.
        const int v = GetCDVolume(e);
        // A fade time of 2000 gives steps of 20 ms; times under 100 still get 1 ms.
        const int step = std::max(1, e.defs.sound.cdFadeOutTime / 100);
        LogSound(e, "fade-out", Mixer::kCdVoice,
                 std::to_string(e.defs.sound.cdFadeOutTime) + " ms");
        // The volume comes back however the fade ends (a request may end
        // its wait).
        struct VolumeBack {
            Engine& e;
            int volume;
            ~VolumeBack() { SetCDVolume(e, volume); }
        } back{e, v};
        Wait wait(e, WaitAccepts::Input);
        for (int k = 99; k >= 1; --k) {
            const uint32_t start = e.platform.host.Now();
            // Scaled from the starting volume, not the last step: 65535 goes to 64879 first and
            // ends at 655.
            SetCDVolume(e, v * k / 100);
            wait.FadeStep(start, step);
        }
        StopTrack(e);
        wait.TurnFor(1000);
        return;
    }
    StopTrack(e);
}

void PlayCD(Engine& e, int track, bool loop) {
    CdAudio& cd = e.cd;
    if (track == 0) {
        StopCD(e);
        return;
    }
    if (track == cd.track && TrackSounding(e)) return;
    // This may block for the whole fade and resets cd.track to -1, so the new track is stored
    // after it.
    StopCD(e);
    cd.track = track;
    cd.loop = loop;
    StartTrack(e);
}

void CloseCD(Engine& e) {
    StopTrack(e);
    e.cd.track = -1;
    // Makes the next StartTrack search for the folder and count the tracks again.
    e.cd.open = false;
}

void RestartCdTrack(Engine& e, bool reopen) {
    if (reopen) e.cd.open = false;
    if (e.cd.track != -1) StartTrack(e);
}

void CdTick(Engine& e) {
    CdAudio& cd = e.cd;
    if (cd.stream) {
        TopUpStream(e.sound.mixer, Mixer::kCdVoice, *cd.stream);
        // The decoder finishes before the mixer has played what is queued, so only the stream goes
        // here and cd.playing stays set.
        if (cd.stream->AtEnd()) cd.stream.reset();
    }
    if (!cd.loop || cd.track == -1) return;
    // A looping track that has ended starts again (the completion notice);
    // one found not playing on more than ten ticks too.
    if (cd.playing && e.sound.mixer.TakeEnded(Mixer::kCdVoice)) {
        StartTrack(e);
        return;
    }
    if (TrackSounding(e)) return;
    // The eleventh such tick restarts the track. The count is cleared here because StartTrack
    // resets it only on success; a failed start is thus tried again after eleven more.
    if (++cd.notPlayingTicks > 10) {
        cd.notPlayingTicks = 0;
        StartTrack(e);
    }
}

}  // namespace tolv
