// The tolvarine program: headless runs with an events file, the JSON report,
// the screenshot, exit codes, and the demo game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestGame.h"
#include "engine/authoring/StateReport.h"
#include "graphics/ImageDecoders.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

// The arguments pass through the shell, so a caller must quote a value that holds a space or a
// star, as '*start' is quoted further down. Both output streams are discarded: a test that needs
// the messages has to call std::system itself.
int RunTool(const std::string& args) {
    const int status = std::system(
        (std::string(TOLVARINE_BINARY) + " " + args + " 2>/dev/null >/dev/null").c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 comes back as
    // 512, and WEXITSTATUS turns it into 2 again. A process ended by a signal gives -1, which no
    // test here expects, so a crash cannot pass for an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the file as raw bytes, so it serves PNG files as well as JSON. A file that cannot be
// opened gives an empty string instead of an error; a search for expected text then fails at the
// caller.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Cli, HeadlessRunWritesTheReport) {
    TestGame game;
    // Sets one number and one string, then shows the number, so that the report can be checked for
    // variables of both kinds and for the text.
    game.File("0.txt", Game("", "mov %3, -4: mov $7, \"漢字\"\n表示%3"));
    const auto out = game.Folder() / "state.json";
    const auto shot = game.Folder() / "shot.png";
    ASSERT_EQ(RunTool("--headless " + game.Folder().string() + " --state-out " + out.string() +
                      " --screenshot " + shot.string()),
              0);
    const std::string json = Slurp(out);
    EXPECT_NE(json.find("\"exit\": \"end\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"3\": -4"), std::string::npos) << json;
    EXPECT_NE(json.find("\"7\": \"漢字\""), std::string::npos) << json;
    // The text holds the number as the player sees it, in full-width characters, while the
    // variable above is reported as a plain -4.
    EXPECT_NE(json.find("\"text\": [\"表示－４\"]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"screen\": [640, 480]"), std::string::npos) << json;
    // A PNG file starts with one non-ASCII byte followed by the letters PNG, hence the offset of
    // 1.
    EXPECT_EQ(Slurp(shot).substr(1, 3), "PNG");
    // A character device takes the report too.
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --state-out /dev/null"), 0);
}

// --shown keeps the picture a player waiting there sees: the wait cursor
// (cursor0.bmp, red, three cells) still at the next character's place
// (28, 8), which the final picture (--screenshot) has lost.
TEST(Cli, ShownKeepsTheWaitCursorTheFinalPictureLoses) {
    TestGame game;
    Surface cursor;
    // Three cells side by side, each 10 pixels wide and 8 high.
    cursor.Create(30, 8);
    // Column 0 is skipped so that the top-left pixel keeps a colour different from the red. Pixels
    // take three bytes with red last, hence x * 3 + 2.
    for (int y = 0; y < 8; ++y)
        for (int x = 1; x < 30; ++x)
            cursor.Row(y)[x * 3 + 2] = 200;  // red; the top-left pixel is transparent
    cursor.WriteBmp(game.Folder() / "cursor0.bmp");
    game.File("0.txt",
              Game("",
                   "setwindow 8, 8, 10, 4, 20, 20, 0, 4, 0, 0, 0, #404040, 0, 0, 639, 479\n"
                   "あ@"));
    game.File("wait.events", "wait 400\n");  // the cursor shows after a cell's time
    const auto shown = game.Folder() / "shown.png";
    const auto shot = game.Folder() / "shot.png";
    ASSERT_EQ(RunTool("--headless " + game.Folder().string() + " --events " +
                      (game.Folder() / "wait.events").string() + " --shown " + shown.string() +
                      " --screenshot " + shot.string()),
              0);
    // Gives the red value at (32, 12). The window starts at 8, 8 and its one character is 20 wide,
    // so the cursor's first cell covers x 28 to 37 and y 8 to 15, and the point lies inside it. A
    // picture that does not decode gives -1. The check inside is an EXPECT because ASSERT can only
    // be used where the function returns void.
    const auto redAt = [](const std::filesystem::path& file) {
        Surface s;
        bool alpha = false;
        EXPECT_TRUE(DecodePng(Slurp(file), s, 1, alpha)) << file;
        return s.Empty() ? -1 : static_cast<int>(At(s, 32, 12).r);
    };
    EXPECT_EQ(redAt(shown), 200);
    EXPECT_NE(redAt(shot), 200);
    EXPECT_EQ(
        RunTool("--headless " + game.Folder().string() + " --shown " + game.Folder().string()),
        2);  // a folder
}

TEST(Cli, ErrorsAndUsage) {
    TestGame game;
    game.File("0.txt", Game("", "oops"));
    const auto out = game.Folder() / "state.json";
    // A script error gives status 1 and still writes the report; status 2 is kept for arguments
    // and event files that are refused.
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --state-out " + out.string()), 1);
    const std::string json = Slurp(out);
    EXPECT_NE(json.find("\"exit\": \"error\""), std::string::npos);
    EXPECT_NE(json.find("\"title\": \"構文エラー\""), std::string::npos);
    EXPECT_NE(json.find("\"file\": \"0.txt\", \"line\": 5"), std::string::npos) << json;

    EXPECT_EQ(RunTool("--help"), 0);
    EXPECT_EQ(RunTool("--version"), 0);
    // The option is known but the folder is absent.
    EXPECT_EQ(RunTool("--headless"), 2);
    EXPECT_EQ(RunTool("--bogus"), 2);
    game.File("bad.events", "dance\n");
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --events " +
                      (game.Folder() / "bad.events").string()),
              2);
}

