// The music commands: music files, intro-and-loop music, the music volume,
// fades and lowering music under voices.
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"

namespace tolv {
namespace {

// Any music command but the "mv" voice ends the voice's hold on the player.
void EndVoiceHold(Engine& e) {
    // The voice played at its own volume, so once it is stopped and the hold cleared, the music
    // volume is applied again for whatever plays next. Without a hold nothing happens, so callers
    // need no check.
    MusicState& m = e.music;
    if (!m.holdsVoice) return;
    StopMusic(e);
    m.holdsVoice = false;
    SetMusicVolume(e, MusicAttenuation(e));
}

void Music(Engine& e, bool loop, bool saved) {
    // The argument is read before anything is stopped. An empty name acts as a stop command.
    const std::string name = e.lexer.ReadStringExpr();
    EndVoiceHold(e);
    if (name.empty()) {
        StopMusic(e);
        return;
    }
    StartMusic(e, name, loop);
    e.music.saved = saved;
}

void cmdBgm(Engine& e) {
    Music(e, true, true);
}
void cmdBgmonce(Engine& e) {
    Music(e, false, false);
}
// Plays once like bgmonce, but a saved game records it as it does for bgm.
void cmdBgmsave(Engine& e) {
    Music(e, false, true);
}
void cmdBgmstop(Engine& e) {
    EndVoiceHold(e);
    StopMusic(e);
}

void cmdLoopbgm(Engine& e) {
    const std::string intro = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string loop = e.lexer.ReadStringExpr();
    EndVoiceHold(e);
    StartIntroLoop(e, intro, loop);
    e.music.saved = true;
}
void cmdLoopbgmstop(Engine& e) {
    StopIntroLoop(e);
}

// play / playonce "*n" (a CD track) or a MIDI file.
void Play(Engine& e, bool loop) {
    const std::string name = e.lexer.ReadStringExpr();
    // "*3" plays CD track 3; a star without digits gives track 0 from atoi.
    if (!name.empty() && name[0] == '*') {
        PlayCD(e, std::atoi(name.c_str() + 1), loop);
        return;
    }
    PlayMIDI(e, name, loop);
}
void cmdPlay(Engine& e) {
    Play(e, true);
}
void cmdPlayonce(Engine& e) {
    Play(e, false);
}
// CD and MIDI share the play command, so both are stopped without asking which one is running.
void cmdPlaystop(Engine& e) {
    StopCD(e);
    StopMIDI(e);
}

// stop: CD audio, MIDI, the wave player and the music file; intro-and-loop
// music and the channels play on.
void cmdStop(Engine& e) {
    EndVoiceHold(e);
    StopCD(e);
    StopMIDI(e);
    StopWave(e);
    StopMusic(e);
}

void cmdCdfadeout(Engine& e) {
    e.defs.sound.cdFadeOutTime = e.lexer.ReadExpr();
}
void cmdGetcdvol(Engine& e) {
    const int n = ReadNumericDestination(e, "getcdvolの第一引数は数字変数です。");
    StoreNumeric(e, n, GetCDVolume(e));
}
void cmdSetcdvol(Engine& e) {
    SetCDVolume(e, e.lexer.ReadExpr());
}
void cmdSetcdrestorevol(Engine& e) {
    e.cd.restoreVolume = e.lexer.ReadExpr();
}
void cmdResetcdrestorevol(Engine& e) {
    e.cd.restoreVolume = -1;
}
// -1 marks that no restore volume is set, and the command then does nothing. A stored value is
// kept, so it can be restored repeatedly.
void cmdRestorecdvol(Engine& e) {
    if (e.cd.restoreVolume != -1) SetCDVolume(e, e.cd.restoreVolume);
}

// Scripts give loudness, the engine keeps attenuation: bgmvol 70 stores 30, and getbgmvol returns
// 100 - 30 = 70. A value outside 0-100 faults before either copy of the volume changes.
void cmdBgmvol(Engine& e) {
    const int32_t v = e.lexer.ReadExpr();
    if (v < 0 || v > 100) ThrowScriptFault("エラー", "ボリュームは０～１００です。");
    SetMusicVolume(e, 100 - v);
    e.settings.bgmVolume = 100 - v;
}

void cmdGetbgmvol(Engine& e) {
    const int n = ReadNumericDestination(e, "getbgmvolの第一引数は数字変数です。");
    StoreNumeric(e, n, 100 - MusicAttenuation(e));
}

void cmdBgmfadeout(Engine& e) {
    e.music.fadeOutTime = e.lexer.ReadExpr();
}
void cmdBgmfadein(Engine& e) {
    e.defs.sound.bgmFadeInTime = e.lexer.ReadExpr();
}
void cmdBgmdownmode(Engine& e) {
    e.music.downMode = e.lexer.ReadExpr() != 0;
    // Published at once so the sound thread need not wait for the next tick to see the new mode.
    PublishMusicInputs(e);
}

}  // namespace

// Many bgm commands have an mp3 twin sharing the handler, but the pairs do not all match by name:
// "mp3" is bgmonce, and the looping bgm is "mp3loop".
void RegisterMusicCommands(CommandTable& t) {
    for (const char* name : {"bgm", "mp3loop"})
        t.Add(name, cmdBgm);
    for (const char* name : {"bgmonce", "mp3"})
        t.Add(name, cmdBgmonce);
    for (const char* name : {"bgmsave", "mp3save"})
        t.Add(name, cmdBgmsave);
    for (const char* name : {"bgmstop", "mp3stop"})
        t.Add(name, cmdBgmstop);
    t.Add("loopbgm", cmdLoopbgm);
    t.Add("loopbgmstop", cmdLoopbgmstop);
    t.Add("stop", cmdStop);
    t.Add("play", cmdPlay);
    t.Add("playonce", cmdPlayonce);
    t.Add("playstop", cmdPlaystop);
    t.Add("cdfadeout", cmdCdfadeout);
    t.Add("getcdvol", cmdGetcdvol);
    t.Add("setcdvol", cmdSetcdvol);
    t.Add("setcdrestorevol", cmdSetcdrestorevol);
    t.Add("resetcdrestorevol", cmdResetcdrestorevol);
    t.Add("restorecdvol", cmdRestorecdvol);
    for (const char* name : {"bgmvol", "mp3vol"})
        t.Add(name, cmdBgmvol);
    // The def forms run the same handler, and so the same range check and inversion, but are
    // registered with kDefineOnly.
    for (const char* name : {"defbgmvol", "defmp3vol"})
        t.Add(name, cmdBgmvol, kDefineOnly);
    for (const char* name : {"getbgmvol", "getmp3vol"})
        t.Add(name, cmdGetbgmvol);
    for (const char* name : {"bgmfadeout", "mp3fadeout"})
        t.Add(name, cmdBgmfadeout);
    for (const char* name : {"bgmfadein", "mp3fadein"})
        t.Add(name, cmdBgmfadein);
    t.Add("bgmdownmode", cmdBgmdownmode);
}

}  // namespace tolv
