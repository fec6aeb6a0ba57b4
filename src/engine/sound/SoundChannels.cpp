/*
 * Turns the script's file names into sound: a name is found loose or in the archives, expanded by
 * a plug-in if its extension needs one, and loaded into a mixer channel or the wave player. Long
 * files on channels 0-49 are streamed, so SoundTick has to run regularly to decode ahead; other
 * sounds are decoded whole. The same tick notices ended one-shots and restarts a looping wave.
 * State lives in e.sound, whose flags decide what is topped up, waited for or stopped. The output
 * opens at first use through InitSound.
 */
#include "engine/sound/SoundChannels.h"

#include <algorithm>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/plugin/PluginCalls.h"
#include "files/Archive.h"
#include "files/GameFiles.h"
#include "sound/SoundDecoder.h"

namespace tolv {
namespace {

bool IsOgg(const std::filesystem::path& path) {
    const std::string name = AsciiLower(path.filename().string());
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "ogg") == 0;
}

// The text after the last ".", lower-cased.
std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : AsciiLower(name.substr(dot + 1));
}

bool Skipping(const Engine& e) {
    return e.input.skipMode && !e.defs.sound.waveDuringSkip;
}

// Where a file named by the script is: loose, or a copy out of the
// archives (`copy` set, to delete afterwards).
std::optional<std::filesystem::path> Locate(Engine& e, const std::string& name, bool& copy) {
    // A loose file wins over an archived one and must not be deleted, so `copy` stays false for
    // it.
    copy = false;
    if (auto loose = FindGameFile(e.gameFolder, name)) return loose;
    auto extracted = ExtractToTemp(e.ArchiveFiles(), name);
    copy = extracted.has_value();
    return extracted;
}

[[noreturn]] void CannotOpen(Engine& e, const std::string& name) {
    ThrowScriptFault("ロードエラー", Format("ファイル%sを開けません。", SjisToUtf8(name).c_str()));
}

void Remove(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// A file with an extension other than the directly readable ones goes
// through the sound-press plug-in its registration names, which expands it
// into TempFolder/Tolvtmp.wav: `file` then names that copy, and a copy out
// of an archive it was made from is deleted. A registration whose plug-in
// or expand entry is missing ends silently; no registration at all is the
// missing-file case.
enum class Readable { Yes, Expanded, Silent, Missing };
Readable CheckExtension(Engine& e, const std::string& name, bool oggToo,
                        std::filesystem::path& file, bool& copy) {
    const std::string ext = ExtensionOf(name);
    if (ext == "wav" || (oggToo && ext == "ogg")) return Readable::Yes;
    for (const std::string& entry : e.defs.sound.soundPress) {
        // An entry splits at its last bar: with "x.dll|abc", a file "se.ABC" selects "x.dll". The
        // entry's extension is compared as written, so it must be lower case to match.
        const size_t bar = entry.rfind('|');
        if (bar == std::string::npos || entry.substr(bar + 1) != ext) continue;
        const std::filesystem::path expanded = e.tempFolder / "Tolvtmp.wav";
        if (!ExpandWithPlugin(e, entry.substr(0, bar), file, expanded)) {
            LogSound(e, "load-failed", -1,
                     SjisToUtf8(name) + ": the sound-press plug-in cannot be used");
            return Readable::Silent;
        }
        // The source copy goes before `file` is redirected, since its path would be lost
        // afterwards. `copy` becomes true even for a loose source: it now refers to the expanded
        // file, so the caller deletes that and not the game's own.
        if (copy) Remove(file);
        file = expanded;
        copy = true;
        return Readable::Expanded;
    }
    return Readable::Missing;
}

void ApplyGain(Engine& e, int ch) {
    e.sound.mixer.SetGain(ch, GainOf(e.sound.channels[static_cast<size_t>(ch)].attenuation));
}

}  // namespace

std::string SoundPressPlugin(const Engine& e, const std::string& extension) {
    for (const std::string& entry : e.defs.sound.soundPress) {
        const size_t bar = entry.rfind('|');
        if (bar != std::string::npos && entry.compare(bar + 1, std::string::npos, extension) == 0)
            return entry.substr(0, bar);
    }
    return {};
}

void LogSound(Engine& e, const char* what, int channel, const std::string& detail) {
    e.sound.log.push_back(SoundEvent{e.platform.host.Now(), what, channel, detail});
}

