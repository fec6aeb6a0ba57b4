// The trap commands: trap, lr_trap, r_trap, trap2, lr_trap2, timertrap and
// lr_trap_value; and the mouse pointer's commands.
#include "core/Ascii.h"
#include "engine/Engine.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"
#include "engine/script/Labels.h"
#include "files/Archive.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

// A label, or one of the words off, stop and resume.
struct TrapArgument {
    std::string label;
    std::string word;
};

// The first character decides: '*', '$' or '"' starts a label, anything else must be one of the
// three words in any letter case. Callers tell the two results apart by whether label is empty.
TrapArgument ReadTrapArgument(Engine& e, const char* message) {
    e.lexer.SkipBlanks();
    const unsigned char c = e.defs.script.Cur();
    TrapArgument a;
    if (c == '*' || c == '$' || c == '"') {
        a.label = e.lexer.ReadLabel();
        return a;
    }
    a.word = AsciiLower(e.lexer.ReadWord());
    if (a.word != "off" && a.word != "stop" && a.word != "resume") {
        ThrowScriptFault("エラー", message);
    }
    return a;
}

// off, stop and resume on a trap's label and state.
void TrapWord(Engine& e, const std::string& word, std::string& label, TrapState& state) {
    // Only the label goes; the state stays as it was.
    if (word == "off") {
        label.clear();
    } else if (word == "stop") {
        state = TrapState::Stopped;
    } else {
        // Read before the state is re-armed, or a trap that fired while stopped would be
        // forgotten.
        const bool fired = state == TrapState::FiredWhileStopped;
        state = TrapState::Armed;
        if (fired && !label.empty()) {
            // The label is a reference to the trap's own field, so it is moved out and cleared
            // before the jump. The trap is thus used up and cannot fire a second time.
            const std::string target = std::move(label);
            label.clear();
            GotoLabel(e, target);
        }
    }
}

// Set and clear are separate bits so that a command can also leave a setting alone: with neither
// bit of a pair given, the trap keeps what an earlier command chose.
enum Flag { kLr = 1, kClearLr = 2, kR = 4, kClearR = 8, kSkip = 16, kClearSkip = 32 };

// The flags count only when a label is given; off, stop and resume return before they are looked
// at.
void SetClickTrap(Engine& e, int flags) {
    const TrapArgument a = ReadTrapArgument(
        e, "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
    ClickTrap& t = e.play.waits.clickTrap;
    if (a.label.empty()) {
        TrapWord(e, a.word, t.label, t.state);
        return;
    }
    t.label = a.label;
    // A new click trap switches the timer trap off. The reverse does not hold: timertrap leaves a
    // click trap in place.
    e.play.waits.timerTrap.active = false;
    // Clicks made before the command must not fire the new trap.
    e.platform.input.DropQueuedClicks();
    t.state = TrapState::Armed;
    if (flags & kLr) t.lrRight = true;
    if (flags & kClearLr) t.lrRight = false;
    if (flags & kR) t.rRight = true;
    if (flags & kClearR) t.rRight = false;
    if (flags & kSkip) t.onSkip = true;
    if (flags & kClearSkip) t.onSkip = false;
}

void cmdTrap(Engine& e) {
    SetClickTrap(e, kClearLr | kClearR | kClearSkip);
}
void cmdLrTrap(Engine& e) {
    SetClickTrap(e, kLr | kClearR);
}
void cmdRTrap(Engine& e) {
    SetClickTrap(e, kR | kClearLr);
}
// Passes only kSkip, so both right-click settings stay as the last trap command left them.
void cmdTrap2(Engine& e) {
    SetClickTrap(e, kSkip);
}
void cmdLrTrap2(Engine& e) {
    SetClickTrap(e, kLr | kSkip | kClearR);
}

void cmdTimertrap(Engine& e) {
    const TrapArgument a = ReadTrapArgument(e,
                                            "timertrap命令の第一パラメータは、offもしくは*ラベル名"
                                            "もしくはstopもしくはresumeです。");
    TimerTrap& t = e.play.waits.timerTrap;
    if (a.label.empty()) {
        TrapWord(e, a.word, t.label, t.state);
        return;
    }
    // The comma and the time are read only after a label, since the words take no second
    // parameter.
    e.lexer.ExpectComma();
    const int32_t ms = e.lexer.ReadExpr();
    t.active = true;
    t.label = a.label;
    t.state = TrapState::Armed;
    // A negative time counts as 0, which makes the trap due at once.
    t.deadline = e.platform.host.Now() + static_cast<uint32_t>(std::max(ms, 0));
}

// lr_trap_value %v: the next click stores 1 (left) or 0 (right) in %v.
void cmdLrTrapValue(Engine& e) {
    e.lexer.SkipBlanks();
    InputState& in = e.input;
    if (e.defs.script.Cur() != '%') {
        if (AsciiLower(e.lexer.ReadWord()) != "off") {
            ThrowScriptFault("エラー", "getclick命令の引数は数字変数です");
        }
        in.clickResultArmed = false;
        return;
    }
    const int n = ReadNumericDestination(e, "getclick命令の引数は数字変数です");
    in.clickResultVar = n;
    in.clickResultArmed = true;
    // Until the click comes the variable reads 0, the same value a right click gives.
    e.vars.num[static_cast<size_t>(n)] = 0;
}

// mousecursor off | file: the pointer's picture, from a Windows cursor file.
void cmdMousecursor(Engine& e) {
    e.lexer.SkipBlanks();
    const unsigned char c = e.defs.script.Cur();
    if (c != '"' && c != '$') {
        if (AsciiLower(e.lexer.ReadWord()) != "off") {
            ThrowScriptFault("エラー", "mousecursorのパラメータは、offかファイル名です。");
        }
        e.defs.waits.mouseCursor.clear();
        e.platform.window.SetPointerFile(nullptr);
        return;
    }
    const std::string name = e.lexer.ReadStringExpr();
    // A file in the game folder wins over one of the same name in the archives.
    auto file = FindGameFile(e.gameFolder, name);
    if (!file) file = ExtractToTemp(e.ArchiveFiles(), name);
    if (!file) ThrowScriptFault("エラー", "カーソルファイルが見つかりません。");
    // Stored only once a file is found, and as the script's name, not the path of an extracted
    // copy.
    e.defs.waits.mouseCursor = name;
    e.platform.window.SetPointerFile(&*file);
}

void cmdMovemousecursor(Engine& e) {
    const int32_t x = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    const int32_t y = e.lexer.ReadExpr();
    // Set here as well, so that getmousepos gives the new place without waiting for a mouse
    // message.
    e.input.mouseX = x;
    e.input.mouseY = y;
    e.platform.window.MovePointer(x, y);
}

}  // namespace

void RegisterTrapCommands(CommandTable& t) {
    t.Add("trap", cmdTrap);
    t.Add("lr_trap", cmdLrTrap);
    t.Add("r_trap", cmdRTrap);
    t.Add("trap2", cmdTrap2);
    t.Add("lr_trap2", cmdLrTrap2);
    t.Add("timertrap", cmdTimertrap);
    t.Add("lr_trap_value", cmdLrTrapValue);
    t.Add("mousecursor", cmdMousecursor);
    t.Add("movemousecursor", cmdMovemousecursor);
}

}  // namespace tolv
