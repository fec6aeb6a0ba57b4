#include "engine/sound/Music.h"

#include <algorithm>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/sound/Midi.h"
#include "engine/text/Waits.h"
#include "engine/video/MoviePlayer.h"
#include "files/Archive.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

// A music file: loose, or a copy out of the archives (`copy` set).
std::optional<std::filesystem::path> ResolveMusic(Engine& e, const std::string& name, bool& copy) {
    copy = false;
    if (auto loose = FindGameFile(e.gameFolder, name)) return loose;
    auto extracted = ExtractToTemp(e.ArchiveFiles(), name);
    copy = extracted.has_value();
    if (!extracted && !e.defs.pictures.noLoadError) {
        ThrowScriptFault("ロードエラー",
                         Format("ファイル%sを開けません。", SjisToUtf8(name).c_str()));
    }
    return extracted;
}

void Remove(std::filesystem::path& path) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    path.clear();
}

void TopUp(Engine& e) {
    MusicState& m = e.music;
    if (!m.stream) return;
    TopUpStream(e.sound.mixer, Mixer::kMusicVoice, *m.stream);
    if (m.stream->AtEnd()) m.stream.reset();
}

// Stops the file and forgets it, at once.
void ReleaseMusic(Engine& e) {
    MusicState& m = e.music;
    if (m.active) LogSound(e, "stop", Mixer::kMusicVoice, SjisToUtf8(m.file));
    m.active = false;
    m.loop = false;
    m.stream.reset();
    e.sound.mixer.Stop(Mixer::kMusicVoice);
    e.sound.mixer.Unload(Mixer::kMusicVoice);
    Remove(m.tempCopy);
    m.file.clear();
}

// The fade's time, shortened to an eighth while the player skips.
int FadeTime(Engine& e, int time) {
    return PlayerSkipping(e) ? time / 8 : time;
}

// A blocking fade of an attenuation from `from` to `to` (up or down): each
// step waits 2 ms and handles one message, then sleeps the rest of the step
// time; a step that overruns doubles the increment and the step time.
template <typename Apply>
void Fade(Engine& e, int from, int to, int stepTime, Apply apply) {
    Wait wait(e, WaitAccepts::Input);
    int increment = 1;
    int a = from;
    while (a != to) {
        const uint32_t start = e.platform.host.Now();
        a = from < to ? std::min(to, a + increment) : std::max(to, a - increment);
        apply(a);
        if (wait.FadeStep(start, stepTime) < 1) {
            increment *= 2;
            stepTime *= 2;
        }
    }
}

int StepTime(int time, int start) {
    return start >= 100 || time <= 0 ? 10 : time / (100 - start);
}

// The fade-running flag, cleared however the fade ends.
struct FadeRunning {
    explicit FadeRunning(MusicState& m) : m_(m) { m_.level.SetFading(true); }
    ~FadeRunning() { m_.level.SetFading(false); }
    MusicState& m_;
};

// The intro-and-loop channels record what the mixer did at the intro's
// last sample: the loop took over.
void NoteIntroHandOver(Engine& e) {
    SoundChannels& s = e.sound;
    if (s.introState != 1 || !s.mixer.ChainFired(50)) return;
    SoundChannel& loop = s.channels[51];
    loop.looping = true;
    loop.playing = true;
    s.introState = 2;
}

}  // namespace

void SetMusicVolume(Engine& e, int attenuation) {
    e.music.level.Set(e.sound.mixer, attenuation, !e.music.holdsVoice);
    e.sound.channels[50].attenuation = e.sound.channels[51].attenuation = attenuation;
    SetMovieVolume(e, attenuation);
}

int MusicAttenuation(const Engine& e) {
    return e.music.level.Attenuation();
}

void PublishMusicInputs(Engine& e) {
    const MusicState& m = e.music;
    const SoundChannel& voice = e.sound.channels[0];
    MusicLevel::Inputs in;
    in.ducking = m.downMode && !MovieGraphActive(e) && !e.requests.quit;
    in.holdsVoice = m.holdsVoice;
    in.voiceOneShot = voice.playing && !voice.looping;
    in.normal = e.settings.bgmVolume;
    m.level.Publish(in);
}

void StopMusic(Engine& e) {
    MusicState& m = e.music;
    if (!m.active) return;
    if (m.fadeOutTime > 0 && !m.holdsVoice) {
        const int start = MusicAttenuation(e);
        const int time = FadeTime(e, m.fadeOutTime);
        LogSound(e, "fade-out", Mixer::kMusicVoice, std::to_string(time) + " ms");
        {
            FadeRunning running(m);
            Fade(e, start, 100, StepTime(time, start), [&e](int a) { SetMusicVolume(e, a); });
            SetMusicVolume(e, start);  // the music volume keeps its value
        }
    }
    ReleaseMusic(e);
}