// Both outcomes are remembered, so a failed opening is not tried again at each sound. The callback
// holds a reference to the engine's mixer, so the output has to be closed before the engine goes
// away.
bool InitSound(Engine& e) {
    SoundChannels& s = e.sound;
    if (s.initialised) return true;
    if (s.initFailed) return false;
    Mixer& mixer = s.mixer;
    if (!e.platform.audio.OpenAudio(
            [&mixer](float* out, int frames) { mixer.Render(out, frames); })) {
        s.initFailed = true;
        LogSound(e, "no-output", -1);
        return false;
    }
    s.initialised = true;
    s.openedAt = e.platform.host.Now();
    for (SoundChannel& c : s.channels)
        c.attenuation = 0;
    return true;
}

void TopUpChannel(Engine& e, int ch, size_t ahead) {
    SoundChannel& c = e.sound.channels[static_cast<size_t>(ch)];
    if (!c.stream || !c.playing) return;
    Mixer& mixer = e.sound.mixer;
    int emptyRounds = 0;  // a looping file that gives nothing is not started again for ever
    while (mixer.StreamAhead(ch) < ahead) {
        // A one-shot closes its stream here but stays marked as playing until ChannelPlaying sees
        // the mixer's end. A looping file is rewound with emptyRounds going from 0 to 1; if no
        // piece follows before the next end, 1 > 0 closes it. A piece resets the count, so normal
        // loops go on.
        if (c.stream->AtEnd()) {
            if (!c.looping || emptyRounds++ > 0) {
                mixer.CloseStream(ch);
                return;
            }
            c.stream->Rewind();
        }
        if (auto piece = c.stream->Next(8192)) {
            mixer.AppendStream(ch, std::move(piece));
            emptyRounds = 0;
        }
    }
}

bool LoadChannel(Engine& e, int ch, const std::filesystem::path& path, const std::string& name) {
    if (!InitSound(e)) return false;
    // Stopping first also drops an old stream, so the test of c.stream below sees only one opened
    // by this call. A load that fails later leaves the channel empty.
    StopChannel(e, ch);
    const std::string shown = name.empty() ? path.filename().string() : name;
    SoundChannels& s = e.sound;
    SoundChannel& c = s.channels[static_cast<size_t>(ch)];
    // The intro-and-loop channels (50, 51) hand over at the sample, and an
    // Ogg file goes to its own decoder: both are decoded whole.
    if (ch < 50 && !IsOgg(path)) c.stream = WavStream::OpenIfLong(path);
    if (c.stream) {
        ApplyGain(e, ch);
        c.loaded = true;
        c.file = shown;
        LogSound(e, "load", ch, shown + " (streamed)");
        return true;
    }
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        LogSound(e, "load-failed", ch, shown + ": cannot be read");
        return false;
    }
    DecodedSound sound = e.sound.decoded.Get(*bytes, IsOgg(path));
    if (!sound.data) {
        LogSound(e, "load-failed", ch, shown + ": " + sound.why);
        return false;
    }
    s.mixer.Load(ch, std::move(sound.data));
    ApplyGain(e, ch);
    c.loaded = true;
    c.file = shown;
    LogSound(e, "load", ch, shown);
    return true;
}

void PlayChannel(Engine& e, int ch, bool loop) {
    SoundChannels& s = e.sound;
    SoundChannel& c = s.channels[static_cast<size_t>(ch)];
    // An end left over from the previous sound would otherwise make ChannelPlaying stop the new
    // one at once.
    s.mixer.ClearEnded(ch);
    c.looping = loop;
    c.playing = true;
    // Each play on channels 0-49 takes the user's setting again, replacing a SetChannelVolume
    // value: channel 7 set to 30 plays at 10 if seVolume is 10. Channels 50 and 51 keep theirs.
    if (ch == 0) c.attenuation = e.settings.voiceVolume;
    if (ch >= 1 && ch <= 49) c.attenuation = e.settings.seVolume;
    ApplyGain(e, ch);
    if (!c.loaded) return;
    if (c.stream) {
        // A replay has to begin at the start of the file. Asking for 1 frame decodes just enough
        // to begin; the tick builds the full lead.
        c.stream->Rewind();
        s.mixer.StartStream(ch);
        TopUpChannel(e, ch, 1);
    } else {
        s.mixer.Play(ch, loop);
    }
    LogSound(e, "play", ch, loop ? "loop" : "once");
    if (ch == 0) PublishMusicInputs(e);  // the music is lowered from now on
}

