/*
 * Builds one JSON object by plain string concatenation from the engine's current state.
 * StateReportJson writes the variables, arrays and logs itself, then joins on the fragments
 * returned by the helpers in the unnamed namespace, which hold the keys but no comma after the
 * last one. Text passes through Quote, and what is kept in Shift-JIS goes through SjisToUtf8
 * first. Engine, logs and boxes are taken by const reference, and the commas and closing brackets
 * of neighbouring pieces have to match by hand.
 */
#include "engine/authoring/StateReport.h"

#include <cstdio>

#include "core/ShiftJis.h"
#include "engine/Engine.h"

namespace tolv {

// Works byte by byte: quote, backslash and control bytes below 0x20 are escaped, and every other
// byte is copied, so multi-byte UTF-8 characters come through unchanged. An empty input gives a
// pair of quotes. The input is not checked for being UTF-8, so Shift-JIS text must be converted by
// the caller.
std::string Quote(const std::string& utf8) {
    std::string out = "\"";
    // The bytes are read as unsigned because, where char is signed, a UTF-8 byte such as 0xE3
    // would be negative, pass the test below 0x20 and be escaped as a control character.
    for (unsigned char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out + "\"";
}

namespace {

// The background's name, the standing pictures by position letter and the
// loaded sprites by number.
std::string SceneJson(const Scene& scene) {
    std::string j =
        "  \"background\": " + Quote(SjisToUtf8(scene.backgroundName)) + ",\n  \"standing\": {";
    // The separator stays empty until an entry has really been written. Setting it at the end of
    // the loop body, after the skip, keeps skipped entries from leaving a stray comma; the other
    // lists here work the same way.
    const char* sep = "";
    const char* letters[3] = {"l", "c", "r"};
    for (size_t i = 0; i < 3; ++i) {
        // The index is the position: 0 is l, 1 is c and 2 is r, so the letters must stay in the
        // order of scene.standing.
        const StandingPicture& p = scene.standing[i];
        if (p.name.empty()) continue;
        j += sep + Quote(letters[i]) + ": {\"name\": " + Quote(SjisToUtf8(p.name)) +
             ", \"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) + "}";
        sep = ", ";
    }
    j += "},\n  \"sprites\": {";
    sep = "";
    for (size_t n = 0; n < scene.sprites.size(); ++n) {
        const SpriteSlot& s = scene.sprites[n];
        // A slot counts as loaded when it has a name. Hidden sprites are still listed, with
        // visible false, and the keys are slot numbers with gaps: names in slots 3 and 7 give just
        // "3" and "7".
        if (s.name.empty()) continue;
        j += sep + Quote(std::to_string(n)) + ": {\"name\": " + Quote(SjisToUtf8(s.name)) +
             ", \"x\": " + std::to_string(s.x) + ", \"y\": " + std::to_string(s.y) +
             ", \"visible\": " + (s.visible ? "true" : "false") +
             ", \"cell\": " + std::to_string(s.picture.currentCell) +
             ", \"alpha\": " + std::to_string(s.picture.alpha) + "}";
        sep = ", ";
    }
    return j + "}";
}

// The channels holding a sound, the wave player, the volumes, and the log.
std::string SoundJson(const SoundChannels& s, const PlayerSettings& settings) {
    std::string j = "  \"sound\": {\"channels\": {";
    const char* sep = "";
    for (size_t ch = 0; ch < s.channels.size(); ++ch) {
        const SoundChannel& c = s.channels[ch];
        if (!c.loaded) continue;
        j += sep + Quote(std::to_string(ch)) + ": {\"file\": " + Quote(c.file) +
             ", \"loop\": " + (c.looping ? "true" : "false") +
             ", \"playing\": " + (c.playing ? "true" : "false") +
             ", \"attenuation\": " + std::to_string(c.attenuation) + "}";
        sep = ", ";
    }
    j += "}, \"wave\": {\"name\": " + Quote(SjisToUtf8(s.wave.name)) +
         ", \"loop\": " + (s.wave.loop ? "true" : "false") +
         ", \"open\": " + (s.wave.open ? "true" : "false") + "}";
    // The volumes come from the player's settings, not from the channels. The two closing braces
    // end volumes and then sound, so sound_log is a key beside sound and not inside it.
    j += ", \"volumes\": {\"voice\": " + std::to_string(settings.voiceVolume) +
         ", \"se\": " + std::to_string(settings.seVolume) +
         ", \"bgm\": " + std::to_string(settings.bgmVolume) + "}},\n  \"sound_log\": [";
    sep = "";
    for (size_t i = 0; i < s.log.size(); ++i) {
        const SoundEvent& ev = s.log[i];
        // The std::string is needed here: sep and the literal are both character pointers, which
        // cannot be added. Elsewhere Quote already supplies a string as the second operand.
        j += sep + std::string("{\"time\": ") + std::to_string(ev.time) +
             ", \"event\": " + Quote(ev.what) + ", \"channel\": " + std::to_string(ev.channel) +
             ", \"detail\": " + Quote(ev.detail) + "}";
        sep = ", ";
    }
    return j + "]";
}

// The music file, intro-and-loop music, MIDI and the CD track.
std::string MusicJson(const Engine& e) {
    const MusicState& m = e.music;
    const auto flag = [](bool on) { return on ? std::string("true") : std::string("false"); };
    // The fields are gathered from several parts of the engine: intro_state is kept with the sound
    // channels, not with the music. attenuation is what MusicAttenuation gives at this moment,
    // while normal_attenuation is the bgm volume setting, so the two can differ.
    return "  \"music\": {\"file\": " + Quote(SjisToUtf8(m.file)) + ", \"loop\": " + flag(m.loop) +
           ", \"saved\": " + flag(m.saved) + ", \"holds_voice\": " + flag(m.holdsVoice) +
           ", \"attenuation\": " + std::to_string(MusicAttenuation(e)) +
           ", \"normal_attenuation\": " + std::to_string(e.settings.bgmVolume) +
           ", \"intro\": " + Quote(SjisToUtf8(m.introName)) +
           ", \"loop_part\": " + Quote(SjisToUtf8(m.loopName)) +
           ", \"intro_state\": " + std::to_string(e.sound.introState) +
           ", \"midi\": " + Quote(SjisToUtf8(e.midi.name)) +
           ", \"midi_loop\": " + flag(e.midi.loop) +
           ", \"cd_track\": " + std::to_string(e.cd.track) +
           ", \"cd_volume\": " + std::to_string(e.cd.volume) + "}";
}

// The plug-ins asked for, by the name the script gave: the file found, and
// whether it loaded or why not.
std::string PluginsJson(const PluginCache& cache) {
    std::string j = "  \"plugins\": {";
    const char* sep = "";
    for (const PluginCache::Slot& s : cache.Slots()) {
        // loaded only tests whether the slot holds a module; the error text is written in either
        // case.
        j += sep + Quote(SjisToUtf8(s.name)) + ": {\"file\": " + Quote(s.file.string()) +
             ", \"loaded\": " + (s.module ? "true" : "false") + ", \"error\": " + Quote(s.error) +
             "}";
        sep = ", ";
    }
    return j + "}";
}

// The last movie: its file, whether it still plays, its options and
// rectangle, and the pictures it showed.
std::string MovieJson(const MovieState& m) {
    // The pointer is only compared with null. The remaining fields are written whether or not a
    // movie is playing.
    const bool active = m.playing != nullptr;
    return "  \"movie\": {\"file\": " + Quote(SjisToUtf8(m.file)) +
           ", \"active\": " + (active ? "true" : "false") +
           ", \"async\": " + (m.async ? "true" : "false") +
           ", \"loop\": " + (m.loop ? "true" : "false") + ", \"rectangle\": [" +
           std::to_string(m.x) + ", " + std::to_string(m.y) + ", " + std::to_string(m.width) +
           ", " + std::to_string(m.height) +
           "], \"frames_shown\": " + std::to_string(m.framesShown) + "}";
}

// The debugger's last stop: where and why, the call stack, the watches and
// the script around it.
std::string StopJson(const DebugStop& s) {
    // Turns strings into a JSON array, [] when there are none. The items go to Quote without
    // conversion, so the stop's texts are taken to be UTF-8 already.
    auto list = [](const std::vector<std::string>& items) {
        std::string out = "[";
        const char* sep = "";
        for (const std::string& item : items) {
            out += sep + Quote(item);
            sep = ", ";
        }
        return out + "]";
    };
    std::string watches = "{";
    const char* sep = "";
    for (const auto& [name, value] : s.watches) {
        watches += sep + Quote(name) + ": " + Quote(value);
        sep = ", ";
    }
    // Returns a bare object without a key, unlike the other helpers, because DebugJson puts it
    // after its own "stop" key.
    return "{\"place\": " + Quote(s.place) + ", \"reason\": " + Quote(s.reason) +
           ", \"call_stack\": " + list(s.callStack) + ", \"watches\": " + watches +
           "}, \"source\": " + list(s.source) +
           ", \"source_current\": " + std::to_string(s.sourceCurrent) + "}";
}

// The debugging aids: open, step mode, the lines of their window, and the
// debugger's last stop.
std::string DebugJson(const Engine& e) {
    std::string j = "  \"debug\": {\"open\": " + std::string(e.debug.open ? "true" : "false") +
                    ", \"step\": " + (e.debug.stepMode ? "true" : "false") +
                    ", \"log\": " + (e.defs.debugLog ? "true" : "false") + ", \"lines\": [";
    const char* sep = "";
    for (size_t i = 0; i < e.debug.lines.size(); ++i) {
        j += sep + Quote(SjisToUtf8(e.debug.lines[i]));
        sep = ", ";
    }
    j += "], \"dropped\": " + std::to_string(e.debug.lines.dropped());
    // The stop key is left out altogether when the debugger has not stopped, so a reader must test
    // for it. lastStop is dereferenced only after this test.
    if (e.debug.lastStop) j += ", \"stop\": " + StopJson(*e.debug.lastStop);
    return j + "}";
}

// The backlog: recording, the page being collected, the pages and the tag
// log, oldest first.
std::string BacklogJson(const Backlog& b) {
    auto list = [](const std::deque<std::string>& texts) {
        std::string j = "[";
        const char* sep = "";
        for (const std::string& t : texts) {
            j += sep + Quote(SjisToUtf8(t));
            sep = ", ";
        }
        return j + "]";
    };
    // Page(0) is the page being collected, and it has to point at a string even when there are no
    // pages yet, since it is dereferenced at once.
    return std::string("  \"backlog\": {\"recording\": ") + (b.recording ? "true" : "false") +
           ", \"current\": " + Quote(SjisToUtf8(*b.Page(0))) + ", \"pages\": " + list(b.Pages()) +
           ", \"tags\": " + list(b.Tags()) + "}";
}

}  // namespace

// These words are the values of the report's "exit" key and do not always follow the enumerator:
// BadEvents gives "events-error" and RecordLost gives "record-error". Changing one changes what
// readers of the report see. The pointers are to literals, so the caller need not copy or free
// them.
const char* ExitKindName(ExitKind kind) {
    switch (kind) {
        case ExitKind::End:
            return "end";
        case ExitKind::Error:
            return "error";
        case ExitKind::InputExhausted:
            return "input-exhausted";
        case ExitKind::TimeLimit:
            return "time-limit";
        case ExitKind::BadEvents:
            return "events-error";
        case ExitKind::Stopped:
            return "stopped";
        case ExitKind::Break:
            return "break";
        case ExitKind::BadBreak:
            return "bad-break";
        case ExitKind::RecordLost:
            return "record-error";
    }
    // Reached only by a value without a case above. Since the switch has no default, compilers can
    // warn when a new ExitKind is not handled; until it is, it would be reported as "end".
    return "end";
}

std::string StateReportJson(const Engine& e, ExitKind exit, const BoundedLog<ShownBox>& boxes) {
    std::string j = "{\n  \"exit\": " + Quote(ExitKindName(exit)) + ",\n";
    // The error key exists only when the engine holds an error, and it brings its own trailing
    // comma so that leaving it out keeps the JSON valid.
    if (e.error) {
        const ScriptErrorInfo& err = *e.error;
        j += "  \"error\": {\"title\": " + Quote(err.title) +
             ", \"message\": " + Quote(err.message) + ", \"file\": " + Quote(err.file) +
             ", \"line\": " + std::to_string(err.line) + ", \"text\": " + Quote(err.text) + "},\n";
    }
    j += "  \"numeric\": {";
    const char* sep = "";
    for (int i = 0; i < VariableStore::kCount; ++i) {
        // Zero variables are left out to keep the report short, so a missing number means 0; in
        // the same way a missing string below means empty.
        if (e.vars.num[i] == 0) continue;
        j += sep + Quote(std::to_string(i)) + ": " + std::to_string(e.vars.num[i]);
        sep = ", ";
    }
    j += "},\n  \"string\": {";
    sep = "";
    for (int i = 0; i < VariableStore::kCount; ++i) {
        if (e.vars.str[i].empty()) continue;
        j += sep + Quote(std::to_string(i)) + ": " + Quote(SjisToUtf8(e.vars.str[i]));
        sep = ", ";
    }
    j += "},\n  \"arrays\": {";
    sep = "";
    for (const ArrayVariable& a : e.vars.arrays) {
        // An array whose elements are all zero is left out entirely, dimensions included, so a
        // missing array does not mean that the script never declared it.
        bool any = false;
        for (int32_t v : a.elements)
            any = any || v != 0;
        if (!any) continue;
        j += sep + Quote(std::to_string(a.number)) + ": {\"dimensions\": [";
        for (size_t d = 0; d < a.maxIndex.size(); ++d) {
            // maxIndex holds the highest index of each dimension, so the size is one more: highest
            // indexes 2 and 3 are written as [3, 4].
            j += (d ? ", " : "") + std::to_string(a.maxIndex[d] + 1);
        }
        j += "], \"elements\": {";
        // The inner list needs its own separator, because sep still records whether an earlier
        // array was written.
        const char* esep = "";
        for (size_t i = 0; i < a.elements.size(); ++i) {
            if (a.elements[i] == 0) continue;
            // The key is the position in the flat element list, not a set of subscripts. Elements
            // 0, 5, 0, 7 give "1": 5 and "3": 7.
            j += esep + Quote(std::to_string(i)) + ": " + std::to_string(a.elements[i]);
            esep = ", ";
        }
        j += "}}";
        sep = ", ";
    }
    j += "},\n  \"text\": [";
    sep = "";
    for (const std::string& t : e.transcript) {
        // Unlike the string variables, the transcript, the boxes and the spoken texts are quoted
        // without conversion, so they must already be UTF-8.
        j += sep + Quote(t);
        sep = ", ";
    }
    j += "],\n  \"boxes\": [";
    sep = "";
    for (const ShownBox& b : boxes) {
        j += sep + std::string("{\"title\": ") + Quote(b.title) + ", \"text\": " + Quote(b.text) +
             "}";
        sep = ", ";
    }
    j += "],\n  \"spoken\": [";
    sep = "";
    for (const std::string& t : e.aids.spoken) {
        j += sep + Quote(t);
        sep = ", ";
    }
    j += "],\n  \"copied\": " + Quote(e.aids.copied);
    j += ",\n  \"going_back\": {\"pages\": " + std::to_string(e.play.pages.pages.size()) +
         ", \"bytes\": " + std::to_string(e.play.pages.bytes) + "}";
    // The dropped counts stand beside the lists so that a reader can tell when text or boxes above
    // are incomplete.
    j += ",\n  \"dropped\": {\"text\": " + std::to_string(e.transcript.dropped()) +
         ", \"boxes\": " + std::to_string(boxes.dropped()) + "}";
    j += ",\n  \"save_folder\": " + Quote(e.writes.path.string());
    j += ",\n  \"screen\": [" + std::to_string(e.screen.width) + ", " +
         std::to_string(e.screen.height) + "],\n";
    // The commas between sections are added here and none follows the last, which JSON would not
    // allow. A new section goes in with one ",\n" before it. SceneJson and SoundJson each return
    // more than one top-level key.
    j += SceneJson(e.play.scene) + ",\n" + SoundJson(e.sound, e.settings) + ",\n" + MusicJson(e) +
         ",\n" + BacklogJson(e.play.backlog) + ",\n" + PluginsJson(e.plugins.cache) + ",\n" +
         MovieJson(e.movie) + ",\n" + DebugJson(e) + "\n}\n";
    return j;
}

}  // namespace tolv
