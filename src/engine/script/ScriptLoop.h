#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolv {

class Engine;

// Runs statements from ScriptPos. In define mode it starts at *define and
// returns after the command that ends the block; otherwise it returns when a
// reset or quit is requested.
void ScriptLoop(Engine& e, bool defineMode);

// Runs one command whose lower-case name has just been read.
void DispatchCommand(Engine& e, const std::string& name);

// The voice file a word that names no command plays: "v12" voice\12.wav on
// the wave player, "dv12" voice\12.wav on sound channel 0, "mv12"
// voice\12.mp3 at the voice volume; none for any other word.
struct VoiceWord {
    enum class Kind { Wave, Channel, Music };
    Kind kind;
    std::string file;  // Shift-JIS
};
std::optional<VoiceWord> VoiceOfWord(std::string_view bare);

// A number as full-width Shift-JIS digits, with "－" before a negative value.
std::string FullWidthNumber(int32_t value);

}  // namespace tolv
