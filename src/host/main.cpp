// tolvarine: plays a game in a window, or runs it headless for tests and CI.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "files/FileIO.h"
#include "files/GameFiles.h"
#include "graphics/PngWriter.h"
#include "host/Engine.h"
#include "host/InstanceLock.h"
#include "host/Startup.h"
#include "host/StateReport.h"
#include "host/TempFolder.h"
#include "platform/headless/HeadlessPlatform.h"
#ifdef TOLVARINE_HAVE_DESKTOP
#include "platform/desktop/DesktopPlatform.h"
#endif

namespace fs = std::filesystem;
using namespace tolv;

namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  tolvarine [GAME_FOLDER]\n"
    "      Plays the game in GAME_FOLDER in a window. Without a folder: the\n"
    "      current directory if it holds a script, else the bundled demo.\n"
    "  tolvarine --headless GAME_FOLDER [--events FILE] [--state-out FILE]\n"
    "            [--screenshot FILE.png] [--time-limit MS] [--wall-limit SECONDS]\n"
    "      Runs the game without a window on a virtual clock. FILE lists what\n"
    "      the player does, one action a line (see the README). The run ends\n"
    "      when the script ends, on a script error, when the engine waits for\n"
    "      the player and the list is used up, after MS virtual milliseconds, or\n"
    "      after SECONDS of real time (also when the script never waits).\n"
    "  tolvarine --help | --version\n"
    "\n"
    "Exit status: 0 when the run ended normally, 1 on a script error or a\n"
    "refusal to start, 2 on a usage error.\n";

struct Options {
    bool headless = false;
    std::optional<std::string> folder;
    std::optional<std::string> events, stateOut, screenshot;
    std::optional<uint32_t> timeLimit;
    std::optional<uint32_t> wallLimit;
};

int UsageError(const std::string& why) {
    std::cerr << "tolvarine: " << why << "\n\n" << kUsage;
    return 2;
}

bool HoldsScript(const fs::path& folder) {
    return GameFileExists(folder, "0.txt") || GameFileExists(folder, "00.txt") ||
           GameFileExists(folder, "tolvarn.dat");
}

fs::path BundledDemo(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = exe.parent_path().parent_path() / "share" / "tolvarine" / "demo";
        if (fs::exists(installed, ec)) return installed;
    }
    return TOLVARINE_DEMO_DIR;
}

std::string DataKey() {
    std::string why;
    std::string key = DataKeyFromEnvironment(why);
    if (!why.empty()) std::cerr << "tolvarine: " << why << "\n";
    return key;
}

// Where getreg looks: $XDG_CONFIG_HOME/tolvarine/registry.ini.
fs::path RegistryFile() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return fs::path(config) / "tolvarine" / "registry.ini";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".config" / "tolvarine" / "registry.ini";
    }
    return {};
}

int ExitStatus(ExitKind kind) {
    return kind == ExitKind::Error ? 1 : 0;
}

int RunHeadless(const Options& o, const fs::path& folder) {
    std::vector<ScriptedAction> actions;
    if (o.events) {
        auto text = ReadWholeFile(*o.events);
        if (!text) return UsageError("cannot read the events file " + *o.events);
        std::string why;
        auto parsed = ParseEvents(*text, why);
        if (!parsed) return UsageError("events file " + *o.events + ", " + why);
        actions = std::move(*parsed);
    }
    HeadlessPlatform platform(std::move(actions));
    if (o.timeLimit) platform.SetTimeLimit(*o.timeLimit);
    if (o.wallLimit) platform.SetWallLimit(*o.wallLimit);
    TempFolder temp;
    Engine engine(platform, folder, temp.Path());
    engine.dataKey = DataKey();
    engine.registryFile = RegistryFile();
    const ExitKind kind = RunEngine(engine);
    if (engine.error) std::cerr << engine.error->title << "\n" << engine.error->text << "\n";
    if (o.stateOut) {
        std::ofstream out(*o.stateOut, std::ios::binary);
        out << StateReportJson(engine, kind);
        if (!out) std::cerr << "tolvarine: cannot write " << *o.stateOut << "\n";
    }
    if (o.screenshot && !WritePng(engine.screen.display, *o.screenshot)) {
        std::cerr << "tolvarine: cannot write " << *o.screenshot << "\n";
    }
    return ExitStatus(kind);
}

int RunDesktop(int& argc, char** argv, const fs::path& folder) {
#ifdef TOLVARINE_HAVE_DESKTOP
    std::unique_ptr<Platform> platform = CreateDesktopPlatform(argc, argv);
    InstanceLock lock(InstanceLock::DefaultPath());
    if (!lock.Acquire()) {
        platform->MessageBox("起動エラー", "同時に二つ実行しないでください", BoxButtons::Ok,
                             BoxIcon::Stop);
        return 1;
    }
    TempFolder temp;
    Engine engine(*platform, folder, temp.Path());
    engine.dataKey = DataKey();
    engine.registryFile = RegistryFile();
    engine.releaseInstanceLock = [&lock] { lock.Release(); };
    return ExitStatus(RunEngine(engine));
#else
    std::cerr << "tolvarine: this build has no desktop backend; use --headless\n";
    return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--version") {
            std::cout << "tolvarine " TOLVARINE_VERSION "\n";
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--events") {
            if (!value(o.events)) return UsageError("--events needs a file");
        } else if (a == "--state-out") {
            if (!value(o.stateOut)) return UsageError("--state-out needs a file");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return UsageError("--screenshot needs a file");
        } else if (a == "--time-limit") {
            std::optional<std::string> ms;
            if (!value(ms)) return UsageError("--time-limit needs milliseconds");
            char* end = nullptr;
            const unsigned long v = std::strtoul(ms->c_str(), &end, 10);
            if (ms->empty() || *end != '\0') return UsageError("--time-limit needs milliseconds");
            o.timeLimit = static_cast<uint32_t>(v);
        } else if (a == "--wall-limit") {
            std::optional<std::string> s;
            if (!value(s)) return UsageError("--wall-limit needs seconds");
            char* end = nullptr;
            const unsigned long v = std::strtoul(s->c_str(), &end, 10);
            if (s->empty() || *end != '\0' || v > 4000000)
                return UsageError("--wall-limit needs seconds");
            o.wallLimit = static_cast<uint32_t>(v * 1000);
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("unknown option " + a);
        } else if (!o.folder) {
            o.folder = a;
        } else {
            return UsageError("more than one game folder");
        }
    }
    if (o.headless && !o.folder) return UsageError("--headless needs a game folder");

    std::error_code ec;
    // Files named on the command line are relative to where the player is, not to the game.
    for (auto* file : {&o.events, &o.stateOut, &o.screenshot}) {
        if (*file) *file = fs::absolute(**file, ec).string();
    }
    fs::path folder;
    if (o.folder) {
        folder = fs::absolute(*o.folder, ec);
    } else {
        folder = HoldsScript(fs::current_path(ec)) ? fs::current_path(ec) : BundledDemo(argv[0]);
    }
    if (!fs::is_directory(folder, ec)) return UsageError("no game folder " + folder.string());
    // GameFolder is also the current directory, as games expect.
    fs::current_path(folder, ec);
    try {
        return o.headless ? RunHeadless(o, folder) : RunDesktop(argc, argv, folder);
    } catch (const std::exception& ex) {
        std::cerr << "tolvarine: " << ex.what() << "\n";
        return 1;
    }
}