void StopChannel(Engine& e, int ch) {
    SoundChannel& c = e.sound.channels[static_cast<size_t>(ch)];
    c.playing = false;
    if (!c.loaded) return;
    c.loaded = false;
    c.stream.reset();
    e.sound.mixer.Stop(ch);
    e.sound.mixer.Unload(ch);
    LogSound(e, "stop", ch);
}

// More than a query: TakeEnded consumes the end mark and the channel is unloaded in the same call,
// so later calls answer false from `playing`. Looping channels answer false, or a wait for them
// would not finish.
bool ChannelPlaying(Engine& e, int ch) {
    SoundChannels& s = e.sound;
    const SoundChannel& c = s.channels[static_cast<size_t>(ch)];
    if (!s.initialised || !c.playing || c.looping) return false;
    if (!s.mixer.TakeEnded(ch)) return true;
    LogSound(e, "end", ch);
    StopChannel(e, ch);
    return false;
}

void SetChannelVolume(Engine& e, int ch, int attenuation) {
    e.sound.channels[static_cast<size_t>(ch)].attenuation = attenuation;
    ApplyGain(e, ch);
    LogSound(e, "volume", ch, std::to_string(attenuation));
}

void StartSoundThread(Engine& e) {
    if (e.sound.threadStarted) return;
    e.sound.threadStarted = true;
    // The thread touches only the music level and the mixer, never the
    // engine: an idle pass (no ducking) comes again after 50 ms.
    e.platform.audio.StartSoundThread(
        [&level = e.music.level, &mixer = e.sound.mixer](uint32_t now) {
            const uint32_t pause = level.DuckingPass(mixer, now);
            return pause != 0 ? pause : 50u;
        });
}

void StopAllSound(Engine& e) {
    // At once: the music's fade-out time is held at 0 meanwhile.
    const int fade = e.music.fadeOutTime;
    e.music.fadeOutTime = 0;
    const int cdFade = e.defs.sound.cdFadeOutTime;
    e.defs.sound.cdFadeOutTime = 0;
    StopAllMusic(e, true);
    e.music.fadeOutTime = fade;
    e.defs.sound.cdFadeOutTime = cdFade;
    StopWave(e);
    for (int ch = 0; ch < SoundChannels::kChannels; ++ch)
        StopChannel(e, ch);
}

void ShutdownSound(Engine& e) {
    // The thread goes first because it uses the mixer that the following steps empty.
    e.platform.audio.StopSoundThread();
    e.sound.threadStarted = false;
    StopAllSound(e);
    if (e.sound.initialised) e.platform.audio.CloseAudio();
    e.sound.initialised = false;
}

void PlayDwave(Engine& e, int ch, bool loop) {
    PlayChannel(e, ch, loop);
}

void StopDwave(Engine& e, int ch) {
    StopChannel(e, ch);
}

namespace {

// StartDwave and LoadDwave: the file into the channel, then played or not.
void DwaveLoad(Engine& e, int ch, const std::string& name, bool play, bool loop) {
    // The old sound stops before the early return, so an empty name, sound switched off or skip
    // mode silences the channel.
    StopDwave(e, ch);
    if (name.empty() || !e.settings.soundOn || Skipping(e)) return;
    const bool excused = e.defs.pictures.noLoadError || (play && e.defs.sound.noDwaveError);
    bool copy = false;
    auto file = Locate(e, name, copy);
    if (!file) {
        if (excused) return;
        CannotOpen(e, name);
    }
    const Readable readable = CheckExtension(e, name, true, *file, copy);
    if (readable == Readable::Silent || readable == Readable::Missing) {
        // In both cases `file` is still what Locate found, as CheckExtension redirects it only on
        // success. A silent failure ends quietly even when load errors are on.
        if (copy) Remove(*file);
        if (readable == Readable::Silent || excused) return;
        CannotOpen(e, name);
    }
    const bool loaded = LoadChannel(e, ch, *file, SjisToUtf8(name));
    if (copy) Remove(*file);
    if (loaded && play) PlayChannel(e, ch, loop);
}

}  // namespace

void StartDwave(Engine& e, int ch, const std::string& name, bool loop) {
    DwaveLoad(e, ch, name, true, loop);
    // Set even when nothing was loaded: channel 0 was stopped, so VoicePlaying then answers false
    // rather than asking the wave player.
    if (ch == 0) e.sound.voiceOnWavePlayer = false;
}

void LoadDwave(Engine& e, int ch, const std::string& name) {
    DwaveLoad(e, ch, name, false, false);
}

