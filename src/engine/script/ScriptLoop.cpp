#include "engine/script/ScriptLoop.h"

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/StopSignals.h"
#include "engine/persist/SaveFiles.h"
#include "engine/script/CommandTable.h"
#include "engine/script/StackChecks.h"
#include "engine/text/Traps.h"
#include "engine/text/Waits.h"

namespace tolv {
namespace {

// The debugging window's line for a command: where it is, and its word.
void NoteCommand(Engine& e, int32_t start, const std::string& word) {
    e.debug.Add(e.debug.Place(e.defs.script, start, e.gameFolder) + word, e.defs.debugLog,
                e.writes);
}

// Before each statement while the debugger looks for a stop: blanks,
// comments and labels are passed over, a command or text may stop.
void MaybeStopInDebugger(Engine& e) {
    const Script& s = e.defs.script;
    const unsigned char c = s.Cur();
    const bool stoppable = !(c == ' ' || c == '\t' || c == '\n' || c == ':' || c == '~' ||
                             c == ';' || c == '*' || c == 0);
    std::string reason;
    const auto depth = [&e] { return e.play.callStack.ReturnFrames(); };
    if (e.debug.WantsStop(s.pos, stoppable, depth, reason) && e.debug.stop) {
        e.debug.stop(e, s.pos, reason);
    }
}

bool IsCommandStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool AtPageStart(const Engine& e) {
    return e.play.textWindow.cursor.column == 0 && e.play.textWindow.cursor.line == 0;
}

// The save point is the play state at the start of the last statement that
// began on an empty page (or after a load); a save writes it out. Taking it
// costs a walk over the whole state, so it is taken only before a statement
// that could let anything see it: an inert statement (a blank, a comment, a
// label, or a command flagged inert: it never waits, saves, draws or moves
// the text cursor) is passed over. Nothing can save while it runs (no menu
// opens without a wait), and the statement after it begins on the same
// empty page and is taken instead, so what a save writes is the same bytes.
// With errorsave on, an error in any statement saves the save point: then
// every statement takes it.
bool PassesOverInert(const Engine& e) {
    return e.testOptions.passOverInert && !e.defs.saves.errorSave;
}

bool InertCommand(const Engine& e, const std::string& word) {
    if (!PassesOverInert(e) || word.empty() || word[0] == '_' || e.IsUserCommand(word))
        return false;
    const CommandEntry* entry = e.commands.Find(word);
    return entry && entry->inert;
}

void MaybeRecordSavePoint(Engine& e, int32_t statementStart) {
    if (e.defs.defineMode || !AtPageStart(e) || !e.play.savePoint.enabled) return;
    RecordSavePoint(e, statementStart);
    // A loop that never leaves the top of a page records at every turn:
    // the run's limits and stop signals are looked at as often.
    e.platform.host.Checkpoint();
    ThrowIfStopSignalled();
}

// Enters the pretext routine for the statement at ScriptPos.
void CallPretextRoutine(Engine& e, std::string tag) {
    PushOrReport(e, e.defs.script.pos, "pretextgosubのせいでスタックが溢れました。");
    e.play.backlog.AddTag(std::move(tag));
    GotoLabel(e, e.defs.display.pretextLabel);
    e.play.savePoint.enabled = false;
}

// ScriptPos on "[": hands the tag up to "]" to the pretext routine. A tag
// without its "]" ends at the end of the line. `lastTag` is the tag the
// routine was last called for: a routine that returns without taking the tag
// (gettag) comes back to it, and then the tag is stepped over instead of
// calling the routine again for ever.
void RunTagStatement(Engine& e, int32_t& lastTag) {
    Script& s = e.defs.script;
    if (s.At(s.pos + 1) == '[') ++s.pos;
    int32_t end = s.pos + 1;
    while (s.At(end) != ']' && s.At(end) != '\n' && s.At(end) != 0)
        ++end;
    if (s.pos == lastTag) {
        lastTag = -1;
        while (s.At(end) == ']')
            ++end;
        s.pos = end;
        return;
    }
    lastTag = s.pos;
    std::string tag = s.buffer.substr(s.pos + 1, end - s.pos - 1);
    CallPretextRoutine(e, std::move(tag));
}

// "【" ... "】" becomes "[[" ... "]]" in the script itself; a "】" is looked
// for up to the end of the line.
void ConvertZenkakkoTag(Engine& e) {
    Script& s = e.defs.script;
    s.buffer[s.pos] = '[';
    s.buffer[s.pos + 1] = '[';
    for (int32_t p = s.pos + 2; s.At(p) != '\n' && s.At(p) != 0; ++p) {
        if (s.At(p) == 0x81 && s.At(p + 1) == 0x7A) {
            s.buffer[p] = ']';
            s.buffer[p + 1] = ']';
            break;
        }
    }
    ++s.pos;
}

// Sets the statement's read mark; unread text stops skip mode when read-skip is on.
void MarkRead(Engine& e) {
    ReadMarks& marks = e.global.readMarks;
    if (!marks.present) return;
    const int32_t p = e.defs.script.pos;
    if (e.settings.readSkipMode && !marks.IsRead(p)) e.input.skipMode = false;
    marks.Mark(p);
}

// Collects one display statement from ScriptPos with its variables
// substituted; ScriptPos is left where the statement ends. `ends` gets, for
// every byte, the script position just after what it came from.
std::string CollectDisplayStatement(Engine& e, std::vector<int32_t>& ends) {
    Script& s = e.defs.script;
    std::string out;
    ends.clear();
    auto copy = [&] {
        out.push_back(static_cast<char>(s.Cur()));
        ++s.pos;
        ends.push_back(s.pos);
    };
    auto mark = [&] { ends.resize(out.size(), s.pos); };
    bool inBraces = false;
    for (;;) {
        const unsigned char c = s.Cur();
        if (IsLeadByte(c)) {
            copy();
            // A lead byte cut off by the end of the line is copied alone.
            if (s.Cur() != '\n' && s.Cur() != 0) copy();
            continue;
        }
        if (c == 0 || c == '\n') {
            if (e.defs.display.linepage) out.push_back('\\');
            if (e.defs.display.linepage2) {
                const bool room = e.play.textWindow.cursor.line <
                                  e.play.textWindow.lines - e.defs.display.pageThreshold;
                out.push_back(room ? '@' : '\\');
            }
            mark();
            break;
        }
        if (c == '{' || c == '}') {
            inBraces = c == '{';
            copy();
            continue;
        }
        if (inBraces) {
            copy();
            continue;
        }
        if (e.defs.display.textGosub && (c == '@' || c == '\\')) {
            copy();
            break;
        }
        if (c == '$') {
            out += e.lexer.ReadStringTerm();
            mark();
            continue;
        }
        if ((c == '%' || c == '?') && !(s.pos >= 2 && s.At(s.pos - 2) == '!')) {
            out += FullWidthNumber(e.lexer.ReadNumericTerm());
            mark();
            continue;
        }
        copy();
    }
    return out;
}

// Runs the statement at ScriptPos. True when the run of the loop is over.
bool RunStatement(Engine& e, bool defineMode, bool& textHookDone, int32_t& lastTag) {
    Script& s = e.defs.script;
    TrapCheck(e);
    if (e.debug.Watching()) MaybeStopInDebugger(e);
    MarkRead(e);

    const int32_t start = s.pos;
    const unsigned char c = s.Cur();
    const bool pretextSet = !e.defs.display.pretextLabel.empty();
    const bool blank =
        c == ' ' || c == '\t' || c == '\n' || c == ':' || c == '~' || c == '*' || c == ';';
    if (!IsCommandStart(c) && !(blank && PassesOverInert(e))) MaybeRecordSavePoint(e, start);
    if (c == 0) {
        ThrowScriptFault("スクリプトエラー", "ファイルの終端に達しました。");
    } else if (c == ' ' || c == '\t' || c == '\n' || c == ':' || c == '~') {
        ++s.pos;
    } else if (c == '*') {
        e.global.labelLog.Add(e.lexer.ReadLabel());
    } else if (c == ';') {
        while (s.Cur() != '\n' && s.Cur() != 0)
            ++s.pos;
    } else if (c == '[' && pretextSet) {
        RunTagStatement(e, lastTag);
        textHookDone = true;
    } else if (c == 0x81 && s.At(s.pos + 1) == 0x79 && pretextSet && e.defs.display.zenkakko) {
        ConvertZenkakkoTag(e);
        RunTagStatement(e, lastTag);
        textHookDone = true;
    } else if (IsCommandStart(c)) {
        const std::string word = e.lexer.ReadWord();
        if (e.debug.open) NoteCommand(e, start, word);
        if (!InertCommand(e, word)) MaybeRecordSavePoint(e, start);
        DispatchCommand(e, word);
        if (e.debug.stepMode && !e.requests.quit) {
            e.platform.dialogs.MessageBox("ステップ実行", "ステップ実行中", BoxButtons::Ok,
                                          BoxIcon::Information);
        }
        if ((defineMode && e.defs.defineEnded) || e.requests.quit) return true;
    } else {
        const bool lineStart = s.pos == 0 || s.At(s.pos - 1) == '\n' || s.At(s.pos - 1) == '\r';
        if (!textHookDone && pretextSet && lineStart) {
            CallPretextRoutine(e, std::string());
            textHookDone = true;
        } else {
            if (defineMode) {
                ThrowScriptFault("定義ブロックエラー", "*defineブロックには、表示文はおけません。");
            }
            textHookDone = false;
            lastTag = -1;
            std::vector<int32_t>& ends = e.play.display.scriptEnds;
            const std::string text = CollectDisplayStatement(e, ends);
            Interpret(e, text, &ends);
            if (e.requests.title) RestartGame(e);
        }
    }
    return false;
}

}  // namespace

std::string FullWidthNumber(int32_t value) {
    std::string out;
    long long v = value;
    if (v < 0) {
        out += "\x81\x7C";  // "－"
        v = -v;
    }
    const std::string digits = std::to_string(v);
    for (char d : digits) {
        out.push_back('\x82');
        out.push_back(static_cast<char>(0x4F + (d - '0')));  // "０" ... "９"
    }
    return out;
}

void DispatchCommand(Engine& e, const std::string& name) {
    if (e.requests.title) {
        RestartGame(e);
        return;
    }
    const bool forced = !name.empty() && name[0] == '_';
    const std::string bare = forced ? name.substr(1) : name;
    if (!forced && e.IsUserCommand(bare)) {
        PushOrReport(e, e.defs.script.pos, "defsub文のせいでスタックが溢れました。");
        GotoLabel(e, bare);
        return;
    }
    if (const CommandEntry* entry = e.commands.Find(bare);
        entry && (!entry->defineOnly || e.defs.defineMode)) {
        entry->handler(e);
        return;
    }
    const std::optional<VoiceWord> voice = VoiceOfWord(bare);
    if (!voice) {
        ThrowScriptFault("構文エラー", Format("不正な命令\"%s\"です。", SjisToUtf8(bare).c_str()));
    }
    switch (voice->kind) {
        case VoiceWord::Kind::Wave:
            // The next left click stops this voice.
            e.input.clickStopsVoice = true;
            StartWave(e, voice->file, false);
            break;
        case VoiceWord::Kind::Channel:
            StartDwave(e, 0, voice->file, false);
            break;
        case VoiceWord::Kind::Music:
            PlayMusicVoice(e, voice->file);
            break;
    }
}

std::optional<VoiceWord> VoiceOfWord(std::string_view bare) {
    const std::string folder = "voice\\";
    if (!bare.empty() && bare[0] == 'v')
        return VoiceWord{VoiceWord::Kind::Wave, folder + std::string(bare.substr(1)) + ".wav"};
    if (bare.starts_with("dv"))
        return VoiceWord{VoiceWord::Kind::Channel, folder + std::string(bare.substr(2)) + ".wav"};
    if (bare.starts_with("mv"))
        return VoiceWord{VoiceWord::Kind::Music, folder + std::string(bare.substr(2)) + ".mp3"};
    return std::nullopt;
}

void ScriptLoop(Engine& e, bool defineMode) {
    e.defs.defineMode = defineMode;
    bool textHookDone = false;
    int32_t lastTag = -1;
    if (defineMode) {
        GotoLabel(e, "define");
        ClearClickTrap(e);
        e.defs.defineEnded = false;
    }
    e.lexer.SkipBlanks();
    if (e.requests.reset) return;
    uint32_t statements = 0;
    for (;;) {
        if ((++statements & 0xFFFF) == 0) {
            e.platform.host.Checkpoint();
            ThrowIfStopSignalled();
        }
        if (e.requests.menuReset) {
            RestartGame(e);
            e.requests.menuReset = false;
        }
        if (e.requests.title) RestartGame(e);
        // A loaded game goes on from the position the load set.
        e.requests.loadNotice = false;
        // A wait that a request interrupted unwinds to here; the request is
        // honoured before the next statement (see engine/text/Waits.h).
        try {
            if (RunStatement(e, defineMode, textHookDone, lastTag)) return;
        } catch (const WaitInterrupted&) {
            if (e.requests.quit) return;
        }
        if (e.requests.reset) return;
    }
}

}  // namespace tolv
