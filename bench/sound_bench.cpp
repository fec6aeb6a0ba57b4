// Sound speed: mixing many channels, a dwave command from file to started
// voice, and (desktop) a command to its first sample handed to the device.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/Engine.h"
#include "engine/sound/Midi.h"
#include "files/GameFiles.h"
#include "host/Allocator.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/Mixer.h"
#include "sound/MusicStream.h"
#ifdef TOLVARINE_BENCH_DESKTOP
#include "platform/desktop/SdlAudio.h"
#endif

using namespace tolv;
namespace fs = std::filesystem;

namespace {

// Stereo test sound, left and right interleaved, so 44100 frames make 88200 floats. The values run
// from 0 to 199/400 = 0.4975 and repeat every 200 samples. Sample 0 is zero but sample 1 is 37/400
// = 0.0925, so a search for the first non-zero sample already succeeds in the first frame.
std::shared_ptr<SoundData> Tone(size_t frames) {
    auto d = std::make_shared<SoundData>();
    d->samples.resize(frames * 2);
    for (size_t i = 0; i < d->samples.size(); ++i)
        d->samples[i] = static_cast<float>((i * 37) % 200) / 400.0f;
    return d;
}

// One second of sound with N looping channels; reported per channel-second.
void BM_MixLoopingChannels(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    Mixer m;
    for (int ch = 0; ch < channels; ++ch) {
        // A different length for each channel (20000, 20977, 21954 frames and so on), so that the
        // loops do not all wrap at the same moment.
        m.Load(ch, Tone(static_cast<size_t>(20000 + 977 * ch)));
        m.SetGain(ch, 0.5f);
        m.Play(ch, true);
    }
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        // Whole pieces of 512 frames: the total rounds up when kRate is not a multiple of 512.
        for (int done = 0; done < Mixer::kRate; done += 512)
            m.Render(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    // Comes to time / (iterations * channels), in seconds: 16 channels mixed in 8 ms an iteration
    // give 0.0005, which is 500 us.
    state.counters["us_per_channel_second"] = benchmark::Counter(
        static_cast<double>(channels),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixLoopingChannels)->Arg(16)->Arg(52)->Unit(benchmark::kMillisecond);

// A game folder with one sound file written by libsndfile.
struct SoundFolder {
    fs::path folder;
    SoundFolder(const char* name, int seconds, int rate, int format) {
        // mkdtemp writes the real name over the XXXXXX, so the pattern has to be a string that can
        // be changed.
        std::string pattern = (fs::temp_directory_path() / "tolvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = format;
        SNDFILE* f = sf_open((folder / name).c_str(), SFM_WRITE, &info);
        std::vector<float> samples(static_cast<size_t>(rate) * seconds);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>((i * 13) % 100) / 200.0f;
        // In pieces: the Vorbis encoder does not take a minute in one call.
        for (size_t at = 0; at < samples.size(); at += 4096) {
            // Counts frames, which equal samples here because the file is mono. The last piece is
            // shorter: 44100 samples are ten pieces of 4096 and one of 3140.
            sf_writef_float(f, samples.data() + at,
                            static_cast<sf_count_t>(std::min<size_t>(4096, samples.size() - at)));
        }
        // Closing completes the header and writes out what is still buffered; the file must not be
        // read before this.
        sf_close(f);
    }
    ~SoundFolder() { fs::remove_all(folder); }
};

// dwave 1, "file": found, read, decoded, converted, started.
void BM_DwaveCommand(benchmark::State& state) {
    KeepLargeBuffers();  // as the program runs
    const bool adpcm = state.range(0) == 1;
    // Declared before the engine, so the folder is removed only after the engine is destroyed.
    // Both cases use the name that the script argument below asks for.
    SoundFolder game(adpcm ? "v.wav" : "v.wav", adpcm ? 10 : 1, adpcm ? 22050 : 44100,
                     SF_FORMAT_WAV | (adpcm ? SF_FORMAT_MS_ADPCM : SF_FORMAT_PCM_16));
    HeadlessPlatform platform;
    Engine e(platform, game.folder, game.folder);
    // Looked up once, outside the loop: the time covers the handler and the refilling of the
    // script, not the search for the command.
    const CommandEntry* dwave = e.commands.Find("dwave");
    for (auto _ : state) {
        Script& s = e.defs.script;
        s.buffer = "1, \"v.wav\"\n";
        // Taken before the terminator is added, so the length counts the line feed but not the
        // zero byte: 11 for this text, in a buffer of 12.
        s.length = static_cast<int32_t>(s.buffer.size());
        s.buffer.push_back('\0');
        s.pos = 0;
        dwave->handler(e);
        if (!e.sound.channels[1].playing) state.SkipWithError("the voice did not start");
    }
    state.SetLabel(adpcm ? "10 s 22 kHz MS ADPCM" : "1 s 44.1 kHz PCM");
}
BENCHMARK(BM_DwaveCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef TOLVARINE_BENCH_DESKTOP
// From starting a voice to the first of its samples handed to the device
// (SDL's dummy driver, 512-frame buffers).
void BM_CommandToFirstSample(benchmark::State& state) {
    // Must come before the audio is opened, since SDL reads the variable when it chooses its
    // driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer m;
    m.Load(1, Tone(44100));
    // Zero means nothing heard yet; otherwise the steady clock's count when the callback met the
    // first non-zero sample. Atomic because the callback and the waiting loop share it.
    std::atomic<int64_t> heard{0};
    SdlAudio audio;
    // The callback holds references to the mixer and to heard, so both are declared before the
    // audio and outlive it.
    if (!audio.Open([&](float* out, int frames) {
            m.Render(out, frames);
            for (int i = 0; i < 2 * frames; ++i) {
                if (out[i] != 0.0f && heard.load() == 0) {
                    heard = std::chrono::steady_clock::now().time_since_epoch().count();
                    break;
                }
            }
        })) {
        state.SkipWithError("no audio output");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        // Cleared before the voice starts; clearing it afterwards could wipe out a time the
        // callback had just stored.
        heard = 0;
        const auto start = std::chrono::steady_clock::now();
        m.Play(1, false);
        while (heard.load() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The end time is the callback's own, so the 100 us sleeps of the waiting loop add
        // nothing. The division takes the clock's count as nanoseconds: 12,500,000 is 12.5 ms,
        // handed on as 0.0125 s.
        const double ms =
            static_cast<double>(heard.load() - start.time_since_epoch().count()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
        // Stopping and loading again prepare the channel for the next turn; under manual time
        // neither is counted.
        m.Stop(1);
        m.Load(1, Tone(44100));
    }
    state.counters["worst_ms"] = worst;
    audio.Close();
}
BENCHMARK(BM_CommandToFirstSample)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

namespace {

// A minute of 44.1 kHz Ogg Vorbis decoded piece by piece, as the tick
// streams it; the share of one core is the time over 60 s.
void BM_StreamOggMinute(benchmark::State& state) {
    SoundFolder game("m.ogg", 60, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // Read once before the loop, so that only opening and decoding are timed. At 300 ms an
    // iteration the share of a core would be 0.3 / 60, or 0.5%.
    const std::string bytes = *ReadWholeFile(game.folder / "m.ogg");
    for (auto _ : state) {
        MusicStream stream;
        std::string why;
        stream.Open(bytes, why);
        while (!stream.AtEnd())
            benchmark::DoNotOptimize(stream.Next(8192));
    }
}
BENCHMARK(BM_StreamOggMinute)->Unit(benchmark::kMillisecond);

// A MIDI song of 32 bars of chords rendered whole; reported as times real time.
void BM_MidiRender(benchmark::State& state) {
    std::string track;
    for (int bar = 0; bar < 32; ++bar) {
        for (int note : {60, 64, 67, 72})
            track +=
                std::string{0, static_cast<char>(0x90), static_cast<char>(note + bar % 5), 100};
        // The first note-off carries the wait for the whole chord: 0x83 0x00 is 3 * 128 = 384
        // ticks. The other three follow with a wait of 0, so the four notes end together. At 480
        // ticks a quarter note and MIDI's default tempo of 120 a minute, a bar lasts 0.4 s and the
        // song about 12.8 s.
        track += std::string{static_cast<char>(0x83), 0x00, static_cast<char>(0x80),
                             static_cast<char>(60 + bar % 5), 64};
        for (int note : {64, 67, 72})
            track += std::string{0, static_cast<char>(0x80), static_cast<char>(note + bar % 5), 64};
    }
    // The length is given because the text begins with a zero byte, at which a plain literal would
    // end.
    track += std::string("\x00\xff\x2f\x00", 4);
    std::string midi = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0", 14) + "MTrk";
    // The track length, high byte first. Each bar takes 16 + 5 + 12 = 33 bytes, so 32 bars and the
    // 4-byte end make 1060, written as 00 00 04 24.
    for (int shift : {24, 16, 8, 0})
        midi.push_back(static_cast<char>(track.size() >> shift & 0xFF));
    midi += track;
    ::setenv("TOLVARINE_MODULE_DIR", TOLVARINE_MODULE_DIR, 0);
    MidiSynth synth;
    std::string why;
    if (!synth.Ready(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        auto song = synth.Open(midi, why);
        size_t frames = 0;
        while (song && !song->AtEnd()) {
            auto piece = song->Next(8192);
            // An empty piece adds nothing and the loop asks again; only AtEnd finishes the song.
            frames += piece ? piece->Frames() : 0;
        }
        seconds = static_cast<double>(frames) / 44100.0;
    }
    // Comes to song seconds * iterations / time: 13 s of sound rendered in 0.13 s gives 100.
    state.counters["times_real_time"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MidiRender)->Unit(benchmark::kMillisecond);

// bgm "file": from the command to its first sample ready in the mixer.
void BM_BgmCommand(benchmark::State& state) {
    KeepLargeBuffers();
    const bool mp3 = state.range(0) == 1;
    SoundFolder game(
        mp3 ? "m.mp3" : "m.ogg", 30, 44100,
        mp3 ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    HeadlessPlatform platform;
    Engine e(platform, game.folder, game.folder);
    const CommandEntry* bgm = e.commands.Find("bgm");
    const std::string arguments = mp3 ? "\"m.mp3\"\n" : "\"m.ogg\"\n";
    for (auto _ : state) {
        Script& s = e.defs.script;
        s.buffer = arguments;
        s.length = static_cast<int32_t>(s.buffer.size());
        s.buffer.push_back('\0');
        s.pos = 0;
        // The engine is kept between turns, so from the second turn on the command also replaces
        // the music started by the turn before.
        bgm->handler(e);
        if (e.sound.mixer.StreamAhead(Mixer::kMusicVoice) == 0)
            state.SkipWithError("no sound ready");
    }
    state.SetLabel(mp3 ? "MP3" : "Ogg Vorbis");
}
BENCHMARK(BM_BgmCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One pass of the sound thread: idle (no ducking: a 50 ms pause follows)
// and while ducking (5 ms).
void BM_SoundThreadPass(benchmark::State& state) {
    HeadlessPlatform platform;
    Engine e(platform, "/nonexistent", "/tmp");
    const bool ducking = state.range(0) == 1;
    e.music.downMode = ducking;
    // Called after downMode is set, so that what it publishes is the case being measured.
    PublishMusicInputs(e);
    uint32_t pause = 0, now = 0;
    // The clock is made up: it moves on by 9 each pass and nothing sleeps, so the pause returned
    // is only kept for the label. Being unsigned, it wraps to the start in a very long run.
    for (auto _ : state)
        benchmark::DoNotOptimize(pause = e.music.level.DuckingPass(e.sound.mixer, now += 9));
    // A returned pause of 0 stands for the idle wait and is shown as 50.
    state.SetLabel(std::string(ducking ? "ducking" : "idle") + ", then a pause of " +
                   std::to_string(pause != 0 ? pause : 50) + " ms");
}
BENCHMARK(BM_SoundThreadPass)->Arg(0)->Arg(1);

}  // namespace
