// tolvarine: plays a game in a window, or runs it headless for tests and CI.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/StopSignals.h"
#include "engine/WriteFolder.h"
#include "engine/authoring/Lint.h"
#include "engine/authoring/StateReport.h"
#include "files/CryptHandle.h"
#include "files/GameFiles.h"
#include "files/TempFolder.h"
#include "graphics/PngWriter.h"
#include "host/Allocator.h"
#include "host/InstanceLock.h"
#include "platform/Modules.h"
#include "platform/Recorder.h"
#include "platform/headless/HeadlessPlatform.h"
#ifdef TOLVARINE_HAVE_DESKTOP
#include "platform/desktop/DesktopPlatform.h"
#endif

namespace fs = std::filesystem;
using namespace tolv;

namespace {

// Printed on standard output by --help and on standard error after each usage error. The options,
// the number ranges and the exit statuses are coded separately in main, ReadCount's callers and
// ExitStatus, so a change there has to be carried into this text by hand.
constexpr const char* kUsage =
    "Usage:\n"
    "  tolvarine [--save-dir DIR] [--debug] [--step] [--break PLACE] [--watch VAR]\n"
    "            [--seed N] [--record FILE] [--text-hook PATH] [GAME_FOLDER]\n"
    "      Plays the game in GAME_FOLDER in a window. Without a folder: the\n"
    "      current directory if it holds a script, else the bundled demo.\n"
    "      Saves, global data, settings and logs go to the game folder when\n"
    "      you can write it, else to $XDG_DATA_HOME/tolvarine/NAME-HASH\n"
    "      (~/.local/share/tolvarine/...), or to DIR with --save-dir.\n"
    "  tolvarine --headless GAME_FOLDER [--save-dir DIR] [--events FILE] [--state-out FILE]\n"
    "            [--screenshot FILE.png] [--shown FILE.png] [--time-limit MS]\n"
    "            [--wall-limit SECONDS]\n"
    "            [--date \"YYYY-MM-DD HH:MM:SS\"] [--audio-out FILE.wav]\n"
    "            [--no-audio-device] [--debug] [--step] [--break PLACE] [--watch VAR]\n"
    "            [--seed N] [--text-hook PATH]\n"
    "      Runs the game without a window on a virtual clock. FILE lists what\n"
    "      the player does, one action a line (see the README). The run ends\n"
    "      when the script ends, on a script error, when the engine waits for\n"
    "      the player and the list is used up, after MS virtual milliseconds, or\n"
    "      after SECONDS of real time (also when the script never waits).\n"
    "      --shown writes the picture the window showed when the input ran\n"
    "      out (the wait cursor still on it; --screenshot has the final one).\n"
    "      --date fixes the local time the game reads at the start of the run.\n"
    "      --audio-out writes what was played, on the virtual clock, as a WAV\n"
    "      file; --no-audio-device runs as on a machine without sound output.\n"
    "  --debug opens the debugging aids from the start (each command and\n"
    "  variable read is a line of the report's \"debug\"; with debuglog 1 also\n"
    "  of debuglog.txt); --step also holds after each command until the box\n"
    "  \"ステップ実行中\" is answered.\n"
    "  --break *LABEL or --break FILE:LINE (as often as wanted) stops before\n"
    "  the first statement after the label, or on the line, and shows the\n"
    "  debugger; --watch VARIABLE (%N, $N, ?N[I], an alias) adds a watch.\n"
    "  Headless, a stop ends the run (exit \"break\", status 0) unless the\n"
    "  events go on with `menu 40110` (continue), 40111 (step) or 40112\n"
    "  (step over); the report's \"debug\" \"stop\" holds the place, the call\n"
    "  stack, the watches and the script around it.\n"
    "  --seed N seeds the random numbers with N at every *define instead of\n"
    "  the clock. --record FILE writes what the player does on the desktop as\n"
    "  an events file (its seed first, each action at its time, the answers to\n"
    "  boxes and dialogs) that --headless --events FILE plays again.\n"
    "  --text-hook PATH appends the text of each page, as it is read, to PATH\n"
    "  (a file or a named pipe; a pipe nobody reads loses the page), one line\n"
    "  a page in UTF-8, ruby as base(reading); the player's menu switches it.\n"
    "  tolvarine --check GAME_FOLDER [--state-out FILE]\n"
    "      Reads the game's script without running it and prints what it\n"
    "      finds wrong as FILE:LINE: message lines (labels and files named but\n"
    "      missing, unknown commands, define-only commands after game, literal\n"
    "      arguments of the wrong kind, a for without next); --state-out also\n"
    "      writes them as JSON. Status 0 when nothing was found, 1 when\n"
    "      something was.\n"
    "  tolvarine --help | --version\n"
    "\n"
    "Exit status: 0 when the run ended normally, 1 on a script error or a\n"
    "refusal to start, 2 on a usage error.\n";

// The command line as main parsed it. An optional tells "not given" from a given value, so --seed
// 0 and --time-limit 0 are real settings and not the absence of one.
struct Options {
    bool headless = false;
    bool check = false;
    std::optional<std::string> folder;
    // Except for `saveDir`, these name single files. main makes all of them absolute before it
    // changes the current directory, so the run functions can open them as they stand.
    std::optional<std::string> events, stateOut, screenshot, shown, audioOut, saveDir;
    bool noAudioDevice = false;
    bool debug = false;  // the debugging aids open from the start
    bool step = false;   // and in step mode
    // In command-line order and unparsed. A place that cannot be used shows up later, when
    // RunEngine returns ExitKind::BadBreak.
    std::vector<std::string> breaks, watches;
    std::optional<std::string> record;  // desktop: write the play as an events file
    std::optional<uint32_t> seed;
    std::optional<std::string> textHook;  // --text-hook: the page texts' file or pipe
    // Milliseconds of the virtual clock; only RunHeadless reads it.
    std::optional<uint32_t> timeLimit;
    // Milliseconds of real time, although the option is given in seconds; main multiplies by 1000.
    std::optional<uint32_t> wallLimit;
    std::optional<std::tm> date;
};

// Returns the status instead of exiting, so that callers can write `return UsageError(...)` and
// their locals are still destroyed in order.
int UsageError(const std::string& why) {
    std::cerr << "tolvarine: " << why << "\n\n" << kUsage;
    return 2;
}

// --text-hook: the page texts go to PATH from the first page on.
void HookText(Engine& engine, const Options& o) {
    if (!o.textHook) return;
    engine.aids.textHookPath = *o.textHook;
    engine.aids.textHookOn = true;
}

// Used only to choose between the current directory and the bundled demo when no folder was named.
// A folder given on the command line is not put to this test.
bool HoldsScript(const fs::path& folder) {
    return GameFileExists(folder, "0.txt") || GameFileExists(folder, "00.txt") ||
           GameFileExists(folder, "tolvarn.dat");
}

// Looks beside the installed program first: /usr/bin/tolvarine leads to
// /usr/share/games/tolvarine/demo. When the program's own path cannot be read or that folder is
// absent, as when run from a build tree, the folder fixed at build time is used. main still checks
// that the result is a directory.
fs::path BundledDemo() {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed =
            exe.parent_path().parent_path() / "share" / "games" / "tolvarine" / "demo";
        if (fs::exists(installed, ec)) return installed;
    }
    return TOLVARINE_DEMO_DIR;
}