TEST(Cli, WallLimitEndsARunThatNeverWaits) {
    TestGame game;
    game.File("0.txt", Game("", "*again\ngoto *again"));
    const auto out = game.Folder() / "state.json";
    // Reaching the limit is not a failure: the status is 0, and only the report's exit field tells
    // this run from one that reached its end.
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --wall-limit 1 --state-out " +
                      out.string()),
              0);
    EXPECT_NE(Slurp(out).find("\"exit\": \"time-limit\""), std::string::npos);
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --wall-limit x"), 2);
}

TEST(Cli, BadOptionsAndEventsAreRefusedBeforeTheRun) {
    TestGame game;
    game.File("0.txt", Game("", "yesnobox %1, \"q\", \"t\""));
    const std::string folder = game.Folder().string();
    game.File("yes.events", "answer yes\n");
    game.File("ok.events", "answer ok\n");
    game.File("key.events", "key NoSuchKey\n");
    game.File("hold.events", "hold Zz\n");
    game.File("at.events", "at 10\n");
    struct Case {
        // Appended after the folder and read by the shell, hence the inner quotes around label
        // names that start with a star.
        std::string args;
        int status;
    };
    // The pairs sit on both sides of a limit: 4294967295, the largest unsigned 32-bit number, is
    // accepted for --time-limit and 4294967296 is not. The accepted rows also show that a refusal
    // comes from the value and not from the option itself.
    const Case cases[] = {
        {"--time-limit 4294967296", 2},
        {"--time-limit -1", 2},
        {"--time-limit 4294967295", 0},
        {"--wall-limit 4000001", 2},
        {"--date 2026-13-01", 2},
        {"--state-out /nonexistent/dir/state.json", 2},
        {"--screenshot " + folder, 2},  // a folder
        {"--events " + folder + "/key.events", 2},
        {"--events " + folder + "/hold.events", 2},
        {"--events " + folder + "/at.events", 2},
        {"--events " + folder + "/ok.events", 2},  // no answer for a Yes/No box
        {"--events " + folder + "/yes.events", 0},
        {"--break '*nosuch'", 2},
        {"--break 0.txt:99", 2},
        {"--break", 2},
        {"--break '*start' --watch %1", 0},  // the run ends at the stop
        {"--seed 4294967295", 0},
        {"--seed -1", 2},
        {"--record " + folder + "/play.events", 2},  // recording is for the desktop
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining rows run after a mismatch, and the arguments printed with it
        // name the row.
        EXPECT_EQ(RunTool("--headless " + folder + " " + c.args), c.status) << c.args;
    }
}

