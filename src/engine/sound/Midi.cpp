/*
 * Plays one MIDI song at a time on the mixer's MIDI voice and owns the synthesizer that renders
 * it, which background music also borrows through MidiSynth::Open. PlayMIDI stops the previous
 * song, settles on a readable file (loose, extracted or expanded by a plug-in) and hands it to
 * StartSong, which opens the song and renders its first piece. MidiTick must then run regularly to
 * keep the voice fed, restart loops and drop an idle synthesizer. The state lives in e.midi, where
 * `open` can be true without a song, since a file that fails to load stays open and silent until
 * StopMIDI.
 */
#include "engine/sound/Midi.h"

#include <cstdlib>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/plugin/PluginCalls.h"
#include "files/Archive.h"
#include "files/GameFiles.h"
#include "platform/Modules.h"
#include "sound/MidiBackend.h"
#include "sound/StandardMidi.h"

namespace tolv {
namespace {

const char* SoundfontPath() {
    // A variable that is set but empty counts as unset.
    const char* chosen = std::getenv("TOLVARINE_SOUNDFONT");
    return chosen && *chosen ? chosen : "/usr/share/sounds/sf2/default-GM.sf2";
}

// A song keeps the synthesizer it plays on: releasing the idle synthesizer
// (no `midi` song for a while) must not free it under the background
// music, which plays its MIDI files on the same synthesizer.
class HeldSong : public SoundSource {
  public:
    HeldSong(std::shared_ptr<MidiBackend> backend, std::unique_ptr<SoundSource> song)
        : backend_(std::move(backend)), song_(std::move(song)) {}
    std::shared_ptr<const SoundData> Next(size_t frames) override { return song_->Next(frames); }
    bool AtEnd() const override { return song_->AtEnd(); }