// An empty result leaves the choice of folder to ChooseWriteFolder.
std::optional<fs::path> SaveDir(const Options& o) {
    if (!o.saveDir) return std::nullopt;
    return fs::path(*o.saveDir);
}

// A problem with the key is only a warning here: the reason goes to standard error and whatever
// key came back is still used, so the run goes on.
std::string DataKey() {
    std::string why;
    std::string key = DataKeyFromEnvironment(why);
    if (!why.empty()) std::cerr << "tolvarine: " << why << "\n";
    return key;
}

// Where getreg looks: $XDG_CONFIG_HOME/tolvarine/registry.ini.
fs::path RegistryFile() {
    // A variable that is set but empty counts as not set, and the search moves on to HOME. With
    // neither, the path is empty.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return fs::path(config) / "tolvarine" / "registry.ini";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".config" / "tolvarine" / "registry.ini";
    }
    return {};
}

// Maps the way a run ended to the process status. The kinds without a case, a stop at a breakpoint
// among them, give 0, so a new kind that means failure needs a case of its own or scripts will
// take it for success.
int ExitStatus(ExitKind kind) {
    switch (kind) {
        case ExitKind::Error:
        case ExitKind::RecordLost:
            return 1;
        case ExitKind::BadEvents:
        case ExitKind::BadBreak:
            return 2;
        case ExitKind::Stopped:
            // The shell's convention for a program ended by a signal: SIGTERM, number 15, gives
            // 143.
            return 128 + StopSignal();
        default:
            return 0;
    }
}

