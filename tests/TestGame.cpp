/*
 * Builds a temporary game folder, runs the engine over it on a headless platform and hands back
 * what tests look at. A test fills the folder with File, RawFile and Sound, may set a hook with
 * Before, then calls Run, which returns the platform, the engine and the exit result together. The
 * folder is deleted with its TestGame, while a GameRun can outlive it. The free functions run
 * single statements, catch script faults, read logs and mixes, and start the pack tool.
 */
#include "TestGame.h"

#include <sndfile.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "core/ShiftJis.h"
#include "engine/script/ScriptLoop.h"

namespace fs = std::filesystem;

namespace tolv::test {
namespace {

// The engine's modules (the MIDI synthesizer) are found in the build tree.
[[maybe_unused]] const bool kModulesFound =
    ::setenv("TOLVARINE_MODULE_DIR", TOLVARINE_MODULE_DIR, 0) == 0;

}  // namespace

std::string GameRun::Str(int n) const {
    return SjisToUtf8(engine->vars.str[n]);
}

TestGame::TestGame() {
    std::string pattern = (fs::temp_directory_path() / "tolvtest-XXXXXX").string();
    // mkdtemp writes the real name over the X's in `pattern`, so the folder's path is read from it
    // afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
}

TestGame::~TestGame() {
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

TestGame& TestGame::File(const std::string& name, const std::string& utf8) {
    return RawFile(name, Utf8ToSjis(utf8));
}

TestGame& TestGame::RawFile(const std::string& name, const std::string& bytes) {
    fs::path p = folder_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return *this;
}

TestGame& TestGame::Sound(const std::string& name, int ms, int rate, int format, int channels,
                          float level) {
    const fs::path p = folder_ / name;
    fs::create_directories(p.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(std::string("sf_open: ") + sf_strerror(nullptr));
    // Widened before multiplying: 44100 x 60000 would overflow 32 bits. The division rounds down,
    // so 22050 Hz for 1 ms gives 22 frames.
    const sf_count_t frames = sf_count_t{rate} * ms / 1000;
    std::vector<float> samples(static_cast<size_t>(frames * channels), level);
    // In pieces: the Vorbis encoder does not take long sounds in one call.
    for (sf_count_t at = 0; at < frames; at += 4096) {
        // `at` counts frames and the buffer holds single samples, hence the factor. 10000 frames
        // go out as 4096, 4096 and 1808.
        sf_writef_float(f, samples.data() + at * channels, std::min<sf_count_t>(4096, frames - at));
    }
    sf_close(f);
    return *this;
}

std::vector<std::string> SoundLog(const Engine& e) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < e.sound.log.size(); ++i) {
        const SoundEvent& ev = e.sound.log[i];
        lines.push_back(ev.what + " " + std::to_string(ev.channel) +
                        (ev.detail.empty() ? "" : " " + ev.detail));
    }
    return lines;
}

std::vector<float> ReadMix(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // An unreadable file gives an empty vector, the same as a mix with no frames.
    if (!f) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    return samples;
}

TestGame& TestGame::Before(std::function<void(Engine&)> hook) {
    before_ = std::move(hook);
    return *this;
}

GameRun TestGame::Run(const std::string& events) {
    std::string why;
    auto actions = ParseEvents(events, why);
    if (!actions) throw std::runtime_error("bad events: " + why);
    GameRun run;
    run.platform = std::make_unique<HeadlessPlatform>(std::move(*actions));
    run.platform->SetTimeLimit(600000);
    fs::create_directories(folder_ / "tmp");
    run.engine = std::make_unique<Engine>(*run.platform, folder_, folder_ / "tmp");
    // The hook sees the engine built but not yet running, and is called again at each Run.
    if (before_) before_(*run.engine);
    run.exit = RunEngine(*run.engine);
    return run;
}

// Replaces the engine's script text and does not put the old one back. The added "end" closes the
// statements.
void RunStatements(Engine& e, const std::string& utf8) {
    e.requests.Clear();
    Script& s = e.defs.script;
    s.buffer = Utf8ToSjis(utf8 + "\nend\n");
    // Taken before the closing zero is pushed, so the length leaves it out: "a" gives length 6 in
    // a buffer of 7.
    s.length = static_cast<int32_t>(s.buffer.size());
    s.buffer.push_back('\0');
    s.pos = 0;
    ScriptLoop(e, false);
}

// `game` is destroyed on return, so the files are gone by then and only the state held in the
// GameRun can be examined.
GameRun RunScript(const std::string& utf8Script, const std::string& events) {
    TestGame game;
    game.File("0.txt", utf8Script);
    return game.Run(events);
}

// A default ScriptFault means that nothing was thrown; exceptions of other types pass through to
// the caller.
ScriptFault FaultOf(const std::function<void()>& code) {
    try {
        code();
    } catch (const ScriptFault& fault) {
        return fault;
    }
    return {};
}

int RunPackTool(const std::string& args) {
    // The line goes through the shell, so arguments with spaces need their own quotes.
    const int status =
        std::system((std::string(TOLVARINE_PACK_BINARY) + " " + args + " >/dev/null 2>&1").c_str());
    // -1 stands for a command that did not exit normally, such as one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Game(const std::string& define, const std::string& start) {
    return "*define\n" + define + "\ngame\n*start\n" + start + "\nend\n";
}

}  // namespace tolv::test
