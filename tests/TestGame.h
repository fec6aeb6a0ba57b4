#pragma once
// Writes a tiny game into a temporary folder and runs it on the headless engine.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Startup.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tolv::test {

struct GameRun {
    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<Engine> engine;
    ExitKind exit = ExitKind::End;

    int32_t Num(int n) const { return engine->vars.num[n]; }
    std::string Str(int n) const;  // UTF-8
    // The error's title and message, "" when the run ended without one.
    std::string ErrorTitle() const { return engine->error ? engine->error->title : ""; }
    std::string ErrorMessage() const { return engine->error ? engine->error->message : ""; }
    std::vector<std::string> Text() const {
        return {engine->transcript.begin(), engine->transcript.end()};
    }
};

class TestGame {
  public:
    TestGame();
    ~TestGame();
    // A file of the game; UTF-8 text is stored as Shift-JIS.
    TestGame& File(const std::string& name, const std::string& utf8);
    TestGame& RawFile(const std::string& name, const std::string& bytes);
    // A sound file written by libsndfile: `ms` of a constant level, in the
    // format given (a libsndfile major and minor format).
    TestGame& Sound(const std::string& name, int ms, int rate = 44100,
                    int format = 0x010000 | 0x0002, int channels = 1, float level = 0.5f);
    // Called on the fresh engine before it starts.
    TestGame& Before(std::function<void(Engine&)> hook);
    GameRun Run(const std::string& events = "");
    const std::filesystem::path& Folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
    std::function<void(Engine&)> before_;
};

// Runs statements (UTF-8) on an engine whose game has ended, as its script
// would: the requests of the ended run are cleared first.
void RunStatements(Engine& e, const std::string& utf8);

// A game whose whole script is "0.txt" with the given UTF-8 text.
GameRun RunScript(const std::string& utf8Script, const std::string& events = "");
// The sound log as "what channel detail" lines (channel -1: the wave player).
std::vector<std::string> SoundLog(const Engine& e);

// The samples of a WAV file written with --audio-out (or SetAudioOut),
// interleaved stereo; empty when it cannot be read.
std::vector<float> ReadMix(const std::filesystem::path& path);

// The script fault `code` throws; an empty one (no title, no message) when
// it throws none.
ScriptFault FaultOf(const std::function<void()>& code);

// Runs tolvarine-pack with the arguments (output dropped); its exit status.
int RunPackTool(const std::string& args);

// Wraps statements into "*define / game / *start ... end".
std::string Game(const std::string& define, const std::string& start);

}  // namespace tolv::test