TEST(Cli, ARecordingThatCannotBeWrittenIsSaidAtOnce) {
    TestGame game;
    // The long wait keeps the game from ending by itself, so the status has to come from the
    // failed recording.
    game.File("0.txt", Game("", "wait 100000"));
    const std::string log = (game.Folder() / "err.txt").string();
    // On Linux /dev/full can be opened but refuses each write for lack of space, so a check of the
    // open alone would not notice it. The offscreen and dummy drivers let the desktop program
    // start without a display or a sound device. RunTool does not fit here, as it throws the error
    // output away.
    const int status = std::system(("QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy " +
                                    std::string(TOLVARINE_BINARY) + " --record /dev/full " +
                                    game.Folder().string() + " 2>" + log + " >/dev/null")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(Slurp(log).find("the recording /dev/full cannot be written"), std::string::npos)
        << Slurp(log);
}

TEST(Cli, TwoRunsGiveTheSameReportAndPicture) {
    // The same game and events under another HOME and font configuration.
    TestGame game;
    // Draws on what could differ between two runs: the date and time, a random number, fonts,
    // waits and a shake. No --seed is given, so the random number must repeat without one.
    game.File("0.txt", Game("",
                            "date %1, %2, %3\ntime %4, %5, %6\nprint 10, 300\n"
                            "delay 1000\nrnd %7, 1000\n表示%7\nquakex 2, 100"));
    game.File("play.events", "wait 200\nclick\n");
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        const auto dir = game.Folder() / ("run" + std::to_string(i));
        // Also creates the run's own folder, where the report and the picture go; without it they
        // could not be written.
        std::filesystem::create_directories(dir / "home");
        const std::string env =
            "HOME=" + (dir / "home").string() +
            (i ? " FONTCONFIG_FILE=/nonexistent XDG_CONFIG_HOME=/nonexistent" : "");
        const int status =
            std::system((env + " " + TOLVARINE_BINARY + " --headless " + game.Folder().string() +
                         " --date \"2026-12-31 23:59:58\" --events " +
                         (game.Folder() / "play.events").string() + " --state-out " +
                         (dir / "s.json").string() + " --screenshot " + (dir / "s.png").string() +
                         " >/dev/null 2>&1")
                            .c_str());
        // The raw wait status is 0 only for a normal exit with code 0, so it needs no unpacking.
        ASSERT_EQ(status, 0);
        // Report and picture are joined, so one comparison covers both byte for byte.
        outputs[i] = Slurp(dir / "s.json") + Slurp(dir / "s.png");
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // The game read the fixed date and time.
    EXPECT_NE(outputs[0].find("\"1\": 26, \"2\": 12, \"3\": 31, \"4\": 23, \"5\": 59, \"6\": 58"),
              std::string::npos)
        << outputs[0].substr(0, 300);
}

TEST(Cli, RunawayRunsEndAtTheWallLimit) {
    // A shake of 20 million frames (each its 100 ms of the virtual clock),
    // and a loop that never waits.
    for (const char* start : {"quake 1, 2000000000", "print 10, -1000\n*l\ngoto *l"}) {
        TestGame game;
        game.File("0.txt", Game("", start));
        const auto out = game.Folder() / "state.json";
        // The steady clock is not moved by changes to the system time.
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --wall-limit 1 --state-out " +
                          out.string()),
                  0);
        // The fault this guards against ran on for over a minute.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20)) << start;
        EXPECT_NE(Slurp(out).find("\"exit\": \"time-limit\""), std::string::npos) << start;
    }
}