// Whether a report can be written to `file`: when it is there, a writable
// regular file or character device (/dev/null, /dev/stdout); when not, its
// folder exists and takes files.
bool CanWrite(const fs::path& file) {
    std::error_code ec;
    // The test opens and creates nothing, so a refused run leaves existing reports untouched.
    // Something that exists but is neither a regular file nor a character device, such as a
    // directory or a named pipe, is refused even if its permissions would allow writing.
    if (fs::exists(file, ec)) {
        return (fs::is_regular_file(file, ec) || fs::is_character_file(file, ec)) &&
               ::access(file.c_str(), W_OK) == 0;
    }
    // A bare name such as "out.json" has an empty parent path, which stands for the current
    // directory.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

// Reads a whole number from 0 to `max`; nothing else (no sign, no blanks).
std::optional<uint32_t> ReadCount(const std::string& text, uint64_t max) {
    // Ten digits are enough for 4294967295, and they cap the sum at 9999999999, so the 64-bit
    // value cannot overflow. Leading zeros count towards the ten: "0000000005" gives 5, one more
    // zero gives nothing.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    // Compared while still 64 bits wide: "4294967296" is refused here instead of being cut to 0 by
    // the cast. `max` itself must therefore fit in 32 bits, as it does for each caller.
    if (v > max) return std::nullopt;
    return static_cast<uint32_t>(v);
}

// --check: the findings on standard output, and as JSON with --state-out.
int CheckGameFolder(const Options& o, const fs::path& folder) {
    HeadlessPlatform platform;
    std::vector<LintFinding> findings;
    try {
        findings = CheckGame(platform, folder, DataKey());
    } catch (const std::exception& ex) {
        findings.push_back(LintFinding{folder.filename().string(), 0, ex.what()});
    }
    std::cout << FindingLines(findings);
    int status = findings.empty() ? 0 : 1;
    if (o.stateOut) {
        std::ofstream out(*o.stateOut, std::ios::binary);
        out << FindingsJson(findings);
        // Closing before the test matters: buffered bytes may reach the disk only now, so a full
        // disk shows up in the stream's state here and not earlier.
        out.close();
        if (!out) {
            std::cerr << "tolvarine: cannot write " << *o.stateOut << "\n";
            status = std::max(status, 1);
        }
    }
    return status;
}

// The debugging aids and the debugger as the command line asks.
void SetUpDebugger(Engine& engine, const Options& o) {
    // Step mode implies the open debugging aids, so --step alone is enough. This has to be called
    // before RunEngine, which is what reports a bad breakpoint.
    engine.debug.open = o.debug || o.step;
    engine.debug.stepMode = o.step;
    for (const std::string& b : o.breaks)
        engine.debug.breakpoints.push_back(Breakpoint{b});
    engine.debug.watches = o.watches;
}

// Reads the events, sets the platform up, runs the engine to its end and only then writes the
// reports. A report that cannot be written does not stop the ones after it; it raises the status
// to at least 1.
int RunHeadless(const Options& o, const fs::path& folder) {
    ScriptedActions actions;
    if (o.events) {
        auto text = ReadWholeFile(*o.events);
        // An unreadable or malformed events file ends in status 2 before a platform or an engine
        // exists, so no report is written.
        if (!text) return UsageError("cannot read the events file " + *o.events);
        std::string why;
        auto parsed = ParseEvents(*text, why);
        if (!parsed) return UsageError("events file " + *o.events + ", " + why);
        actions = std::move(*parsed);
    }
    HeadlessPlatform platform(std::move(actions));
    if (o.timeLimit) platform.SetTimeLimit(*o.timeLimit);
    if (o.wallLimit) platform.SetWallLimit(*o.wallLimit);
    if (o.date) platform.SetDate(*o.date);
    if (o.audioOut) platform.SetAudioOut(*o.audioOut);
    if (o.noAudioDevice) platform.SetNoAudioDevice();
    // Declared before the engine and so destroyed after it: the temporary folder's object outlives
    // the engine that was given its path.
    TempFolder temp;
    Engine engine(platform, folder, temp.Path());
    // The fields from here to SetUpDebugger are filled in between construction and RunEngine,
    // since the constructor takes only the platform and the two folders.
    engine.writes = ChooseWriteFolder(folder, SaveDir(o));
    engine.dataKey = DataKey();
    engine.registryFile = RegistryFile();
    // --seed wins over the platform's own seed. The test is whether the option was given, so
    // --seed 0 wins too.
    engine.seed = o.seed ? o.seed : platform.seed;
    HookText(engine, o);
    SetUpDebugger(engine, o);
    const ExitKind kind = RunEngine(engine);
    // Leaves before the reports: a breakpoint that cannot be used is treated as a usage error, and
    // neither the state nor any picture is written.
    if (kind == ExitKind::BadBreak) return UsageError(engine.debug.breakError);
    if (engine.error) std::cerr << engine.error->title << "\n" << engine.error->text << "\n";
    if (kind == ExitKind::BadEvents) {
        std::cerr << "tolvarine: events file " << *o.events << ", " << platform.eventsError << "\n";
    }
    int status = ExitStatus(kind);
    if (o.stateOut) {
        std::ofstream out(*o.stateOut, std::ios::binary);
        out << StateReportJson(engine, kind, platform.boxes);
        out.close();
        if (!out) {
            std::cerr << "tolvarine: cannot write " << *o.stateOut << "\n";
            // std::max keeps a more telling status: 2 for bad events or 143 after SIGTERM stays,
            // while 0 becomes 1.
            status = std::max(status, 1);
        }
    }
    // What the window shows: movies and direct drawing reach it without
    // passing through the display buffer.
    const Surface& shown =
        engine.screen.window.Empty() ? engine.screen.display : engine.screen.window;
    if (o.screenshot && !WritePng(shown, *o.screenshot)) {
        std::cerr << "tolvarine: cannot write " << *o.screenshot << "\n";
        status = std::max(status, 1);
    }
    // What the player saw when the input ran out (else at the end).
    const Surface& seen = platform.shownWhenInputRanOut.Empty() ? platform.LastFrame()
                                                                : platform.shownWhenInputRanOut;
    // When the platform has no picture at all to offer, the engine's own window picture is written
    // instead.
    if (o.shown && !WritePng(seen.Empty() ? shown : seen, *o.shown)) {
        std::cerr << "tolvarine: cannot write " << *o.shown << "\n";
        status = std::max(status, 1);
    }
    return status;
}

int RunDesktop(int& argc, char** argv, const Options& o, const fs::path& folder) {
#ifdef TOLVARINE_HAVE_DESKTOP
    // The window's toolkit is opened only now: a headless run never maps it.
    std::string why;
    // The entry point comes back untyped, so the cast relies on the module exporting a function of
    // exactly DesktopPlatformFactory's type. A change to that signature has to be made on both
    // sides.
    const auto create =
        reinterpret_cast<DesktopPlatformFactory>(ModuleEntry(kDesktopModule, kDesktopEntry, why));
    if (!create) {
        std::cerr << "tolvarine: no window can be opened: " << why << "\n";
        return 1;
    }
    // The factory's result is owned here. Being declared first, the platform is destroyed after
    // the recorder, the lock and the engine that use it.
    std::unique_ptr<Platform> platform(create(&argc, argv));
    std::optional<uint32_t> seed = o.seed;
    std::optional<Recorder> recorder;
    if (o.record) {
        // A recorded play keeps one seed for the whole run, written first.
        if (!seed) seed = static_cast<uint32_t>(std::time(nullptr));
        // `seed` holds a value by now, either from --seed or from the clock, so the dereference is
        // valid. The same value goes to engine.seed below, which makes the recorded seed the one
        // the play really used.
        recorder.emplace(*platform, *seed);
        if (!recorder->Open(*o.record, folder.filename().string())) {
            std::cerr << "tolvarine: cannot write " << *o.record << "\n";
            return 2;
        }
    }
    // The lock is taken before the temporary folder and the engine are made, so a second copy is
    // turned away before it starts the game. Having no private folder is no reason to refuse: the
    // game then runs unlocked.
    const std::optional<std::string> lockPath = InstanceLock::DefaultPath();
    if (!lockPath) {
        std::cerr << "tolvarine: no private folder for the single-instance lock; "
                     "running without it\n";
    }
    InstanceLock lock(lockPath.value_or(""));
    // Without a path, Acquire is not called; the lock object stays idle and its destructor has
    // nothing to release.
    if (lockPath && !lock.Acquire()) {
        // The platform already exists at this point, so the refusal can be shown in a box to a
        // player who started the game without a terminal.
        platform->MessageBox("起動エラー", "同時に二つ実行しないでください", BoxButtons::Ok,
                             BoxIcon::Stop);
        return 1;
    }
    TempFolder temp;
    // With --record the engine is given the recorder's ports in place of the platform's own, which
    // is how the recorder gets to see the play.
    Engine engine(recorder ? recorder->RecordedPorts() : Ports(*platform), folder, temp.Path());
    engine.writes = ChooseWriteFolder(folder, SaveDir(o));
    engine.dataKey = DataKey();
    engine.registryFile = RegistryFile();
    // Captures `lock` by reference, which holds because `lock` is declared before the engine and
    // outlives it. RunEngine calls this before its screen-depth error box, so a new copy can start
    // while the box is open.
    engine.releaseInstanceLock = [&lock] { lock.Release(); };
    // Stays empty when neither --seed nor --record was given.
    engine.seed = seed;
    HookText(engine, o);
    SetUpDebugger(engine, o);
    const ExitKind kind = RunEngine(engine);
    if (kind == ExitKind::BadBreak) return UsageError(engine.debug.breakError);
    return ExitStatus(kind);
#else
    std::cerr << "tolvarine: this build has no desktop backend; use --headless\n";
    return 2;
#endif
}

}  // namespace

