#pragma once
// What the machine serves the game beside its window: the clock, the local
// time, fonts, CD drives, the desktop's programs and the game's own.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

class HostPort {
  public:
    virtual ~HostPort() = default;

    // Milliseconds of the platform clock, and a sleep on it.
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // Called every 65,536 statements of a run of commands that does not wait,
    // so that a backend can end a run that never waits (it throws RunEnd).
    virtual void Checkpoint() {}

    // The local date and time, for `date`, `time` and the like.
    virtual std::tm LocalTime() = 0;
    // The Japanese fixed-pitch faces the font menu lists (Shift-JIS names).
    virtual std::vector<std::string> FontFaces() = 0;
    // The font file that draws a face; empty when none can be found.
    virtual std::string FontFile(std::string_view sjisFace) = 0;
    // The CD drives the player may choose from.
    virtual std::vector<std::string> CdDrives() = 0;

    // Opens a file or an address with the desktop's usual program; no wait.
    virtual void OpenWithDesktop(std::string_view utf8) = 0;
    // Puts UTF-8 text on the desktop's clipboard.
    virtual void SetClipboard(std::string_view utf8) = 0;
    // Reads UTF-8 text aloud through the desktop's speech service, cutting
    // short what it was saying; false when there is no such service. Empty
    // text only asks whether there is one.
    virtual bool Speak(std::string_view utf8) = 0;
    // A program (winexec), started in `folder` with `args` (the first names
    // it, looked up on the PATH when it has no folder) and the variables of
    // `environment` ("NAME=value") in place of the engine's own of those
    // names. Its id, or -1 when it could not start.
    virtual int StartProgram(const std::vector<std::string>& args,
                             const std::filesystem::path& folder,
                             const std::vector<std::string>& environment);
    // Whether the program has ended (and is reaped), waiting up to `ms` of
    // real time for it: a program runs in real time, whatever the clock.
    virtual bool ProgramEnded(int id, uint32_t ms);
};

}  // namespace tolv
