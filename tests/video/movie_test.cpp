// Movies on the headless engine: fixtures written by FFmpeg's own encoders
// (tolvarine-make-movie), each frame one flat colour, played by every
// command at exact virtual times.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "TestArchive.h"
#include "TestGame.h"
#include "engine/authoring/StateReport.h"
#include "files/Codecs.h"
#include "graphics/Pixels.h"
#include "platform/Modules.h"
#include "sound/Mixer.h"
#include "video/Movie.h"
#include "video/MovieInput.h"

namespace tolv::test {
namespace {

// 50 frames at 25 a second, each colour held for 5 frames (200 ms).
constexpr char kFlat[] = "--frames 50 --hold 5 --colours ff0000,00ff00,0000ff,ffffff";
const Rgb kColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

void MakeMovie(TestGame& game, const std::string& name, const std::string& args) {
    const std::string command = std::string(TOLVARINE_MAKE_MOVIE) + " " +
                                (game.Folder() / name).string() + " " + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

// The time of the first sound-log line that begins with `prefix`, or -1.
int64_t LogTime(const Engine& e, const std::string& prefix) {
    const std::vector<std::string> lines = SoundLog(e);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(prefix, 0) == 0) return e.sound.log[i].time;
    }
    return -1;
}

struct Shown {
    uint32_t time;
    Rgb colour;
};

// Every picture the window showed while a movie played, with its time and
// the colour at (x, y).
std::vector<Shown>& RecordPresents(TestGame& game, int x, int y) {
    static std::vector<Shown> shown;
    shown.clear();
    game.Before([x, y](Engine& e) {
        auto& platform = static_cast<HeadlessPlatform&>(e.platform.window);
        platform.onPresent = [&e, &platform, x, y](const Surface& frame) {
            if (e.movie.playing) shown.push_back(Shown{platform.Now(), At(frame, x, y)});
        };
    });
    return shown;
}

// The colour each picture shown should have at `ms` into the movie: the
// pictures may follow the sound's start by a few ms (the containers start
// their streams apart), so the colour before is taken just after a change.
bool ColourDue(Rgb shown, int64_t ms) {
    const size_t now = static_cast<size_t>(ms / 200) % 4;
    if (Near(shown, kColours[now])) return true;
    return ms % 200 < 20 && Near(shown, kColours[(now + 3) % 4]);
}

TEST(Movies, EachFrameAtItsTimeTheSameEveryRun) {
    const char* formats[] = {"m.mpg --video mpeg1 --audio mp2", "m.ts --video mpeg2 --audio mp2",
                             "m.avi --video mjpeg --audio pcm", "m.mpg --video mpeg1"};
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        TestGame game;
        const std::string recipe = format;
        const std::string name = recipe.substr(0, recipe.find(' '));
        MakeMovie(game, name, recipe.substr(recipe.find(' ') + 1) + " " + kFlat);
        game.File("0.txt", Game("", "resettimer\nmpegplay \"" + name + "\", 0\ngettimer %1"));
        std::vector<std::vector<Shown>> runs;
        for (int i = 0; i < 2; ++i) {
            std::vector<Shown>& shown = RecordPresents(game, 320, 240);
            GameRun run = game.Run();
            ASSERT_EQ(run.ErrorMessage(), "");
            const int64_t start = LogTime(*run.engine, "play 56 " + name);
            const int64_t end = LogTime(*run.engine, "end 56 " + name);
            ASSERT_GE(start, 0);
            // Two seconds of pictures; the command returns when they end.
            EXPECT_GE(end - start, 1960);
            EXPECT_LE(end - start, 2060);
            EXPECT_GE(run.Num(1), end - start);
            EXPECT_LE(run.Num(1), end - start + 10);
            EXPECT_EQ(run.engine->movie.framesShown, 50);
            int checked = 0;
            for (const Shown& s : shown) {
                if (s.time < start || s.time > end) continue;
                EXPECT_TRUE(ColourDue(s.colour, s.time - start))
                    << s.time - start << " " << s.colour;
                ++checked;
            }
            EXPECT_GE(checked, 50);
            // The window shows the game's own picture again.
            EXPECT_EQ(At(run.engine->screen.window, 320, 240), (Rgb{0, 0, 0}));
            EXPECT_FALSE(run.engine->plugins.externalDrawing);
            for (Shown& s : shown)
                s.time -= static_cast<uint32_t>(start);  // the game's start-up may differ
            runs.push_back(shown);
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (size_t i = 0; i < runs[0].size(); ++i) {
            EXPECT_EQ(runs[0][i].time, runs[1][i].time);
            EXPECT_EQ(runs[0][i].colour, runs[1][i].colour);
        }
    }
}

TEST(Movies, ClicksEndOnlyAClickableMovie) {
    struct Case {
        std::string statement;
        int from, to;    // what gettimer read after it
        int stored;      // %2
        bool clickKept;  // avi leaves leftClicked as the click set it
    };
    const Case cases[] = {
        {"mpegplay \"m.mpg\", 0", 1990, 2060, -1, false},
        {"mpegplay \"m.mpg\", 1", 500, 530, -1, false},
        {"mpegplay2 %2, \"m.mpg\", 1", 500, 530, 1, false},
        {"mpegplay2 %2, \"m.mpg\", 0", 1990, 2060, 1, false},
        {"movie \"m.mpg\", click", 500, 530, -1, false},
        {"movie \"m.mpg\"", 1990, 2060, -1, false},
        // avi reads one message a round of 55 ms: the press, then the release.
        {"avi \"m.mpg\", 1", 500, 630, -1, true},
        {"avi \"m.mpg\", 0", 1990, 2110, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        TestGame game;
        MakeMovie(game, "m.mpg", std::string("--video mpeg1 --audio mp2 ") + kFlat);
        game.File("0.txt", Game("", "mov %2, -1\nresettimer\n" + c.statement + "\ngettimer %1"));
        GameRun run = game.Run("wait 500\nclick");
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_GE(run.Num(1), c.from);
        EXPECT_LE(run.Num(1), c.to);
        EXPECT_EQ(run.Num(2), c.stored);
        EXPECT_EQ(run.engine->input.leftClicked, c.clickKept);
        EXPECT_FALSE(run.engine->movie.playing);
    }
}

TEST(Movies, AsyncLoopRepeatsUntilStopped) {
    TestGame game;
    MakeMovie(game, "m.avi", "--video mjpeg --audio pcm --frames 20 --hold 5");
    game.File("0.txt", Game("",
                            "resettimer\nmovie \"m.avi\", pos, 10, 20, 80, 60, loop, async\n"
                            "gettimer %1\nwait 3500\nmovie stop\nmovie stop\nwait 100"));
    std::vector<Shown>& shown = RecordPresents(game, 50, 50);
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_LE(run.Num(1), 5);  // async returns at once
    const Engine& e = *run.engine;
    // Four rounds of 800 ms and a part of the fifth, each frame shown (the
    // window timer's tick rewinds a round that ended: up to 30 ms later).
    EXPECT_GE(e.movie.framesShown, 80);
    EXPECT_LE(e.movie.framesShown, 89);
    EXPECT_EQ(e.movie.x, 10);
    EXPECT_EQ(e.movie.height, 60);
    EXPECT_FALSE(e.movie.playing);
    EXPECT_EQ(SoundLog(e), (std::vector<std::string>{"play 56 m.avi loop async", "stop 56 m.avi"}));
    // Each round starts red again; after the stop the game's picture is back.
    int reds = 0;
    bool wasRed = false;
    for (const Shown& s : shown) {
        const bool red = Near(s.colour, kColours[0]);
        if (red && !wasRed) ++reds;
        wasRed = red;
    }
    EXPECT_EQ(reds, 5);
    EXPECT_EQ(At(e.screen.window, 50, 50), (Rgb{0, 0, 0}));
    EXPECT_FALSE(e.plugins.externalDrawing);
}

TEST(Movies, AsyncPictureStaysOverTheGamesPaint) {
    TestGame game;
    MakeMovie(game, "m.mpg", std::string("--video mpeg1 ") + kFlat);
    game.File("0.txt", Game("",
                            "movie \"m.mpg\", pos, 100, 100, 320, 240, async\nwait 300\n"
                            "bg #336699, 1\nwait 200"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    const Surface& window = run.engine->screen.window;
    EXPECT_TRUE(Near(At(window, 200, 200), kColours[2]));  // 500 ms: blue
    EXPECT_TRUE(Near(At(window, 419, 339), kColours[2]));
    EXPECT_EQ(At(window, 420, 200), (Rgb{0x33, 0x66, 0x99}));
    EXPECT_EQ(At(window, 99, 99), (Rgb{0x33, 0x66, 0x99}));
    EXPECT_EQ(At(run.engine->screen.display, 200, 200), (Rgb{0x33, 0x66, 0x99}));
    EXPECT_TRUE(run.engine->movie.playing);
}

// The system menu darkens a movie in the corner as it darkens the rest of
// the screen, and its items are drawn over it; the movie stands still under
// the menu and goes on after it.
TEST(Movies, TheSystemMenuIsDrawnOverAnAsyncMovie) {
    TestGame game;
    MakeMovie(game, "m.mpg", "--video mpeg1 --frames 50 --colours ff0000");
    game.File("0.txt", Game("rmenu \"セーブ\", save, \"終了\", end",
                            "bg #ffffff, 1\nmovie \"m.mpg\", pos, 0, 0, 320, 240, async\n"
                            "wait 100\nあ@\nend"));
    // What the window shows while the menu is up.
    Surface underMenu;
    game.Before([&underMenu](Engine& e) {
        static_cast<HeadlessPlatform&>(e.platform.window).onPresent =
            [&e, &underMenu](const Surface& f) {
                if (e.defs.systemMenu.active) underMenu = f;
            };
    });
    GameRun run = game.Run("wait 300\nrclick\nwait 500\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.exit, ExitKind::InputExhausted);  // in the menu
    ASSERT_FALSE(underMenu.Empty());
    // The movie's red and the white around it, both times the menu's tint
    // (0x99); the items drawn over the middle.
    EXPECT_TRUE(Near(At(underMenu, 5, 5), Rgb{153, 0, 0})) << At(underMenu, 5, 5);
    EXPECT_TRUE(Near(At(underMenu, 310, 200), Rgb{153, 0, 0})) << At(underMenu, 310, 200);
    EXPECT_TRUE(Near(At(underMenu, 500, 400), Rgb{153, 153, 153})) << At(underMenu, 500, 400);
}

TEST(Movies, ArchivedMoviesAndTheirCopies) {
    std::string bytes;
    {
        TestGame maker;
        MakeMovie(maker, "m.mpg", std::string("--video mpeg1 --audio mp2 ") + kFlat);
        bytes = *ReadWholeFile(maker.Folder() / "m.mpg");
    }
    struct Case {
        int type;  // stored (played in place) or LZSS (played from a copy)
        int copies;
    };
    for (const Case c : {Case{0, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.type);
        TestGame game;
        const std::string stored = c.type == 2 ? LzssEncode(bytes) : bytes;
        WriteArchive(
            game, "arc.tva",
            ArchiveBytes({{"movie\\m.mpg", stored, c.type, static_cast<uint32_t>(bytes.size())}}));
        game.File("0.txt", Game("tva",
                                "movie \"movie/M.MPG\", async\nwait 500\n"
                                "movie stop\nwait 10"));
        size_t copiesWhilePlaying = 0;
        game.Before([&copiesWhilePlaying](Engine& e) {
            static_cast<HeadlessPlatform&>(e.platform.window).onPresent = [&](const Surface&) {
                if (!e.movie.playing) return;
                copiesWhilePlaying = 0;
                for ([[maybe_unused]] const auto& f :
                     std::filesystem::directory_iterator(e.tempFolder))
                    ++copiesWhilePlaying;
            };
        });
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_GE(run.engine->movie.framesShown, 12);
        EXPECT_EQ(copiesWhilePlaying, static_cast<size_t>(c.copies));
        EXPECT_TRUE(std::filesystem::is_empty(run.engine->tempFolder));
    }
}

TEST(Movies, AviPlacement) {
    struct Case {
        const char* mode;
        int width, height;
    };
    for (const Case& c :
         {Case{";mode400\n", 800, 600}, Case{"", 640, 480}, Case{";mode800\n", 800, 600}}) {
        SCOPED_TRACE(c.mode);
        TestGame game;
        MakeMovie(game, "m.avi", std::string("--video mjpeg ") + kFlat);
        game.File("0.txt", c.mode + Game("", "avi \"m.avi\", 0"));
        std::vector<Shown>& shown = RecordPresents(game, 0, 0);
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.engine->movie.width, c.width);
        EXPECT_EQ(run.engine->movie.height, c.height);
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(Near(shown.front().colour, kColours[0]));
        EXPECT_EQ(SoundLog(*run.engine).back(), "end 56 m.avi");
    }
}

TEST(Movies, FilesThatCannotPlay) {
    struct Case {
        std::string file;  // the bytes of m.mpg
        std::string define, statement;
        std::string title, message;
        int stored;
    };
    const std::string hls =
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nother.mpg\n#EXT-X-ENDLIST\n";
    const std::string concat = "ffconcat version 1.0\nfile 'other.mpg'\n";
    const std::string junk(5000, 'x');
    const Case cases[] = {
        {hls, "", "mpegplay2 %1, \"m.mpg\", 1", "", "", 0},
        {concat, "", "mpegplay2 %1, \"m.mpg\", 1", "", "", 0},
        {junk, "", "mpegplay2 %1, \"m.mpg\", 1", "", "", 0},
        {"", "", "mpegplay2 %1, \"m.mpg\", 1", "", "", 0},
        {hls, "", "movie \"m.mpg\", async", "", "", -1},
        {concat, "", "avi \"m.mpg\", 1", "AVI Error 1", "a concat file, not a movie", -1},
        {junk, "", "avi \"m.mpg\", 1", "AVI Error 1", "Invalid data found when processing input",
         -1},
        {"", "", "mpegplay2 %1, \"none.mpg\", 1", "ロードエラー", "ファイルnone.mpgを開けません。",
         -1},
        {"", "", "avi \"none.mpg\", 1", "ロードエラー", "ファイルnone.mpgを開けません。", -1},
        {"", "noloaderror", "mpegplay2 %1, \"none.mpg\", 1", "", "", 0},
        {"", "noloaderror", "avi \"none.mpg\", 1", "", "", -1},
        {"", "", "mpegplay2 $1, \"m.mpg\", 1", "構文エラー", "mpegplay2の第一引数は数字変数です。",
         -1},
        {"", "", "movie \"m.mpg\", big", "エラー", "movie命令に与えるパラメータが間違っています。",
         -1},
        {"", "", "movie sto", "エラー", "movie命令への指定が間違っています。", -1},
        {"", "", "movie stop", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        TestGame game;
        game.RawFile("m.mpg", c.file);
        game.RawFile("other.mpg", "");
        game.File("0.txt",
                  Game(c.define, "mov %1, -1\n" + c.statement + "\nswf \"a.swf\", 1: mov %2, 2"));
        GameRun run = game.Run();
        EXPECT_EQ(run.ErrorTitle(), c.title);
        EXPECT_EQ(run.ErrorMessage(), c.message);
        EXPECT_EQ(run.Num(1), c.stored);
        if (c.title.empty()) {
            EXPECT_EQ(run.Num(2), 2);  // swf passed over its arguments
        }
        EXPECT_FALSE(run.engine->plugins.externalDrawing);
        // A movie that cannot be built leaves one line saying why.
        const std::vector<std::string> log = SoundLog(*run.engine);
        if (!c.file.empty() && c.define.empty()) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].rfind("load-failed 56 m.mpg: ", 0), 0u) << log[0];
        }
    }
}

TEST(Movies, CloseDuringAMovie) {
    TestGame game;
    MakeMovie(game, "m.mpg", std::string("--video mpeg1 --audio mp2 ") + kFlat);
    game.File("0.txt", Game("", "mpegplay \"m.mpg\", 0\nmov %1, 1"));
    GameRun run = game.Run("at 700\nclose\nanswer yes");
    EXPECT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_FALSE(run.engine->movie.playing);
    EXPECT_EQ(SoundLog(*run.engine).back(), "stop 56 m.mpg");
    EXPECT_LT(LogTime(*run.engine, "stop 56"), 800);
}

TEST(Movies, SoundFollowsTheMusicVolumeIntoTheMix) {
    TestGame game;
    MakeMovie(game, "m.avi", std::string("--video mjpeg --audio pcm ") + kFlat);
    const std::filesystem::path out = game.Folder() / "mix.wav";
    game.Before(
        [&out](Engine& e) { static_cast<HeadlessPlatform&>(e.platform.window).SetAudioOut(out); });
    game.File("0.txt", Game("",
                            "wait 300\nmovie \"m.avi\", async\nwait 500\nbgmvol 0\nwait 500\n"
                            "bgmvol 60\nwait 500"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    // The mix begins when the sound output opened.
    const int64_t start = LogTime(*run.engine, "play 56") - run.engine->sound.openedAt;
    run.engine.reset();  // the file is finished when the output closes
    const std::vector<float> mix = ReadMix(out);
    ASSERT_GT(mix.size(), static_cast<size_t>(start + 1500) * 88);
    // The loudest sample of each stretch (ms from the start of the output).
    auto peak = [&mix](int64_t from, int64_t to) {
        float most = 0;
        for (int64_t i = from * 441 / 10; i < to * 441 / 10 && 2 * i < int64_t(mix.size()); ++i)
            most = std::max(most, std::abs(mix[static_cast<size_t>(2 * i)]));
        return most;
    };
    EXPECT_EQ(peak(0, start), 0.0f);
    EXPECT_NEAR(peak(start, start + 50), 0.25f, 0.01f);  // the tone from its first ms
    EXPECT_EQ(peak(start + 520, start + 980), 0.0f);     // volume 0: silent
    EXPECT_NEAR(peak(start + 1020, start + 1480), 0.25f * std::pow(10.0f, -0.5f), 0.01f);
}

// A movie's decoder from the engine's video module, as the player opens it.
std::unique_ptr<MovieDecoder> OpenDecoder(const std::filesystem::path& file) {
    static VideoBackend* backend = [] {
        std::string why;
        auto create =
            reinterpret_cast<VideoBackendFactory>(ModuleEntry(kVideoModule, kVideoEntry, why));
        return create ? create() : nullptr;
    }();
    std::string why;
    return backend ? backend->Open(OpenMovieFile(file), why) : nullptr;
}

// One second of pictures and half a minute of sound: after the last picture
// the sound is read as it plays, never far ahead of the output.
TEST(Movies, SoundLongAfterThePicturesIsReadOnlyALittleAhead) {
    TestGame game;
    MakeMovie(game, "long.mpg", "--video mpeg1 --audio mp2 --frames 25 --sound-seconds 30");
    auto decoder = OpenDecoder(game.Folder() / "long.mpg");
    ASSERT_TRUE(decoder);
    Mixer mixer;
    Movie movie(std::move(decoder), &mixer, 160, 120, 0);
    std::vector<float> out(2 * 441);
    size_t most = 0;
    for (uint32_t now = 0; now < 8000; now += 10) {
        movie.Step(now);
        most = std::max(most, mixer.StreamAhead(Mixer::kMovieVoice));
        mixer.Render(out.data(), 441);
    }
    EXPECT_GE(movie.FramesShown(), 20);  // a late picture may be passed over
    EXPECT_FALSE(movie.Ended());
    EXPECT_GT(most, size_t{Mixer::kRate} / 10);
    EXPECT_LE(most, size_t{Mixer::kRate} * 3);
}

// A run limited to 1 s of real time holds during a long movie: every step
// of the movie is short, so the wait loop turns and sees the limit.
TEST(Movies, TheWallLimitHoldsDuringALongMovie) {
    TestGame game;
    MakeMovie(game, "m.mpg", "--video mpeg1 --audio mp2 --frames 25 --sound-seconds 60");
    game.File("0.txt", Game("", "mpegplay \"m.mpg\", 0\nmov %1, 1"));
    const auto report = game.Folder() / "state.json";
    const auto started = std::chrono::steady_clock::now();
    const int status =
        std::system((std::string(TOLVARINE_BINARY) + " --headless " + game.Folder().string() +
                     " --wall-limit 1 --state-out " + report.string() + " >/dev/null 2>&1")
                        .c_str());
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(status, 0);
    std::ifstream in(report);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Either the movie played out within the second or the limit ended it.
    EXPECT_TRUE(json.find("\"exit\": \"time-limit\"") != std::string::npos ||
                json.find("\"end 56 m.mpg\"") == std::string::npos)
        << json;
    EXPECT_LT(took, std::chrono::seconds(8));
}

// Two transport streams one after the other (as a spliced file is): the
// second one's times start again from zero. Its pictures follow the first's
// on the clock instead of all being late.
TEST(Movies, TimesThatJumpBackStartTheClockAgain) {
    TestGame game;
    MakeMovie(game, "a.ts", "--video mpeg2 --frames 25 --colours ff0000");
    MakeMovie(game, "b.ts", "--video mpeg2 --frames 25 --colours 00ff00");
    std::ifstream a(game.Folder() / "a.ts", std::ios::binary),
        b(game.Folder() / "b.ts", std::ios::binary);
    std::ofstream joined(game.Folder() / "m.ts", std::ios::binary);
    joined << a.rdbuf() << b.rdbuf();
    joined.close();
    auto decoder = OpenDecoder(game.Folder() / "m.ts");
    ASSERT_TRUE(decoder);
    Movie movie(std::move(decoder), nullptr, 160, 120, 0);
    Rgb at1500{}, at500{};
    uint32_t now = 0;
    for (; now < 4000 && !movie.Ended(); now += 10) {
        movie.Step(now);
        if (now == 500) at500 = At(movie.Picture(), 80, 60);
        if (now == 1500) at1500 = At(movie.Picture(), 80, 60);
    }
    EXPECT_TRUE(Near(at500, Rgb{255, 0, 0})) << at500;
    EXPECT_TRUE(Near(at1500, Rgb{0, 255, 0})) << at1500;
    // Both halves shown at their pace: nearly every picture, ending near 2 s.
    EXPECT_GE(movie.FramesShown(), 45);
    EXPECT_GE(now, 1900u);
    EXPECT_LE(now, 2300u);
}

// A decoder whose every picture is due at once and holds 25 MB (a 4096 x
// 4096 picture), as a movie of 10,000 pictures a second gives them.
class HugePictures : public MovieDecoder {
  public:
    explicit HugePictures(int& advances) : advances_(advances) {}
    int Width() const override { return 4096; }
    int Height() const override { return 4096; }
    bool HasSound() const override { return false; }
    bool Advance() override {
        ++advances_;
        ++waiting_;
        return true;
    }
    size_t Pictures() const override { return waiting_; }
    int64_t PictureTime(size_t) const override { return 0; }
    size_t PictureBytes() const override { return waiting_ * kBytes; }
    void DropPicture() override { --waiting_; }
    void TakePicture(uint8_t*, int, int, int) override { --waiting_; }
    void TakeSound(std::vector<float>&) override {}
    bool Rewind() override { return true; }

  private:
    static constexpr size_t kBytes = size_t{4096} * 4096 * 3 / 2;
    int& advances_;
    size_t waiting_ = 0;
};

TEST(Movies, PicturesWaitingAreBoundedInBytes) {
    int advances = 0;
    Movie movie(std::make_unique<HugePictures>(advances), nullptr, 64, 48, 0);
    movie.Step(0);
    // 96 MB of pictures at most: four of these, not sixty-four.
    EXPECT_LE(advances, 4);
    EXPECT_GE(advances, 1);
    EXPECT_EQ(movie.FramesShown(), 1);
}

}  // namespace
}  // namespace tolv::test