TEST(Cli, TheReportKeepsTheNewestStatementsAndCountsTheRest) {
    // Runs the engine inside the test instead of starting the program, which gives access to the
    // transcript itself. Each pass shows its number and clears the text, making one statement per
    // pass.
    GameRun run = RunScript(
        Game("", "textspeed 0\nfor %1 = 1 to 10005\n表示%1\ntextclear\nnext\nmesbox \"a\", \"b\""));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Text().size(), 10000u);
    EXPECT_EQ(run.engine->transcript.dropped(), 5u);
    // Of 10005 statements the newest 10000 stay, so 1 to 5 are gone and 6 comes first.
    EXPECT_EQ(run.Text().front(), "表示６");
    const std::string json = StateReportJson(*run.engine, run.exit, run.platform->boxes);
    EXPECT_NE(json.find("\"dropped\": {\"text\": 5, \"boxes\": 0}"), std::string::npos);
    EXPECT_NE(json.find("\"boxes\": [{\"title\": \"b\", \"text\": \"a\"}]"), std::string::npos);
}

TEST(Cli, AHeadlessRunMapsNeitherTheWindowsToolkitNorTheSynthesizer) {
    // The desktop backend and the MIDI synthesizer are modules opened when
    // first needed; the loader's log names every library it maps.
    TestGame game;
    game.File("0.txt", Game("", ""));
    const std::string log = (game.Folder() / "loader.log").string();
    // Matches the start of a library's name, since a version suffix follows it in the log. The log
    // is read again on each call, so the answer is about the latest run.
    auto mapped = [&](const std::string& library) {
        return Slurp(log).find("file=" + library) != std::string::npos;
    };
    // The variable is set for the program alone, not for the shell that starts it. The loader
    // writes to the error stream, which is why that stream goes to the log.
    const std::string run =
        "LD_DEBUG=files " + std::string(TOLVARINE_BINARY) + " --headless " + game.Folder().string();
    ASSERT_EQ(std::system((run + " 2>" + log + " >/dev/null").c_str()), 0);
    EXPECT_TRUE(mapped("libpng"));  // the log is there and names libraries
    EXPECT_FALSE(mapped("libQt6Core"));
    EXPECT_FALSE(mapped("libfluidsynth"));
    // A MIDI song opens the synthesizer's module, beside the program.
    game.RawFile("song.mid", std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) +
                                 "MTrk" + std::string("\x00\x00\x00\x04\x00\xff\x2f\x00", 8));
    game.File("0.txt", Game("", "playonce \"song.mid\"\nwait 100"));
    // The redirection empties the log first, so nothing from the run without music is left in it.
    ASSERT_EQ(std::system((run + " 2>" + log + " >/dev/null").c_str()), 0);
    EXPECT_TRUE(mapped("libfluidsynth"));
    EXPECT_FALSE(mapped("libQt6Core"));
}

TEST(Cli, DemoGameRunsHeadless) {
    TestGame scratch;
    // The scratch game only lends its folder, which keeps the report out of the demo's own.
    const auto out = scratch.Folder() / "state.json";
    EXPECT_EQ(RunTool(std::string("--headless ") + TOLVARINE_DEMO_DIR + " --state-out " +
                      out.string() + " --time-limit 600000"),
              0);
    const std::string json = Slurp(out);
    // Any exit but an error is accepted, so the demo may also be stopped by the time limit.
    EXPECT_EQ(json.find("\"exit\": \"error\""), std::string::npos) << json;
}

// --check: status 0 on the demo game, 1 with findings (also written as
// JSON), 2 without a folder.
TEST(Cli, CheckFindsWhatIsWrongWithoutRunning) {
    EXPECT_EQ(RunTool(std::string("--check ") + TOLVARINE_DEMO_DIR), 0);
    TestGame game;
    game.File("0.txt", Game("", "goto *nowhere"));
    const auto out = game.Folder() / "findings.json";
    EXPECT_EQ(RunTool("--check " + game.Folder().string() + " --state-out " + out.string()), 1);
    // The whole file is compared, so spacing, field order and the final line break are part of the
    // format.
    EXPECT_EQ(Slurp(out),
              "{\"findings\": [{\"file\": \"0.txt\", \"line\": 5, \"message\": \"no label "
              "*nowhere\"}], \"count\": 1}\n");
    EXPECT_EQ(RunTool("--check"), 2);
    // The two modes exclude each other, even with a valid folder.
    EXPECT_EQ(RunTool("--check --headless " + game.Folder().string()), 2);
}

}  // namespace
}  // namespace tolv::test
