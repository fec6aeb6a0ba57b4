// Music on the headless engine: files streamed, fades at the formulas'
// times, intro-and-loop music handing over without a gap, lowering music
// under a voice, the "mv" voice and the music volume.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "TestGame.h"
#include "engine/authoring/StateReport.h"
#include "sound/StandardMidi.h"

namespace tolv::test {
namespace {

constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// The time of the first log line starting with `prefix`, or -1.
int64_t TimeOf(const Engine& e, const std::string& prefix) {
    for (size_t i = 0; i < e.sound.log.size(); ++i) {
        const SoundEvent& ev = e.sound.log[i];
        const std::string line = ev.what + " " + std::to_string(ev.channel) + " " + ev.detail;
        if (line.rfind(prefix, 0) == 0) return ev.time;
    }
    return -1;
}

TEST(Music, FilesStreamAndEnd) {
    for (int format :
         {kOgg, kMp3, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}) {
        SCOPED_TRACE(format);
        TestGame game;
        game.Sound("m.snd", 3000, 44100, format, 2);
        game.File("0.txt", Game("", "bgmonce \"m.snd\"\nwait 2800\nmov %1, 1\nwait 400"));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.Num(1), 1);
        EXPECT_FALSE(MusicPlaying(*run.engine));  // a once-only file has ended
        EXPECT_GE(TimeOf(*run.engine, "play 53 m.snd once"), 0);
        EXPECT_LT(TimeOf(*run.engine, "load-failed"), 0);
    }
    // Bytes that are no sound: silence and a log line; a missing file is the
    // load error.
    TestGame junk;
    junk.RawFile("m.ogg", std::string(300, 'x'));
    junk.File("0.txt", Game("", "bgm \"m.ogg\"\nwait 100\nbgm \"none.ogg\""));
    GameRun run = junk.Run();
    EXPECT_GE(TimeOf(*run.engine, "load-failed 53 m.ogg"), 0);
    EXPECT_EQ(run.ErrorMessage(), "ファイルnone.oggを開けません。");
}

TEST(Music, BgmAfterBgmFadesTheFirstOutCompletely) {
    TestGame game;
    game.Sound("a.ogg", 3000, 44100, kOgg).Sound("b.ogg", 3000, 44100, kOgg);
    game.File("0.txt", Game("",
                            "bgmfadeout 500\nbgm \"a.ogg\"\nwait 100\nresettimer\n"
                            "bgm \"b.ogg\"\ngettimer %1\ngetbgmvol %2"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    // 100 steps of 5 ms each (500 / (100 - 0)), 2 ms of each a message turn.
    EXPECT_GE(run.Num(1), 500);
    EXPECT_LT(run.Num(1), 520);
    EXPECT_EQ(run.Num(2), 100);  // the volume kept its value
    const Engine& e = *run.engine;
    EXPECT_LE(TimeOf(e, "stop 53 a.ogg"), TimeOf(e, "play 53 b.ogg"));
    EXPECT_GE(TimeOf(e, "play 53 b.ogg") - TimeOf(e, "fade-out 53"), 500);
}

TEST(Music, FadeTimes) {
    struct Case {
        const char* setup;
        const char* run;
        int from, to;  // the time the command took
    };
    const Case cases[] = {
        // From attenuation 50: 1000 / 50 = 20 ms a step, 50 steps.
        {"bgmvol 50\nbgmfadeout 1000", "bgmstop", 1000, 1020},
        // A fade-in to attenuation 0: 1000 / 100 = 10 ms a step.
        {"bgmfadein 1000", "bgm \"a.ogg\"", 1000, 1020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        TestGame game;
        game.Sound("a.ogg", 3000, 44100, kOgg);
        game.File("0.txt", Game("", std::string(c.setup) + "\nbgm \"a.ogg\"\nresettimer\n" + c.run +
                                        "\ngettimer %1"));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_GE(run.Num(1), c.from);
        EXPECT_LE(run.Num(1), c.to);
    }
    // While the player skips, the time is an eighth: 100 ms, whose 1 ms
    // steps overrun (each waits 2 ms for a message), so the increment and
    // the step time double until a step fits.
    TestGame skipping;
    skipping.Sound("a.ogg", 3000, 44100, kOgg);
    skipping.File("0.txt", Game("",
                                "bgmfadeout 800\nbgm \"a.ogg\"\nwait 10\nresettimer\nbgmstop\n"
                                "gettimer %1"));
    GameRun run = skipping.Run("hold Ctrl\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_GE(run.Num(1), 50);
    EXPECT_LE(run.Num(1), 110);
}

TEST(Music, IntroHandsOverToTheLoopWithoutAGap) {
    TestGame game;
    game.Sound("intro.wav", 250, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0.25f);
    game.Sound("loop.wav", 100, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0.5f);
    game.File("0.txt", Game("", "loopbgm \"intro.wav\", \"loop.wav\"\nwait 600\nstop\nwait 100"));
    const std::filesystem::path out = game.Folder() / "mix.wav";
    game.Before(
        [&out](Engine& e) { static_cast<HeadlessPlatform&>(e.platform.window).SetAudioOut(out); });
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.engine->sound.introState, 2);           // the loop took over
    EXPECT_TRUE(run.engine->sound.channels[51].playing);  // stop leaves intro-loop music
    const int64_t start = TimeOf(*run.engine, "play 50");
    ASSERT_GE(start, 0);
    const size_t first = (static_cast<size_t>(start) - run.engine->sound.openedAt) * 44100 / 1000;
    run.engine.reset();
    const std::vector<float> mix = ReadMix(out);
    ASSERT_GT(mix.size(), 2 * (first + 44100 / 2));
    // Exactly the intro's frames at its level, then the loop's, round after round.
    const size_t intro = 44100 / 4;
    for (size_t f = 0; f < intro + 3 * 4410; ++f)
        ASSERT_FLOAT_EQ(mix[2 * (first + f)], f < intro ? 0.25f : 0.5f) << f;
}

TEST(Music, DuckingUnderAVoice) {
    TestGame game;
    game.Sound("m.ogg", 5000, 44100, kOgg).Sound("voice.wav", 300);
    game.File("0.txt", Game("",
                            "bgmdownmode 1\nbgmvol 80\nbgm \"m.ogg\"\nwait 100\n"
                            "dwave 0, \"voice.wav\"\nwait 200\ngetbgmvol %1\nwait 600\n"
                            "getbgmvol %2"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    // Normal loudness 80: lowered by 2 every 8 ms or so while the voice
    // sounds, down to half (40); back to 80 once it has ended.
    EXPECT_EQ(run.Num(1), 40);
    EXPECT_EQ(run.Num(2), 80);
}

TEST(Music, TheMvVoiceAndStop) {
    TestGame game;
    game.Sound("voice/1.mp3", 400, 44100, kMp3).Sound("m.ogg", 3000, 44100, kOgg);
    game.Sound("intro.wav", 300).Sound("loop.wav", 300);
    game.File("0.txt", Game("",
                            "bgmfadeout 1000\nbgmvol 70\nvoicevol 90\nmv1\ngetbgmvol %1\n"
                            "resettimer\nbgmstop\ngettimer %2\nbgm \"m.ogg\"\n"
                            "loopbgm \"intro.wav\", \"loop.wav\"\nbgmfadeout 0\nstop\n"
                            "getbgmvol %3"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 70);  // the voice leaves the music volume alone
    EXPECT_EQ(run.Num(2), 0);   // and is never faded out
    EXPECT_EQ(run.Num(3), 70);
    EXPECT_FALSE(run.engine->music.holdsVoice);          // the next music command ended it
    EXPECT_FALSE(run.engine->music.active);              // stop stops the music file
    EXPECT_TRUE(run.engine->sound.channels[50].loaded);  // but not intro-loop music
    EXPECT_GE(TimeOf(*run.engine, "play 53 voice\\1.mp3 once"), 0);
}

TEST(Music, VolumeDialogAppliesTheMusicVolume) {
    TestGame game;
    game.Sound("m.ogg", 3000, 44100, kOgg);
    game.File("0.txt", Game("", "bgm \"m.ogg\"\nwait 100\ngetbgmvol %1"));
    GameRun run = game.Run("wait 50\nmenu 40024\nanswer 10,20,30\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 70);
    EXPECT_EQ(run.engine->settings.bgmVolume, 30);
    EXPECT_EQ(run.engine->sound.channels[51].attenuation, 30);
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

std::string Chunk(const std::string& id, const std::string& body) {
    return id + std::string("\x00\x00\x00", 3) + static_cast<char>(body.size()) + body;
}

const std::string kMidiHeader("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14);
const std::string kOneNote = std::string("\x00\x90\x3c\x64", 4) +
                             std::string("\x60\x80\x3c\x40", 4) +
                             std::string("\x00\xff\x2f\x00", 4);

// A Standard MIDI file: one note of a quarter (0.5 s at 120 beats a minute),
// with `before` between the header and the track.
std::string OneNoteMidi(const std::string& before = "") {
    return kMidiHeader + before + Chunk("MTrk", kOneNote);
}

TEST(Midi, SoundsEndsAndLoops) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        TestGame game;
        game.RawFile("song.mid", OneNoteMidi());
        game.File("0.txt", Game("", std::string(loop ? "play" : "playonce") +
                                        " \"song.mid\"\nwait 300\nmov %1, 1\nwait 3000"));
        const std::filesystem::path out = game.Folder() / "mix.wav";
        game.Before([&out](Engine& e) {
            static_cast<HeadlessPlatform&>(e.platform.window).SetAudioOut(out);
        });
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        ASSERT_EQ(run.Num(1), 1);
        int plays = 0;
        for (const std::string& line : SoundLog(*run.engine))
            plays += line.rfind("play 55 song.mid", 0) == 0;
        EXPECT_EQ(plays > 1, loop);  // a looping song started again after its end
        const uint32_t opened = run.engine->sound.openedAt;
        run.engine.reset();
        const std::vector<float> mix = ReadMix(out);
        // The note sounds 0.2 s after the start of *start.
        const size_t at = (505 + 200 - opened) * 44100 / 1000;
        float peak = 0;
        for (size_t f = at; f < at + 4410 && 2 * f < mix.size(); ++f)
            peak = std::max(peak, std::abs(mix[2 * f]));
        EXPECT_GT(peak, 0.01f);
    }
    // The synthesizer (and its soundfont) goes a minute after the last song
    // and is made again for the next.
    struct Idle {
        const char* after;
        bool loaded;
        int plays;
    };
    for (const Idle& c : {Idle{"wait 30000", true, 1}, Idle{"wait 61000", false, 1},
                          Idle{"wait 61000\nplayonce \"song.mid\"\nwait 100", true, 2}}) {
        SCOPED_TRACE(c.after);
        TestGame idle;
        idle.RawFile("song.mid", OneNoteMidi());
        idle.File("0.txt", Game("", std::string("playonce \"song.mid\"\nwait 1000\n") + c.after));
        GameRun run = idle.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.engine->midi.synth.Loaded(), c.loaded);
        int plays = 0;
        for (const std::string& line : SoundLog(*run.engine))
            plays += line.rfind("play 55 song.mid", 0) == 0;
        EXPECT_EQ(plays, c.plays);
    }
}

TEST(Midi, OnlyTheHeaderAndTracksReachTheSynthesizer) {
    // A chunk of another kind (as XF files carry) is left out, and so are
    // bytes after a track's end-of-track event and after the last track.
    std::string why;
    EXPECT_EQ(StandardMidiForSynth(OneNoteMidi(Chunk("XFIH", "abcd")), why), OneNoteMidi());
    EXPECT_EQ(StandardMidiForSynth(kMidiHeader + Chunk("MTrk", kOneNote + "junk") + "tail", why),
              OneNoteMidi());
    // A file with such a chunk sounds; malformed files are silent with a log
    // line, and none keeps the synthesizer busy.
    struct Case {
        const char* what;
        std::string bytes;
        bool sounds;
    };
    const Case cases[] = {
        {"an XF chunk", OneNoteMidi(Chunk("XFIH", "")), true},
        {"no MIDI", "MThd", false},
        // FluidSynth reads the word after an unknown chunk as a length to
        // skip: this one would send it back four bytes for ever.
        {"a length read backwards",
         OneNoteMidi(Chunk(std::string(4, '\0'), "") + Chunk("\xff\xff\xff\xfc", "")), true},
        {"a data byte above 0x7F",
         kMidiHeader + Chunk("MTrk", std::string("\x00\x90\x3c\x8a", 4) + kOneNote.substr(4)),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame game;
        game.RawFile("x.mid", c.bytes);
        game.File("0.txt", Game("", "play \"x.mid\"\nwait 400"));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(TimeOf(*run.engine, "load-failed 55 x.mid") < 0, c.sounds);
        EXPECT_EQ(run.engine->sound.mixer.Sounding(Mixer::kMidiVoice), c.sounds);
    }
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

TEST(CdAudio, TracksFromTheGameFolder) {
    struct Case {
        int tracks;
        const char* script;
        bool sounding;
    };
    const Case cases[] = {
        {2, "play \"*2\"\nwait 100", true},
        {2, "play \"*9\"\nwait 100", true},  // beyond the last: the last track
        {2, "play \"*2\"\nwait 100\nplay \"*0\"", false},
        {2, "play \"*2\"\nwait 100\ncdfadeout 0\nplaystop", false},
        {1, "play \"*1\"\nwait 100", false},  // a disc of one track plays nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TestGame game;
        for (int n = 1; n <= c.tracks; ++n)
            game.Sound("cd/track0" + std::to_string(n) + ".ogg", 2000, 44100, kOgg);
        game.File("0.txt", Game("", c.script));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.engine->sound.mixer.Sounding(Mixer::kCdVoice), c.sounding);
    }
    // The fade: 99 steps of 10 ms, then a second before the volume is back.
    TestGame game;
    game.Sound("cd/track01.ogg", 2000, 44100, kOgg).Sound("cd/track02.ogg", 2000, 44100, kOgg);
    game.File("0.txt", Game("",
                            "setcdvol 40000\nplay \"*2\"\nwait 100\nresettimer\nplaystop\n"
                            "gettimer %1\ngetcdvol %2"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_GE(run.Num(1), 1990);
    EXPECT_LE(run.Num(1), 2010);
    EXPECT_EQ(run.Num(2), 40000);
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

TEST(Music, AMidiFileAsMusicAndTheMenuStoppingCdAudio) {
    TestGame game;
    game.RawFile("song.mid", OneNoteMidi());
    game.Sound("cd/track01.ogg", 2000, 44100, kOgg).Sound("cd/track02.ogg", 2000, 44100, kOgg);
    game.File("0.txt", Game("", "bgm \"song.mid\"\nplay \"*2\"\nwait 200\nmov %1, 1\nwait 100"));
    GameRun run = game.Run("wait 100\nmenu 40022\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    ASSERT_EQ(run.Num(1), 1);
    EXPECT_GE(TimeOf(*run.engine, "play 53 song.mid loop"), 0);
    EXPECT_LT(TimeOf(*run.engine, "load-failed"), 0);
    EXPECT_EQ(run.engine->cd.track, -1);  // CD audio switched off: stopped and closed
    EXPECT_FALSE(run.engine->sound.mixer.Sounding(Mixer::kCdVoice));
    const std::string json = StateReportJson(*run.engine, run.exit, run.platform->boxes);
    EXPECT_NE(json.find("\"music\": {\"file\": \"song.mid\", \"loop\": true"), std::string::npos)
        << json;
}

// MIDI background music plays on the synthesizer the `midi` songs use; a
// minute with no `midi` song (when the idle synthesizer is let go) leaves it
// playing on.
TEST(Music, MidiMusicOutlastsTheIdleSynthesizer) {
    TestGame game;
    game.RawFile("song.mid", OneNoteMidi());
    game.File("0.txt", Game("", "bgm \"song.mid\"\nwait 65000\nmov %1, 1\nwait 500"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 1);
    EXPECT_TRUE(run.engine->music.active);
    EXPECT_TRUE(run.engine->sound.mixer.Sounding(Mixer::kMusicVoice));
}

}  // namespace
}  // namespace tolv::test
