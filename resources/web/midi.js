// MIDI for the browser backend (src/sound/WebMidiModule.cpp): FluidSynth
// built for the web (libfluidsynth.js, from the npm package js-synthesizer,
// LGPL-2.1: see libfluidsynth-license.txt), loaded when the first song plays
// and driven through its C functions with the settings the native module
// gives FluidSynth. Loaded after page.js.
"use strict";

(function () {
  const FLUID_PLAYER_PLAYING = 1;
  const FLUID_FAILED = -1;
  const LAST_LOG_LEVEL = 5;
  let loading = null;
  let buffer = 0; // the synthesizer's heap bytes that a piece is rendered into
  let bufferBytes = 0;
  const settingsOf = new Map(); // each synthesizer's settings, deleted with it

  // FluidSynth in a scope of its own: its script names its module "Module",
  // which must not be the engine's.
  function load() {
    if (!loading) {
      loading = fetch("libfluidsynth.js").then(r => {
        if (!r.ok) throw new Error("libfluidsynth.js: " + r.status);
        return r.text();
      }).then(text => new Promise(ready => {
        const fluid = {
          print: line => console.log(line),
          printErr: line => console.error(line),
          onRuntimeInitialized: () => ready(fluid),
        };
        new Function("Module", text)(fluid);
      }));
    }
    return loading;
  }

  let fluid = null;
  const midi = {
    peak: 0, // the loudest sample rendered (tests)
    async synth(rate, soundfont) {
      try {
        fluid = await load();
      } catch (error) {
        console.error("MIDI: " + error);
        return 0;
      }
      const setnum = fluid.cwrap("fluid_settings_setnum", "number", ["number", "string", "number"]);
      const setint = fluid.cwrap("fluid_settings_setint", "number", ["number", "string", "number"]);
      const setstr = fluid.cwrap("fluid_settings_setstr", "number", ["number", "string", "string"]);
      for (let level = 0; level < LAST_LOG_LEVEL; level++) fluid._fluid_set_log_function(level, 0, 0);
      const settings = fluid._new_fluid_settings();
      setnum(settings, "synth.sample-rate", rate);
      setint(settings, "synth.threadsafe-api", 0);
      setnum(settings, "synth.gain", 0.6);
      setstr(settings, "player.timing-source", "sample");
      const synth = fluid._new_fluid_synth(settings);
      fluid.FS.writeFile("/soundfont.sf2", soundfont);
      const loaded = synth && fluid.ccall("fluid_synth_sfload", "number",
        ["number", "string", "number"], [synth, "/soundfont.sf2", 1]);
      fluid.FS.unlink("/soundfont.sf2");
      if (!synth || loaded === FLUID_FAILED) {
        if (synth) fluid._delete_fluid_synth(synth);
        fluid._delete_fluid_settings(settings);
        return 0;
      }
      settingsOf.set(synth, settings);
      return synth;
    },
    song(synth, bytes) {
      const player = fluid._new_fluid_player(synth);
      if (!player) return 0;
      const at = fluid._malloc(bytes.length);
      fluid.HEAPU8.set(bytes, at);
      const added = fluid._fluid_player_add_mem(player, at, bytes.length); // copies the bytes
      fluid._free(at);
      if (added !== 0 || fluid._fluid_player_play(player) !== 0) {
        fluid._delete_fluid_player(player);
        return 0;
      }
      return player;
    },
    render(synth, player, samples) {
      if (bufferBytes < samples.length * 4) {
        if (buffer) fluid._free(buffer);
        bufferBytes = samples.length * 4;
        buffer = fluid._malloc(bufferBytes);
      }
      const frames = samples.length / 2;
      fluid._fluid_synth_write_float(synth, frames, buffer, 0, 2, buffer, 1, 2);
      samples.set(fluid.HEAPF32.subarray(buffer >> 2, (buffer >> 2) + samples.length));
      for (let i = 0; i < samples.length; i += 7) midi.peak = Math.max(midi.peak, Math.abs(samples[i]));
      // Ended once the last event has played and no voice sounds.
      const lastPlayed = fluid._fluid_player_get_status(player) !== FLUID_PLAYER_PLAYING ||
        fluid._fluid_player_get_current_tick(player) >= fluid._fluid_player_get_total_ticks(player);
      return lastPlayed && fluid._fluid_synth_get_active_voice_count(synth) === 0 ? 1 : 0;
    },
    endSong(synth, player) {
      fluid._fluid_player_stop(player);
      fluid._delete_fluid_player(player);
      fluid._fluid_synth_all_sounds_off(synth, -1);
    },
    endSynth(synth) {
      fluid._delete_fluid_synth(synth);
      fluid._delete_fluid_settings(settingsOf.get(synth));
      settingsOf.delete(synth);
    },
  };
  Module.tolv.midi = midi;
})();