void StartMusic(Engine& e, const std::string& name, bool loop) {
    MusicState& m = e.music;
    StopMusic(e);
    m.loop = false;
    if (name.empty()) return;
    m.file = name;
    bool copy = false;
    auto path = ResolveMusic(e, name, copy);
    if (!path) return;
    if (copy) m.tempCopy = *path;
    // A file the player cannot read plays nothing, as a graph that cannot
    // render it.
    auto bytes = ReadWholeFile(*path);
    std::unique_ptr<SoundSource> stream;
    std::string why = bytes ? "" : "cannot be read";
    if (bytes && bytes->compare(0, 4, "MThd") == 0) {
        stream = e.midi.synth.Open(*bytes, why);  // a Standard MIDI file
    } else if (bytes) {
        auto file = std::make_unique<MusicStream>();
        if (file->Open(std::move(*bytes), why)) stream = std::move(file);
    }
    if (!stream) {
        LogSound(e, "load-failed", Mixer::kMusicVoice, SjisToUtf8(name) + ": " + why);
        m.active = true;  // stopped and forgotten as a silent graph would be
        m.loop = loop;
        return;
    }
    InitSound(e);
    m.stream = std::move(stream);
    m.active = true;
    const int target = m.holdsVoice ? e.settings.voiceVolume : MusicAttenuation(e);
    e.sound.mixer.StartStream(Mixer::kMusicVoice);
    // One piece now, so that the music starts at once; the tick decodes
    // the rest ahead.
    TopUpStream(e.sound.mixer, Mixer::kMusicVoice, *m.stream, 1);
    LogSound(e, "play", Mixer::kMusicVoice, SjisToUtf8(name) + (loop ? " loop" : " once"));
    if (e.defs.sound.bgmFadeInTime <= 0) {
        SetMusicVolume(e, target);
    } else {
        const int time = FadeTime(e, e.defs.sound.bgmFadeInTime);
        LogSound(e, "fade-in", Mixer::kMusicVoice, std::to_string(time) + " ms");
        FadeRunning running(m);
        m.level.Apply(e.sound.mixer, 100);
        Fade(e, 100, target, StepTime(time, target),
             [&e](int a) { e.music.level.Apply(e.sound.mixer, a); });
        SetMusicVolume(e, target);
    }
    m.loop = loop;
}

void StopIntroLoop(Engine& e) {
    MusicState& m = e.music;
    SoundChannels& s = e.sound;
    if (m.introName.empty()) return;
    NoteIntroHandOver(e);
    if (m.fadeOutTime > 0) {
        const int ch = s.introState == 2 ? 51 : 50;
        // With bgmdownmode the ducking pass sets these gains from the level.
        const int start =
            m.downMode ? MusicAttenuation(e) : s.channels[static_cast<size_t>(ch)].attenuation;
        const int time = FadeTime(e, m.fadeOutTime);
        FadeRunning running(m);
        Fade(e, start, 100, StepTime(time, start), [&e, ch](int a) {
            e.sound.channels[static_cast<size_t>(ch)].attenuation = a;
            e.sound.mixer.SetGain(ch, GainOf(a));
        });
        s.channels[static_cast<size_t>(ch)].attenuation = start;
    }
    s.introState = 0;
    s.mixer.ChainOnEnd(50, -1);
    StopChannel(e, 51);
    StopChannel(e, 50);
    Remove(m.introCopy);
    Remove(m.loopCopy);
    m.introName.clear();
    m.loopName.clear();
}

void StartIntroLoop(Engine& e, const std::string& intro, const std::string& loop) {
    MusicState& m = e.music;
    SoundChannels& s = e.sound;
    StopIntroLoop(e);
    if (intro.empty()) return;
    bool introIsCopy = false, loopIsCopy = false;
    auto introPath = ResolveMusic(e, intro, introIsCopy);
    auto loopPath = ResolveMusic(e, loop, loopIsCopy);
    m.introName = intro;
    m.loopName = loop;
    if (introIsCopy) m.introCopy = *introPath;
    if (loopIsCopy) m.loopCopy = *loopPath;
    if (!introPath || !loopPath) return;
    LoadChannel(e, 50, *introPath, SjisToUtf8(intro));
    LoadChannel(e, 51, *loopPath, SjisToUtf8(loop));
    const int level = MusicAttenuation(e);
    for (int ch : {50, 51}) {
        s.channels[static_cast<size_t>(ch)].attenuation = level;
        s.mixer.SetGain(ch, GainOf(level));
    }
    // The mixer starts the loop at the sample after the intro's last.
    s.mixer.ChainOnEnd(50, 51);
    PlayChannel(e, 50, false);
    s.introState = 1;
}

void StopAllMusic(Engine& e, bool withSounds) {
    StopIntroLoop(e);
    e.music.loop = false;
    e.sound.wave.mode = 0;
    e.cd.loop = false;
    StopCD(e);
    e.midi.loop = false;
    StopMIDI(e);
    if (withSounds) {
        for (int ch = 0; ch < SoundChannels::kChannels; ++ch) {
            if (e.sound.channels[static_cast<size_t>(ch)].looping) StopChannel(e, ch);
        }
    }
    StopMusic(e);
    StopMovies(e);
}

void PlayMusicVoice(Engine& e, const std::string& name) {
    e.music.holdsVoice = true;
    SetMusicVolume(e, e.settings.voiceVolume);
    StartMusic(e, name, false);
    e.sound.voiceOnWavePlayer = true;
}

bool MusicPlaying(Engine& e) {
    return e.music.active && e.sound.mixer.Sounding(Mixer::kMusicVoice);
}

void MusicTick(Engine& e) {
    MusicState& m = e.music;
    NoteIntroHandOver(e);
    PublishMusicInputs(e);
    CdTick(e);
    MidiTick(e);
    RewindEndedLoop(e);
    TopUp(e);
    if (m.active && m.loop && e.sound.mixer.TakeEnded(Mixer::kMusicVoice)) {
        const int fade = m.fadeOutTime;
        const std::string file = m.file;
        m.fadeOutTime = 0;  // held at 0 for the restart
        StartMusic(e, file, true);
        m.fadeOutTime = fade;
    }
}

}  // namespace tolv