  private:
    std::shared_ptr<MidiBackend> backend_;  // goes after the song
    std::unique_ptr<SoundSource> song_;
};

}  // namespace

// `tried` latches the first attempt, so a failed creation is not repeated for every song;
// `failure` keeps its reason for later callers.
struct MidiSynth::Impl {
    std::shared_ptr<MidiBackend> backend;
    bool tried = false;
    std::string failure;
};

MidiSynth::MidiSynth() : impl_(std::make_unique<Impl>()) {}
MidiSynth::~MidiSynth() = default;

bool MidiSynth::Ready(std::string& why) {
    Impl& m = *impl_;
    if (!m.tried) {
        m.tried = true;
        const auto create =
            reinterpret_cast<MidiBackendFactory>(ModuleEntry(kMidiModule, kMidiEntry, m.failure));
        if (create) m.backend.reset(create(Mixer::kRate, SoundfontPath(), &m.failure));
    }
    why = m.failure;
    return m.backend != nullptr;
}

bool MidiSynth::Loaded() const {
    return impl_->backend != nullptr;
}

void MidiSynth::Release() {
    // With no backend the state is kept, so a recorded failure survives.
    if (!impl_->backend) return;
    // A fresh Impl also clears `tried`, which lets the next Ready build a new backend. A HeldSong
    // still playing keeps the old one alive, so two can exist for a time.
    impl_ = std::make_unique<Impl>();
}

std::unique_ptr<SoundSource> MidiSynth::Open(const std::string& bytes, std::string& why) {
    if (!Ready(why)) return nullptr;
    const auto checked = StandardMidiForSynth(bytes, why);
    if (!checked) return nullptr;
    std::unique_ptr<SoundSource> song = impl_->backend->Open(*checked, why);
    if (!song) return nullptr;
    return std::make_unique<HeldSong>(impl_->backend, std::move(song));
}

void StopMIDI(Engine& e) {
    MidiPlayer& m = e.midi;
    // PlayMIDI sets `open` before anything can fail on the chosen file, so this test does not skip
    // the cleanup of a temporary copy.
    if (!m.open) return;
    LogSound(e, "stop", Mixer::kMidiVoice, SjisToUtf8(m.name));
    m.song.reset();
    e.sound.mixer.Stop(Mixer::kMidiVoice);
    e.sound.mixer.Unload(Mixer::kMidiVoice);
    if (!m.tempCopy.empty()) {
        std::error_code ec;
        // The error_code overload keeps a failed deletion from throwing.
        std::filesystem::remove(m.tempCopy, ec);
        m.tempCopy.clear();
    }
    m.open = false;
    m.name.clear();
}

namespace {

// Loads and starts the stored song; silent (with a log line) when it cannot.
void StartSong(Engine& e, const std::filesystem::path& file) {
    MidiPlayer& m = e.midi;
    auto bytes = ReadWholeFile(file);
    std::string why = bytes ? "" : "cannot be read";
    auto song = bytes ? m.synth.Open(*bytes, why) : nullptr;
    if (!song) {
        LogSound(e, "load-failed", Mixer::kMidiVoice, SjisToUtf8(m.name) + ": " + why);
        return;
    }
    InitSound(e);
    m.song = std::move(song);
    m.lastPlayed = e.platform.host.Now();
    e.sound.mixer.StartStream(Mixer::kMidiVoice);
    e.sound.mixer.SetGain(Mixer::kMidiVoice, 1.0f);
    TopUpStream(e.sound.mixer, Mixer::kMidiVoice, *m.song);
    LogSound(e, "play", Mixer::kMidiVoice, SjisToUtf8(m.name) + (m.loop ? " loop" : " once"));
}

}  // namespace

void PlayMIDI(Engine& e, const std::string& name, bool loop) {
    MidiPlayer& m = e.midi;
    StopMIDI(e);
    // Stays false until the file is settled, so an early return leaves no loop for MidiTick to
    // restart.
    m.loop = false;
    if (name.empty()) return;
    m.name = name;
    std::filesystem::path file;
    if (auto loose = FindGameFile(e.gameFolder, name)) {
        file = *loose;
    } else if (auto copy = ExtractToTemp(e.ArchiveFiles(), name)) {
        file = *copy;
        m.tempCopy = *copy;
    } else {
        // `open` is still false here, so a later StopMIDI would return early and leave the name
        // behind.
        m.name.clear();
        if (e.defs.pictures.noLoadError) return;
        ThrowScriptFault("ロードエラー",
                         Format("ファイル%sを開けません。", SjisToUtf8(name).c_str()));
    }
    m.open = true;
    // Another extension (the text after the first ".") goes through the
    // sound-press plug-in its registration names, into Tolvtmp.mid; none:
    // silent, or the missing file when no registration names it.
    const size_t dot = name.find('.');
    // "song.MID" gives "mid" and plays directly; "a.b.mid" gives "b.mid" and takes the plug-in
    // path, as does a name without a dot.
    const std::string ext = dot == std::string::npos ? "" : AsciiLower(name.substr(dot + 1));
    if (ext != "mid") {
        const std::string plugin = SoundPressPlugin(e, ext);
        const std::filesystem::path expanded = e.tempFolder / "Tolvtmp.mid";
        if (!plugin.empty() && ExpandWithPlugin(e, plugin, file, expanded)) {
            std::error_code ec;
            // Deletes the extracted archive copy; a loose game file has no tempCopy and is left
            // alone.
            if (!m.tempCopy.empty()) std::filesystem::remove(m.tempCopy, ec);
            file = expanded;
            m.tempCopy = expanded;
        } else {
            if (plugin.empty() && !e.defs.pictures.noLoadError) {
                // Closes the player and deletes any extracted copy before the throw leaves this
                // function.
                StopMIDI(e);
                ThrowScriptFault("ロードエラー",
                                 Format("ファイル%sを開けません。", SjisToUtf8(name).c_str()));
            }
            LogSound(e, "load-failed", Mixer::kMidiVoice,
                     SjisToUtf8(name) + ": the sound-press plug-in cannot be used");
            return;
        }
    }
    m.loop = loop;
    StartSong(e, file);
}

void MidiTick(Engine& e) {
    MidiPlayer& m = e.midi;
    // Unsigned arithmetic keeps the idle test below right when the clock wraps: lastPlayed
    // 4294960000 and now 53000 differ by 60296, past the 60000 limit.
    const uint32_t now = e.platform.host.Now();
    if (m.song) {
        m.lastPlayed = now;
        TopUpStream(e.sound.mixer, Mixer::kMidiVoice, *m.song);
        // Dropping the fully rendered source does not stop the voice; the loop restart below waits
        // for the mixer to report its end.
        if (m.song->AtEnd()) m.song.reset();
    }
    if (m.open && m.loop && e.sound.mixer.TakeEnded(Mixer::kMidiVoice)) {
        // The temporary copy comes first because for an expanded song m.name still names the
        // unexpanded file.
        const std::filesystem::path file =
            m.tempCopy.empty() ? FindGameFile(e.gameFolder, m.name).value_or("") : m.tempCopy;
        StartSong(e, file);
    }
    // The synthesizer and its soundfont go once no MIDI has played for a while.
    if (!m.song && m.synth.Loaded() && now - m.lastPlayed >= MidiPlayer::kIdleRelease)
        m.synth.Release();
}

}  // namespace tolv
