// The sound commands: the wave player, the channels, volumes and the
// sound-press registrations.
#include <algorithm>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"

namespace tolv {
namespace {

// A channel number; outside 0-51 is a script error.
int ReadChannel(Engine& e) {
    const int32_t ch = e.lexer.ReadExpr();
    // The check comes before the rest of the line is read, so a bad channel faults ahead of a
    // missing comma or file name.
    if (ch < 0 || ch >= SoundChannels::kChannels) {
        ThrowScriptFault("エラー", Format("チャンネル番号%dは0～51です。", ch));
    }
    return ch;
}

// A loudness 0-100 as an attenuation.
int ReadVolume(Engine& e) {
    const int32_t v = e.lexer.ReadExpr();
    if (v < 0 || v > 100) ThrowScriptFault("エラー", "ボリュームは０～１００です。");
    // The settings and the channels hold attenuation, with 0 as full loudness: a script's 30 is
    // kept as 70.
    return 100 - v;
}

void cmdWave(Engine& e) {
    StartWave(e, e.lexer.ReadStringExpr(), false);
    // Cleared only once StartWave has returned, so the flag ends up false whatever the start did
    // to it.
    e.input.clickStopsVoice = false;
}
void cmdWaveloop(Engine& e) {
    StartWave(e, e.lexer.ReadStringExpr(), true);
    e.input.clickStopsVoice = false;
}
void cmdWavestop(Engine& e) {
    StopWave(e);
}

// ch, file
void Dwave(Engine& e, bool loop) {
    // The channel is read in a statement of its own because the lexer moves forward with each
    // read: channel, comma, then file name.
    const int ch = ReadChannel(e);
    e.lexer.ExpectComma();
    StartDwave(e, ch, e.lexer.ReadStringExpr(), loop);
}
void cmdDwave(Engine& e) {
    Dwave(e, false);
}
void cmdDwaveloop(Engine& e) {
    Dwave(e, true);
    // Only the looped form clears the flag; a plain dwave leaves it as it was.
    e.input.clickStopsVoice = false;
}
void cmdDwaveload(Engine& e) {
    const int ch = ReadChannel(e);
    e.lexer.ExpectComma();
    LoadDwave(e, ch, e.lexer.ReadStringExpr());
}
void cmdDwaveplay(Engine& e) {
    PlayDwave(e, ReadChannel(e), false);
}
void cmdDwaveplayloop(Engine& e) {
    PlayDwave(e, ReadChannel(e), true);
}
void cmdDwavestop(Engine& e) {
    StopDwave(e, ReadChannel(e));
}

void cmdVoicevol(Engine& e) {
    e.settings.voiceVolume = ReadVolume(e);
    // Channel 0 carries the voice, so the new setting is applied there at once.
    SetChannelVolume(e, 0, e.settings.voiceVolume);
}

// sevol: the script's effect channels; defsevol also the music's 50 and 51.
void SeVolume(Engine& e, int last) {
    e.settings.seVolume = ReadVolume(e);
    // The loop starts at 1 so that the voice on channel 0 keeps its own volume, and `last` is
    // included. After sevol, channels 50 and 51 keep the attenuation they had.
    for (int ch = 1; ch <= last; ++ch)
        SetChannelVolume(e, ch, e.settings.seVolume);
}
void cmdSevol(Engine& e) {
    SeVolume(e, 49);
}
void cmdDefsevol(Engine& e) {
    SeVolume(e, 51);
}

// chvol ch, v: -1 stops the channel; the settings stay as they are. A
// loudness above 100 plays at full, never louder.
void cmdChvol(Engine& e) {
    const int ch = ReadChannel(e);
    e.lexer.ExpectComma();
    const int32_t v = e.lexer.ReadExpr();
    // This must be tested before the clamp, which would turn -1 into 101 and then 100, a silent
    // channel that is still playing.
    if (v == -1) {
        StopDwave(e, ch);
        return;
    }
    // The subtraction is done in 64 bits because 100 minus a very low 32-bit value would overflow.
    // A loudness of 150 gives -50 and is held at 0; -5 gives 105 and is held at 100.
    SetChannelVolume(e, ch, std::clamp(100 - int64_t{v}, int64_t{0}, int64_t{100}));
}

void cmdGetvoicevol(Engine& e) {
    const int n = ReadNumericDestination(e, "getvoicevolの第一引数は数字変数です。");
    // Turns the attenuation back into a loudness: 70 in the settings is stored as 30, the number
    // voicevol was given.
    StoreNumeric(e, n, 100 - e.settings.voiceVolume);
}
void cmdGetsevol(Engine& e) {
    const int n = ReadNumericDestination(e, "getsevolの第一引数は数字変数です。");
    StoreNumeric(e, n, 100 - e.settings.seVolume);
}

// soundpressplgin "dll|ext": the extension is kept in lower case.
void cmdSoundpressplgin(Engine& e) {
    std::string entry = e.lexer.ReadStringExpr();
    std::vector<std::string>& table = e.defs.sound.soundPress;
    // Tested before the append, so a full table faults and keeps its entries.
    if (table.size() >= SoundSettings::kMaxSoundPress) {
        ThrowScriptFault("エラー", "Sound press plug-in設定が多すぎます。");
    }
    // The last bar divides the entry, so "A|B.DLL|WAV" becomes "A|B.DLL|wav". An entry without a
    // bar is stored unchanged.
    const size_t bar = entry.rfind('|');
    if (bar != std::string::npos)
        entry = entry.substr(0, bar + 1) + AsciiLower(entry.substr(bar + 1));
    table.push_back(entry);
}

void cmdNodv(Engine& e) {
    e.defs.sound.noDwaveError = true;
}
void cmdModeWaveDemo(Engine& e) {
    e.defs.sound.waveDuringSkip = true;
}
void cmdDsound(Engine& e) {
    InitSound(e);
}
void cmdVoltest(Engine&) {}

}  // namespace

void RegisterSoundCommands(CommandTable& t) {
    t.Add("wave", cmdWave);
    t.Add("waveloop", cmdWaveloop);
    t.Add("wavestop", cmdWavestop);
    t.Add("dwave", cmdDwave);
    t.Add("dwaveloop", cmdDwaveloop);
    t.Add("dwaveload", cmdDwaveload);
    t.Add("dwaveplay", cmdDwaveplay);
    t.Add("dwaveplayloop", cmdDwaveplayloop);
    t.Add("dwavestop", cmdDwavestop);
    t.Add("voicevol", cmdVoicevol);
    // Both names share one handler, while sevol and defsevol need two because they reach different
    // channels.
    t.Add("defvoicevol", cmdVoicevol, kDefineOnly);
    t.Add("sevol", cmdSevol);
    t.Add("defsevol", cmdDefsevol, kDefineOnly);
    t.Add("chvol", cmdChvol);
    t.Add("getvoicevol", cmdGetvoicevol);
    t.Add("getsevol", cmdGetsevol);
    t.Add("soundpressplgin", cmdSoundpressplgin, kDefineOnly);
    t.Add("nodv", cmdNodv, kDefineOnly);
    t.Add("mode_wave_demo", cmdModeWaveDemo, kDefineOnly);
    t.Add("dsound", cmdDsound, kDefineOnly);
    t.Add("voltest", cmdVoltest);
}

}  // namespace tolv
