#pragma once
// The structure of a Standard MIDI file, checked before a synthesizer sees
// it: some malformed files keep FluidSynth's player busy for ever.
#include <optional>
#include <string>

namespace tolv {

// The file as a synthesizer is given it: the header and the tracks it
// announces, each well formed and cut at its end-of-track event; chunks of
// other kinds and bytes after the last track are left out (FluidSynth's
// reader does not skip an unknown chunk as the format says). None, with
// why, when the file is not sound.
std::optional<std::string> StandardMidiForSynth(const std::string& bytes, std::string& why);

}  // namespace tolv