// Parses the options, refuses combinations that make no sense, fixes the paths, and then hands
// over to the check, the headless run or the desktop run. The order after parsing matters: the
// paths must be made absolute and the reports tested before the current directory becomes the game
// folder.
int main(int argc, char** argv) {
    tolv::KeepLargeBuffers();
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not see it again. The argument is taken whatever it looks like: in "--events --debug"
        // the file is named "--debug". A repeated option keeps its last value.
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        // Acts at once, so later arguments are not looked at, but a mistake earlier on the line is
        // reported first.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--version") {
            std::cout << "tolvarine " TOLVARINE_VERSION "\nbuilt with " TOLVARINE_BUILT_WITH "\n";
#ifdef TOLVARINE_HAVE_DESKTOP
            std::cout << "window: " TOLVARINE_DESKTOP_BUILT_WITH "\n";
#endif
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--save-dir") {
            if (!value(o.saveDir)) return UsageError("--save-dir needs a folder");
        } else if (a == "--events") {
            if (!value(o.events)) return UsageError("--events needs a file");
        } else if (a == "--state-out") {
            if (!value(o.stateOut)) return UsageError("--state-out needs a file");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return UsageError("--screenshot needs a file");
        } else if (a == "--shown") {
            if (!value(o.shown)) return UsageError("--shown needs a file");
        } else if (a == "--audio-out") {
            if (!value(o.audioOut)) return UsageError("--audio-out needs a file");
        } else if (a == "--no-audio-device") {
            o.noAudioDevice = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--step") {
            o.step = true;
        } else if (a == "--record") {
            if (!value(o.record)) return UsageError("--record needs a file");
        } else if (a == "--text-hook") {
            if (!value(o.textHook)) return UsageError("--text-hook needs a file or pipe");
        } else if (a == "--seed") {
            std::optional<std::string> n;
            // Assigns and tests in one step. The test asks whether there is a value and not
            // whether it is nonzero, so 0 passes.
            if (!value(n) || !(o.seed = ReadCount(*n, UINT32_MAX)))
                return UsageError("--seed needs a number (0 to 4294967295)");
        } else if (a == "--break" || a == "--watch") {
            std::optional<std::string> what;
            if (!value(what) || what->empty()) return UsageError(a + " needs a place");
            (a == "--break" ? o.breaks : o.watches).push_back(*what);
        } else if (a == "--time-limit") {
            std::optional<std::string> ms;
            if (!value(ms) || !(o.timeLimit = ReadCount(*ms, UINT32_MAX)))
                return UsageError("--time-limit needs milliseconds (0 to 4294967295)");
        } else if (a == "--wall-limit") {
            std::optional<std::string> s;
            std::optional<uint32_t> seconds;
            if (!value(s) || !(seconds = ReadCount(*s, 4000000)))
                return UsageError("--wall-limit needs seconds (0 to 4000000)");
            // The limit of 4000000 seconds keeps this product in 32 bits: it gives 4000000000,
            // below 4294967295.
            o.wallLimit = *seconds * 1000;
        } else if (a == "--date") {
            std::optional<std::string> d;
            std::tm t{};
            if (!value(d) || !ParseDateTime(*d, t))
                return UsageError("--date needs \"YYYY-MM-DD HH:MM:SS\"");
            o.date = t;
        } else if (!a.empty() && a[0] == '-') {
            // Anything else that starts with a dash is refused, so a folder with such a name has
            // to be written as ./-name.
            return UsageError("unknown option " + a);
        } else if (!o.folder) {
            o.folder = a;
        } else {
            return UsageError("more than one game folder");
        }
    }
    if (o.headless && !o.folder) return UsageError("--headless needs a game folder");
    // --check does not run the game, so it cannot be joined with --headless; both mistakes get the
    // same message.
    if (o.check && (!o.folder || o.headless)) return UsageError("--check needs a game folder");
    if (o.record && o.headless) return UsageError("--record records a play on the desktop");

    // Passed to select the filesystem overloads that do not throw, as these steps lie outside the
    // try block at the end.
    std::error_code ec;
    // Files named on the command line are relative to where the player is, not to the game.
    for (auto* file :
         {&o.events, &o.stateOut, &o.screenshot, &o.shown, &o.audioOut, &o.saveDir, &o.record}) {
        // Started in /work, "out.json" becomes /work/out.json and keeps that meaning after the
        // change of directory.
        if (*file) *file = fs::absolute(**file, ec).string();
    }
    // The run's reports are checked before it starts, not found unwritable after it.
    for (auto* file : {&o.stateOut, &o.screenshot, &o.shown, &o.audioOut, &o.record}) {
        // The events file is not in this list because it is read, not written; RunHeadless reports
        // one it cannot read.
        if (*file && !CanWrite(**file)) return UsageError("cannot write " + **file);
    }
    fs::path folder;
    if (o.folder) {
        folder = fs::absolute(*o.folder, ec);
    } else {
        folder = HoldsScript(fs::current_path(ec)) ? fs::current_path(ec) : BundledDemo();
    }
    // Also catches a path that names a file, and a demo folder that is not there.
    if (!fs::is_directory(folder, ec)) return UsageError("no game folder " + folder.string());
    // GameFolder is also the current directory, as games expect.
    fs::current_path(folder, ec);
    InstallStopSignals();
    // Stands outside the try block because CheckGameFolder turns exceptions from the check into
    // findings.
    if (o.check) return CheckGameFolder(o, folder);
    try {
        // Exceptions that leave either run end here as one line on standard error and status 1.
        // The locals of the run have been destroyed by then, the instance lock among them.
        return o.headless ? RunHeadless(o, folder) : RunDesktop(argc, argv, o, folder);
    } catch (const std::exception& ex) {
        std::cerr << "tolvarine: " << ex.what() << "\n";
        return 1;
    }
}
