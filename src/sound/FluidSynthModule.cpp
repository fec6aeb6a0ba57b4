// The module "tolvarine-midi.so": FluidSynth rendering songs for the mixer.
#include <fluidsynth.h>

#include "sound/MidiBackend.h"

namespace tolv {
namespace {

// One song: a FluidSynth player over the file's bytes, rendered piece by
// piece. It has ended when its last event has played and no voice sounds
// (FluidSynth's own player says so only seconds later).
class MidiSong : public SoundSource {
  public:
    MidiSong(fluid_synth_t* synth, fluid_player_t* player) : synth_(synth), player_(player) {}
    ~MidiSong() override {
        fluid_player_stop(player_);
        delete_fluid_player(player_);
        fluid_synth_all_sounds_off(synth_, -1);
    }
    std::shared_ptr<const SoundData> Next(size_t frames) override {
        if (atEnd_) return nullptr;
        auto piece = std::make_shared<SoundData>();
        piece->samples.resize(frames * 2);
        fluid_synth_write_float(synth_, static_cast<int>(frames), piece->samples.data(), 0, 2,
                                piece->samples.data(), 1, 2);
        const bool lastPlayed =
            fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING ||
            fluid_player_get_current_tick(player_) >= fluid_player_get_total_ticks(player_);
        if (lastPlayed && fluid_synth_get_active_voice_count(synth_) == 0) atEnd_ = true;
        return piece;
    }
    bool AtEnd() const override { return atEnd_; }

  private:
    fluid_synth_t* synth_;
    fluid_player_t* player_;
    bool atEnd_ = false;
};

class FluidSynth : public MidiBackend {
  public:
    FluidSynth(fluid_settings_t* settings, fluid_synth_t* synth)
        : settings_(settings), synth_(synth) {}
    ~FluidSynth() override {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    std::unique_ptr<SoundSource> Open(const std::string& bytes, std::string& why) override {
        fluid_player_t* player = new_fluid_player(synth_);
        if (!player || fluid_player_add_mem(player, bytes.data(), bytes.size()) != FLUID_OK ||
            fluid_player_play(player) != FLUID_OK) {
            if (player) delete_fluid_player(player);
            why = "FluidSynth cannot play it";
            return nullptr;
        }
        return std::make_unique<MidiSong>(synth_, player);
    }

  private:
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
};

}  // namespace
}  // namespace tolv

extern "C" __attribute__((visibility("default"))) tolv::MidiBackend* TolvarineMidiBackend(
    int rate, const char* soundfont, std::string* why) {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);  // quiet: the sound log says why
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // FluidSynth's own 0.2 is far quieter than the other music.
    fluid_settings_setnum(settings, "synth.gain", 0.6);
    // The player moves with the rendered samples, not with a clock.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, soundfont, 1) == FLUID_FAILED) {
        *why = std::string("no soundfont at ") + soundfont;
        if (synth) delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return nullptr;
    }
    return new tolv::FluidSynth(settings, synth);
}