void StopWave(Engine& e) {
    WavePlayer& w = e.sound.wave;
    // The fields are cleared even when nothing is open, because StartWave fills in name, loop and
    // temp file before it knows whether the sound can play.
    w.mode = 0;
    if (w.open) {
        e.sound.mixer.Stop(Mixer::kWaveVoice);
        e.sound.mixer.Unload(Mixer::kWaveVoice);
        LogSound(e, "stop", -1);
    }
    w.open = false;
    if (!w.tempFile.empty()) Remove(w.tempFile);
    w.tempFile.clear();
    w.name.clear();
    w.loop = false;
    w.path.clear();
}

void StartWave(Engine& e, const std::string& name, bool loop) {
    StopWave(e);
    if (name.empty() || !e.settings.soundOn || Skipping(e)) return;
    WavePlayer& w = e.sound.wave;
    bool copy = false;
    auto file = Locate(e, name, copy);
    if (!file) {
        if (e.defs.pictures.noLoadError) return;
        CannotOpen(e, name);
    }
    const Readable readable = CheckExtension(e, name, false, *file, copy);
    // Recorded before the failure checks so that the StopWave below deletes the copy; on success
    // it stays until the next StopWave.
    if (copy) w.tempFile = *file;
    if (readable == Readable::Silent || readable == Readable::Missing) {
        StopWave(e);
        if (readable == Readable::Silent || e.defs.pictures.noLoadError) return;
        CannotOpen(e, name);
    }
    // These are set before the output is opened, so a save can still record the wave when no sound
    // can be produced.
    w.path = file->string();
    w.name = name;
    w.loop = loop;
    w.mode = loop ? 1 : 0;
    e.sound.voiceOnWavePlayer = true;
    if (!InitSound(e)) return;
    auto bytes = ReadWholeFile(*file);
    DecodedSound sound =
        bytes ? e.sound.decoded.Get(*bytes, false) : DecodedSound{nullptr, "cannot be read"};
    if (!sound.data) {
        LogSound(e, "load-failed", -1, SjisToUtf8(name) + ": " + sound.why);
        return;
    }
    Mixer& mixer = e.sound.mixer;
    mixer.Load(Mixer::kWaveVoice, std::move(sound.data));
    mixer.SetGain(Mixer::kWaveVoice, 1.0f);
    mixer.ClearEnded(Mixer::kWaveVoice);
    // A looping wave is played once at a time and started again by the
    // tick once it has stopped, as the player does.
    mixer.Play(Mixer::kWaveVoice, false);
    w.open = true;
    LogSound(e, "play", -1, SjisToUtf8(name) + (loop ? " loop" : " once"));
}

bool WavePlaying(Engine& e) {
    const WavePlayer& w = e.sound.wave;
    if (w.mode == 1 || !w.open) return false;
    return e.sound.mixer.Sounding(Mixer::kWaveVoice);
}

bool VoicePlaying(Engine& e) {
    if (e.music.holdsVoice) return MusicPlaying(e);
    return e.sound.voiceOnWavePlayer ? WavePlaying(e) : ChannelPlaying(e, 0);
}

void PlayInterfaceVoice(Engine& e, const std::string& name) {
    if (InitSound(e)) {
        // Channel 10 plays at seVolume, not at the voice volume, and StartDwave leaves
        // voiceOnWavePlayer alone for it, so VoicePlaying does not report it.
        StartDwave(e, 10, name, false);
    } else {
        StartWave(e, name, false);
    }
}

void SoundTick(Engine& e) {
    MusicTick(e);
    SoundChannels& s = e.sound;
    // ChannelPlaying is called for its side effect of releasing an ended channel. This runs before
    // the top-up, so a released channel has no stream left to fill.
    for (int ch = 0; ch <= 48; ++ch) {
        const SoundChannel& c = s.channels[static_cast<size_t>(ch)];
        if (c.playing && !c.looping) ChannelPlaying(e, ch);
    }
    for (int ch = 0; ch < 50; ++ch)
        TopUpChannel(e, ch);
    WavePlayer& w = s.wave;
    // A one-shot stays open after its end, keeping its name and temp file until StopWave. A loop
    // replays the sound already loaded.
    if (w.open && s.mixer.TakeEnded(Mixer::kWaveVoice)) {
        LogSound(e, "end", -1);
        if (w.mode == 1) {
            s.mixer.Play(Mixer::kWaveVoice, false);
            LogSound(e, "play", -1, SjisToUtf8(w.name) + " again");
        }
    }
}

}  // namespace tolv
