// Sound channels and the wave player on the headless engine: formats, the
// commands' edge cases, the tick, skipping, gains in the mixed samples and a
// run without a sound output.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "TestGame.h"
#include "sound/Mixer.h"

namespace tolv::test {
namespace {

// A started game whose script has ended; statements then run on it.
struct SoundGame {
    TestGame game;
    GameRun run;
    SoundGame& Start(const std::string& define = "", const std::string& events = "") {
        game.File("0.txt", Game(define, ""));
        run = game.Run(events);
        return *this;
    }
    Engine& e() { return *run.engine; }
    HeadlessPlatform& platform() { return *run.platform; }
    void Do(const std::string& statements) { RunStatements(e(), statements); }
    bool Playing(int ch) { return ChannelPlaying(e(), ch); }
};

TEST(SoundFormats, EachPlaysForItsDuration) {
    struct Case {
        const char* name;
        int format;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1},
        {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1},
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2},
        {"msadpcm.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 1},
        {"imaadpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 2},
        {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1},
        {"alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1},
        {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundGame g;
        g.game.Sound(c.name, 400, c.rate, c.format, c.channels);
        g.Start();
        g.Do(std::string("dwave 1, \"") + c.name + "\"");
        ASSERT_EQ(g.run.ErrorMessage(), "");
        ASSERT_TRUE(g.e().sound.channels[1].loaded) << SoundLog(g.e()).back();
        g.platform().Sleep(380);
        EXPECT_TRUE(g.Playing(1));
        // Whole compressed blocks may add up to a block at the end.
        g.platform().Sleep(120);
        EXPECT_FALSE(g.Playing(1));
        EXPECT_FALSE(g.e().sound.channels[1].loaded);  // ended: released
    }
}

// A WAV file whose blocks are given byte by byte.
std::string Riff(const std::string& blocks) {
    auto le32 = [](uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
        return s;
    };
    return "RIFF" + le32(static_cast<uint32_t>(4 + blocks.size())) + "WAVE" + blocks;
}
std::string Block(const char* tag, const std::string& body, uint32_t length) {
    std::string s(tag, 4);
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(length >> (8 * i) & 0xFF));
    return s + body;
}
std::string Fmt(int tag, int channels, int rate, int align, int bits) {
    std::string f;
    auto put = [&f](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    put(static_cast<uint32_t>(tag), 2);
    put(static_cast<uint32_t>(channels), 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate * align), 4);
    put(static_cast<uint32_t>(align), 2);
    put(static_cast<uint32_t>(bits), 2);
    return f;
}

TEST(SoundFormats, LyingFilesPlayNothingAndSayWhy) {
    const std::string pcm(4000, '\x10');
    struct Case {
        const char* name;
        std::string bytes;
        bool plays;
        const char* reason;
    };
    const Case cases[] = {
        {"no fmt", Riff(Block("data", pcm, 4000)), false, "no \"fmt \" block"},
        {"no data", Riff(Block("fmt ", Fmt(1, 1, 44100, 2, 16), 16)), false, "no \"data\" block"},
        {"no channels", Riff(Block("fmt ", Fmt(1, 0, 44100, 2, 16), 16) + Block("data", pcm, 4000)),
         false, "no channels, rate or block size"},
        {"no rate", Riff(Block("fmt ", Fmt(1, 1, 0, 2, 16), 16) + Block("data", pcm, 4000)), false,
         "no channels, rate or block size"},
        {"unknown tag",
         Riff(Block("fmt ", Fmt(0x7777, 1, 44100, 2, 16), 16) + Block("data", pcm, 4000)), false,
         "format tag 30583"},
        {"short fmt",
         Riff(Block("fmt ", Fmt(1, 1, 44100, 2, 16).substr(0, 10), 10) + Block("data", pcm, 4000)),
         false, "a \"fmt \" block of 10 bytes"},
        {"rate 10", Riff(Block("fmt ", Fmt(1, 1, 10, 2, 16), 16) + Block("data", pcm, 4000)), false,
         "a rate of 10 Hz"},
        // Lengths past the end of the file are held to it: what is there plays.
        {"long lengths",
         Riff(Block("fmt ", Fmt(1, 1, 44100, 2, 16), 16) + Block("data", pcm, 999999)), true, ""},
        // A "fmt " block longer than the record is read as far as needed.
        {"long fmt",
         Riff(Block("fmt ", Fmt(1, 1, 44100, 2, 16) + std::string(200, '\0'), 216) +
              Block("data", pcm, 4000)),
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundGame g;
        g.game.RawFile("x.wav", c.bytes);
        g.Start();
        g.Do("dwave 2, \"x.wav\"");
        EXPECT_EQ(g.run.ErrorMessage(), "");
        EXPECT_EQ(g.e().sound.channels[2].loaded, c.plays);
        if (!c.plays) {
            const std::string last = SoundLog(g.e()).back();
            EXPECT_EQ(last.rfind("load-failed 2 x.wav: ", 0), 0u) << last;
            EXPECT_NE(last.find(c.reason), std::string::npos) << last;
        }
    }
}

TEST(SoundCommands, EdgeCases) {
    SoundGame g;
    g.game.Sound("a.wav", 300).Sound("b.ogx", 100).Sound("voice/1.wav", 300);
    g.Start("soundpressplgin \"press.dll|OGX\"");
    // An empty name only stops the channel.
    g.Do("dwave 1, \"a.wav\"\ndwave 1, \"\"");
    EXPECT_FALSE(g.e().sound.channels[1].loaded);
    // A registered extension whose plug-in cannot load: silent.
    g.Do("dwave 1, \"b.ogx\"");
    EXPECT_EQ(g.run.ErrorMessage(), "");
    EXPECT_FALSE(g.e().sound.channels[1].loaded);
    // sevol leaves 50 and 51 alone, defsevol sets them too.
    g.Do("sevol 40");
    EXPECT_EQ(g.e().sound.channels[49].attenuation, 60);
    EXPECT_EQ(g.e().sound.channels[50].attenuation, 0);
    // chvol: 0 silences, -1 stops, above 100 plays at full.
    g.Do("dwaveloop 3, \"a.wav\"\nchvol 3, 0");
    EXPECT_EQ(g.e().sound.channels[3].attenuation, 100);
    g.Do("chvol 3, 150");
    EXPECT_EQ(g.e().sound.channels[3].attenuation, 0);
    g.Do("chvol 3, -1");
    EXPECT_FALSE(g.e().sound.channels[3].loaded);
    g.Do("voicevol 30\ngetvoicevol %1\ngetsevol %2");
    EXPECT_EQ(g.run.Num(1), 30);
    EXPECT_EQ(g.run.Num(2), 40);

    SoundGame d;
    d.game.Sound("a.wav", 300);
    d.Start("defsevol 40");
    EXPECT_EQ(d.e().sound.channels[50].attenuation, 60);
    EXPECT_EQ(d.e().sound.channels[51].attenuation, 60);
}

TEST(SoundCommands, Errors) {
    struct Case {
        const char* statement;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"dwave 52, \"a.wav\"", "エラー", "チャンネル番号52は0～51です。"},
        {"dwave 1, \"none.wav\"", "ロードエラー", "ファイルnone.wavを開けません。"},
        {"wave \"a.xyz\"", "ロードエラー", "ファイルa.xyzを開けません。"},  // no plug-in names it
        {"sevol 101", "エラー", "ボリュームは０～１００です。"},
        {"getsevol $1", "構文エラー", "getsevolの第一引数は数字変数です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        TestGame game;
        game.Sound("a.xyz", 50);
        game.File("0.txt", Game("", c.statement));
        GameRun run = game.Run();
        EXPECT_EQ(run.ErrorTitle(), c.title);
        EXPECT_EQ(run.ErrorMessage(), c.message);
    }
    // nodv excuses a missing dwave file, noloaderror any.
    GameRun excused = RunScript(Game("nodv", "dwave 1, \"none.wav\"\ndwaveload 1, \"x.wav\""));
    EXPECT_EQ(excused.ErrorMessage(), "ファイルx.wavを開けません。");
    GameRun quiet = RunScript(Game("noloaderror", "dwave 1, \"none.wav\"\nwave \"none.wav\""));
    EXPECT_EQ(quiet.ErrorMessage(), "");
}

TEST(SoundCommands, VoicesAndClicks) {
    // A voice started with the "v" shortcut stops at the next click; one
    // started with wave does not.
    for (bool shortcut : {true, false}) {
        SCOPED_TRACE(shortcut);
        TestGame game;
        game.Sound("voice/1.wav", 2000);
        game.File("0.txt", Game("", std::string(shortcut ? "v1" : "wave \"voice\\\\1.wav\"") +
                                        "\nclick\nwait 100\nmov %1, 1"));
        GameRun run = game.Run("click\n");
        ASSERT_EQ(run.Num(1), 1) << run.ErrorMessage();
        EXPECT_EQ(WavePlaying(*run.engine), !shortcut);
    }
    // With the sound off (menu 40018) a wave stops and nothing plays.
    TestGame off;
    off.Sound("a.wav", 2000);
    off.File("0.txt", Game("", "wave \"a.wav\"\nwait 100\nwave \"a.wav\"\nmov %1, 1"));
    GameRun run = off.Run("wait 50\nmenu 40018\n");
    ASSERT_EQ(run.Num(1), 1) << run.ErrorMessage();
    EXPECT_FALSE(run.engine->sound.wave.open);
}

TEST(SoundChannels, TheTickReleasesAFinishedChannelAndSkipPlaysNothing) {
    TestGame game;
    game.Sound("a.wav", 100);
    game.File("0.txt", Game("", "dwave 4, \"a.wav\"\nwait 150"));
    GameRun run = game.Run();
    EXPECT_FALSE(run.engine->sound.channels[4].loaded);  // a tick inside the wait released it
    const std::vector<std::string> log = SoundLog(*run.engine);
    EXPECT_NE(std::find(log.begin(), log.end(), "end 4"), log.end());

    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        SoundGame s;
        s.game.Sound("a.wav", 100);
        s.Start(demo ? "mode_wave_demo" : "");
        s.e().input.skipMode = true;
        s.Do("dwave 1, \"a.wav\"\nwave \"a.wav\"");
        EXPECT_EQ(s.e().sound.channels[1].loaded, demo);
        EXPECT_EQ(s.e().sound.wave.open, demo);
    }
}

// One file on three channels is decoded once; a sound that would take the
// decoded sound held past its budget plays nothing, until what is held lets
// go.
TEST(SoundChannels, DecodedSoundsAreSharedUnderOneBudget) {
    SoundGame s;
    // Two files of other bytes (their levels differ).
    s.game.Sound("a.wav", 1000)
        .Sound("b.wav", 1000, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0.125f);
    s.Start();
    constexpr size_t kOneSecond = 44100 * 2 * sizeof(float);
    s.Do("dwaveload 1, \"a.wav\"\ndwaveload 2, \"a.wav\"\ndwaveload 3, \"a.wav\"");
    EXPECT_EQ(s.e().sound.decoded.HeldBytes(), kOneSecond);
    s.Do("dwavestop 3");  // the other two still hold the one decoded sound
    EXPECT_EQ(s.e().sound.decoded.HeldBytes(), kOneSecond);
    s.e().sound.decoded.budgetBytes = kOneSecond * 3 / 2;
    s.Do("dwaveload 4, \"b.wav\"");
    EXPECT_FALSE(s.e().sound.channels[4].loaded);
    EXPECT_EQ(SoundLog(s.e()).back(),
              "load-failed 4 b.wav: the decoded sounds held would pass their budget");
    s.Do("dwavestop 1\ndwavestop 2\ndwaveload 4, \"b.wav\"");
    EXPECT_TRUE(s.e().sound.channels[4].loaded);
    EXPECT_EQ(s.e().sound.decoded.HeldBytes(), kOneSecond);
}

// A long WAV plays from its file a few seconds ahead, not decoded whole:
// the same samples, to its end, and looping starts the file again.
TEST(SoundChannels, LongSoundsPlayFromTheirFiles) {
    TestGame game;
    game.Sound("long.wav", 12000, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 0.5f)
        .Sound("loop.wav", 11000, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1);
    game.File("0.txt", Game("",
                            "dwave 1, \"long.wav\"\nwait 6000\ndwaveloop 2, \"loop.wav\""
                            "\nwait 6500\nmov %1, 1\nwait 20000"));
    const std::filesystem::path out = game.Folder() / "mix.wav";
    game.Before(
        [&out](Engine& e) { static_cast<HeadlessPlatform&>(e.platform.window).SetAudioOut(out); });
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    Engine& e = *run.engine;
    const std::vector<std::string> log = SoundLog(e);
    EXPECT_NE(std::find(log.begin(), log.end(), "load 1 long.wav (streamed)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "end 1"), log.end());  // played to its end
    EXPECT_EQ(e.sound.decoded.HeldBytes(), 0u);
    // Channel 2 loops on, 32 s into an 11 s file, holding a few seconds.
    EXPECT_TRUE(e.sound.channels[2].loaded);
    EXPECT_TRUE(e.sound.channels[2].stream);
    EXPECT_LE(e.sound.mixer.StreamAhead(2), size_t{3} * 44100);
    const uint32_t opened = e.sound.openedAt;
    run.engine.reset();
    const std::vector<float> mix = ReadMix(out);
    auto at = [&](uint32_t ms) { return mix.at(2 * (size_t{ms - opened} * 44100 / 1000)); };
    // The game starts at 505: channel 1 sounds at 0.5 (the file's samples
    // as they are) until 12,505; channel 2 from 6,505 on, its file started
    // again at 17,505 and 28,505 (converted from 8 kHz: near its level).
    EXPECT_EQ(at(3000), 0.5f);
    EXPECT_NEAR(at(10000), 1.0f, 0.01);
    EXPECT_NEAR(at(14000), 0.5f, 0.01);
    EXPECT_NEAR(at(20000), 0.5f, 0.01);
    EXPECT_NEAR(at(31000), 0.5f, 0.01);
}

TEST(SoundOutput, GainsInTheMixedSamples) {
    TestGame game;
    game.Sound("a.wav", 200, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0.5f);
    game.File("0.txt", Game("",
                            "wait 100\nsevol 50\ndwave 1, \"a.wav\"\nwait 300\n"
                            "dwaveloop 2, \"a.wav\"\nchvol 2, 100\nwait 100"));
    const std::filesystem::path out = game.Folder() / "mix.wav";
    game.Before(
        [&out](Engine& e) { static_cast<HeadlessPlatform&>(e.platform.window).SetAudioOut(out); });
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    const uint32_t opened = run.engine->sound.openedAt;
    run.engine.reset();  // closes the output and its file
    const std::vector<float> mix = ReadMix(out);
    auto at = [&](uint32_t ms) {  // the left sample at a time of the platform clock
        return mix.at(2 * (size_t{ms - opened} * 44100 / 1000));
    };
    // The game starts at 505; the effect channel plays from 605 to 805 at
    // attenuation 50, the looping channel 2 (its volume set after it
    // started, as playing sets the effect volume) at full from 905.
    const float sevol50 = 0.5f * std::pow(10.0f, -50.0f / 80.0f);
    EXPECT_EQ(at(600), 0.0f);
    EXPECT_NEAR(at(700), sevol50, 1e-6);
    EXPECT_EQ(at(850), 0.0f);
    EXPECT_NEAR(at(950), 0.5f, 1e-6);
}

TEST(SoundOutput, NoDeviceMeansNothingPlays) {
    TestGame game;
    game.Sound("a.wav", 200);
    game.File("0.txt", Game("", "dwave 1, \"a.wav\"\nwave \"a.wav\"\nmov %1, 1"));
    game.Before(
        [](Engine& e) { static_cast<HeadlessPlatform&>(e.platform.window).SetNoAudioDevice(); });
    GameRun run = game.Run();
    EXPECT_EQ(run.Num(1), 1) << run.ErrorMessage();
    EXPECT_FALSE(run.engine->sound.channels[1].loaded);
    EXPECT_FALSE(run.engine->sound.wave.open);
    EXPECT_EQ(SoundLog(*run.engine).front(), "no-output -1");
}

TEST(Mixer, AnIntroHandsOverToItsLoopAtTheNextSample) {
    Mixer m;
    auto data = [](size_t frames, float level) {
        auto d = std::make_shared<SoundData>();
        d->samples.assign(frames * 2, level);
        return d;
    };
    m.Load(51, data(50, 0.5f));
    m.Load(50, data(100, 0.25f));
    m.ChainOnEnd(50, 51);
    m.Play(50, false);
    std::vector<float> out(2 * 300);
    m.Render(out.data(), 130);  // the intro ends inside this round
    m.Render(out.data() + 2 * 130, 170);
    for (size_t f = 0; f < 300; ++f)
        ASSERT_EQ(out[2 * f], f < 100 ? 0.25f : 0.5f) << f;
    EXPECT_TRUE(m.TakeEnded(50));
    EXPECT_FALSE(m.TakeEnded(50));  // the flag resets itself when read
    EXPECT_TRUE(m.ChainFired(50));
    EXPECT_TRUE(m.Sounding(51));
}

}  // namespace
}  // namespace tolv::test
