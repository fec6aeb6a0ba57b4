// Control flow: jumps, calls and returns, loops, conditions, relative jumps,
// the script's own commands, end and restart.
#include <cstring>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/plugin/PluginCalls.h"
#include "engine/script/StackChecks.h"
#include "engine/text/ClickWait.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"

namespace tolv {
namespace {

// A running loop keeps four stack entries, from the bottom: variable number, end value, step, and
// the negated position of its body. A gosub or a defsub call pushes one position that is not
// negative, so the sign of the top entry tells a loop from a call.
constexpr int kLoopFrame = 4;

void StackError(Engine& e, const char* message) {
    ThrowScriptFault("スタックエラー", message);
}

// Advances past the next `next` at the start of a statement, not counting
// nested loops; stops at the end of the script.
void SkipToNext(Engine& e) {
    Script& s = e.defs.script;
    for (;;) {
        if (e.lexer.ReadWord() == "next") return;
        while (s.Cur() != '\n' && s.Cur() != ':' && s.Cur() != 0)
            ++s.pos;
        // Without a `next` the position rests on the closing 0, and RunStatement then reports the
        // end of the file.
        if (s.Cur() == 0) return;
        ++s.pos;
    }
}

// Unlike SkipToNext this does not stop at ":", so a failed condition drops every statement left on
// its line. The position ends at the start of the next line, or on the closing 0.
void SkipRestOfLine(Engine& e) {
    Script& s = e.defs.script;
    while (s.Cur() != '\n' && s.Cur() != 0)
        ++s.pos;
    if (s.Cur() == '\n') ++s.pos;
}

void cmdGoto(Engine& e) {
    GotoLabel(e, e.lexer.ReadLabel());
}

void cmdGosub(Engine& e) {
    const char* overflow = "gosub文のせいでスタックが溢れました。";
    RequireStackRoom(e, 1, overflow);
    const std::string label = e.lexer.ReadLabel();
    // Pushed only after the label is read, so that return goes on behind the label and does not
    // meet it as a statement.
    PushOrReport(e, e.defs.script.pos, overflow);
    GotoLabel(e, label);
}

void cmdReturn(Engine& e) {
    const char* unmatched = "returnとgosub文が正しく対応していません。";
    if (e.play.callStack.Empty()) StackError(e, unmatched);
    e.lexer.SkipBlanks();
    const unsigned char c = e.defs.script.Cur();
    // A line end, ":", a comment or the script's end means a plain return; anything else is taken
    // as a label to go to in place of the caller's position.
    if (c != '\n' && c != ':' && c != ';' && c != 0) {
        const std::string label = e.lexer.ReadLabel();
        e.play.callStack.Pop();
        GotoLabel(e, label);
        return;
    }
    const int32_t top = e.play.callStack.Pop();
    // Only a loop's body position is stored negated, so a negative entry means a `for` was entered
    // after the call and has not finished.
    if (top < 0) {
        StackError(e,
                   "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないよう"
                   "にしてください。");
    }
    e.defs.script.pos = CheckedPosition(e, top, unmatched);
    ResumeInterruptedWait(e);
}

// for %n = a to b [step s]
void cmdFor(Engine& e) {
    const char* form = "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。";
    RequireStackRoom(e, kLoopFrame, "for文のせいでスタックが溢れました。");
    Script& s = e.defs.script;
    Lexer& lx = e.lexer;
    lx.SkipBlanks();
    if (s.Cur() != '%') ThrowScriptFault("構文エラー", form);
    ++s.pos;
    const int n = lx.ReadVariableNumber();
    lx.SkipBlanks();
    if (s.Cur() != '=') ThrowScriptFault("構文エラー", form);
    ++s.pos;
    // The start value is stored before the end is read, so "for %1=5 to %1+3" runs up to 8.
    e.vars.num[n] = lx.ReadExpr();
    e.vars.ApplyIntLimits();
    if (lx.ReadWord() != "to") ThrowScriptFault("構文エラー", form);
    const int32_t end = lx.ReadExpr();
    int32_t step = 1;
    lx.SkipBlanks();
    if (s.Cur() == 's') {
        if (lx.ReadWord() != "step") ThrowScriptFault("構文エラー", form);
        step = lx.ReadExpr();
    }
    // End and step are evaluated once and kept here; changing the variables they came from does
    // not alter a running loop. The position is already past the whole `for` clause, so its
    // negation is below zero and marks the frame.
    e.play.callStack.Push(n);
    e.play.callStack.Push(end);
    e.play.callStack.Push(step);
    e.play.callStack.Push(-s.pos);
    const int32_t v = e.vars.num[n];
    // "for %1=5 to 3" has 5 > 3 with step 1, so the body is never run: the frame goes and the
    // script resumes behind `next`. With a step of 0 neither test can hold, and the loop lasts
    // until something else leaves it.
    if ((v > end && step > 0) || (v < end && step < 0)) {
        e.play.callStack.Drop(kLoopFrame);
        SkipToNext(e);
    }
}

bool LoopFrameOnTop(const Engine& e) {
    // The count is tested first, so Top is not asked of an empty stack and cmdNext may index four
    // entries down. Only the sign of the top entry is looked at; the others are still unproven.
    return e.play.callStack.count >= kLoopFrame && e.play.callStack.Top() <= 0;
}

void cmdNext(Engine& e) {
    const char* unmatched = "next文とfor文が正しく対応していません。";
    if (!LoopFrameOnTop(e)) StackError(e, unmatched);
    CallStack& cs = e.play.callStack;
    // Position and variable number are both checked before the variable changes, as leftover
    // entries could otherwise index outside the script or the variables.
    const int32_t body = CheckedPosition(e, -cs.Top(), unmatched);
    const int n = CheckedVariable(e, cs.entries[cs.count - 4], unmatched);
    const int32_t end = cs.entries[cs.count - 3];
    const int32_t step = cs.entries[cs.count - 2];
    int32_t& var = e.vars.num[n];
    // Added as unsigned, because signed overflow is undefined in C++: 2147483647 plus 1 wraps to
    // -2147483648.
    var = static_cast<int32_t>(static_cast<uint32_t>(var) + static_cast<uint32_t>(step));
    e.vars.ApplyIntLimits();
    const int32_t v = e.vars.num[n];
    if ((v > end && step > 0) || (v < end && step < 0)) {
        cs.Drop(kLoopFrame);
    } else {
        // The frame stays on the stack for the next round. In "for %1=1 to 3" the third `next`
        // makes 4, and 4 > 3 drops it instead.
        e.defs.script.pos = body;
    }
}

void cmdBreak(Engine& e) {
    if (!LoopFrameOnTop(e)) StackError(e, "break文とfor文が正しく対応していません。");
    e.lexer.SkipBlanks();
    if (e.defs.script.Cur() == '*') {
        const std::string label = e.lexer.ReadLabel();
        e.play.callStack.Drop(kLoopFrame);
        GotoLabel(e, label);
        return;
    }
    e.play.callStack.Drop(kLoopFrame);
    SkipToNext(e);
}

// One condition of if/notif.
bool ReadCondition(Engine& e) {
    Script& s = e.defs.script;
    Lexer& lx = e.lexer;
    lx.SkipBlanks();
    const unsigned char c = s.Cur();
    // Every operand starting with f or l is read as one of these two words, so no comparison can
    // open with another name beginning with those letters.
    if (c == 'f' || c == 'l') {
        const std::string word = lx.ReadWord();
        if (word == "fchk") {
            if (e.defs.defineMode) {
                ThrowScriptFault("エラー", "fchk条件式は、定義ブロックでは使えません。");
            }
            return e.global.fileLog.Holds(lx.ReadStringExpr());
        }
        if (word == "lchk") {
            if (e.defs.defineMode) {
                ThrowScriptFault("エラー", "lchk条件式は、定義ブロックでは使えません。");
            }
            return e.global.labelLog.Holds(lx.ReadLabel());
        }
        ThrowScriptFault("エラー", "if条件式が間違っています。");
    }
    // The first character of the left side settles the type for both sides; the right side is then
    // read as that same type.
    const bool strings = c == '"' || c == '$';
    std::string sa, sb;
    int32_t na = 0, nb = 0;
    if (strings) {
        sa = lx.ReadStringExpr();
    } else {
        na = lx.ReadExpr();
    }
    lx.SkipBlanks();
    enum { Eq, Ne, Lt, Le, Gt, Ge } op;
    const unsigned char o1 = s.Cur(), o2 = s.At(s.pos + 1);
    if (o1 == '=') {
        op = Eq;
        s.pos += o2 == '=' ? 2 : 1;
    } else if (o1 == '!') {
        if (o2 != '=') return false;
        op = Ne;
        s.pos += 2;
    } else if (o1 == '<') {
        op = o2 == '>' ? Ne : o2 == '=' ? Le : Lt;
        s.pos += (o2 == '>' || o2 == '=') ? 2 : 1;
    } else if (o1 == '>') {
        op = o2 == '=' ? Ge : Gt;
        s.pos += o2 == '=' ? 2 : 1;
    } else {
        ThrowScriptFault("エラー", "if条件式が間違っています。");
    }
    // Strings and numbers are both reduced to -1, 0 or 1, so one switch serves them: 3 against 5
    // gives -1, which satisfies <, <= and !=.
    int order;
    if (strings) {
        sb = lx.ReadStringExpr();
        const int r = std::strcmp(sa.c_str(), sb.c_str());  // unsigned byte order
        order = r < 0 ? -1 : r > 0 ? 1 : 0;
    } else {
        nb = lx.ReadExpr();
        order = na < nb ? -1 : na > nb ? 1 : 0;
    }
    switch (op) {
        case Eq:
            return order == 0;
        case Ne:
            return order != 0;
        case Lt:
            return order < 0;
        case Le:
            return order <= 0;
        case Gt:
            return order > 0;
        case Ge:
            return order >= 0;
    }
    return false;
}

// if runs the rest of the line when every condition holds; notif when none does.
void RunConditional(Engine& e, bool wanted) {
    Script& s = e.defs.script;
    for (;;) {
        // The first condition that disagrees ends the reading, so later ones are not evaluated.
        // For "notif %1=1 & %2=2" with %1 at 0 and %2 at 2, the first passes as false, the second
        // is true and the line is dropped.
        if (ReadCondition(e) != wanted) {
            SkipRestOfLine(e);
            return;
        }
        e.lexer.SkipBlanks();
        // Nothing is run here: the position is left on the command after the conditions, and the
        // script loop takes it as its next statement. "&" and "&&" mean the same.
        if (s.Cur() != '&') return;
        ++s.pos;
        if (s.Cur() == '&') ++s.pos;
    }
}

void cmdIf(Engine& e) {
    RunConditional(e, true);
}
void cmdNotif(Engine& e) {
    RunConditional(e, false);
}

// jumpf and jumpb look for "~" characters, not "~" bytes inside two-byte characters.
void cmdJumpf(Engine& e) {
    Script& s = e.defs.script;
    while (s.Cur() != '~') {
        if (s.Cur() == 0) ThrowScriptFault("エラー", "jumpf命令が~を見つけられませんでした。");
        // The second byte of a Shift-JIS character can be 0x7E, the code of "~", as in 0x81 0x7E,
        // so both bytes are passed together. A lead byte right before the closing 0 is passed
        // alone, or the walk would leap over the end.
        s.pos += IsLeadByte(s.Cur()) && s.At(s.pos + 1) != 0 ? 2 : 1;
    }
    ++s.pos;
}

// Characters are found by walking each line forward from its start, so the
// search looks at every byte at most twice however long the line is.
void cmdJumpb(Engine& e) {
    Script& s = e.defs.script;
    for (int32_t last = s.pos; last >= 0;) {
        int32_t lineStart = last;
        while (lineStart > 0 && s.At(lineStart - 1) != '\n')
            --lineStart;
        int32_t found = -1;
        for (int32_t q = lineStart; q <= last; q += IsLeadByte(s.At(q)) ? 2 : 1) {
            // Later hits replace earlier ones, leaving the "~" nearest before the starting point.
            if (s.At(q) == '~') found = q;
        }
        if (found >= 0) {
            s.pos = found + 1;
            return;
        }
        // Moves to the line feed that ends the previous line. After the first line this gives -1,
        // which ends the search.
        last = lineStart - 1;
    }
    ThrowScriptFault("エラー", "jumpb命令が~を見つけられませんでした。");
}

void cmdSkip(Engine& e) {
    const char* outside = "SKIPがスクリプトの範囲を飛び出しました。";
    const int32_t n = e.lexer.ReadExpr();
    Script& s = e.defs.script;
    if (n > 0) {
        for (int32_t i = 0; i < n; ++i) {
            while (s.Cur() != '\n') {
                if (s.Cur() == 0) ThrowScriptFault("構文エラー", outside);
                ++s.pos;
            }
            ++s.pos;
        }
    } else if (n < 0) {
        // When skip ends its line, the position is on that line's own feed, which must not count
        // as one already crossed.
        if (s.Cur() == '\n') --s.pos;
        // One feed more than the lines asked for: -1 crosses the feed before this line and the one
        // before the previous line. The position ends on that second feed, which the script loop
        // steps over. 64 bits hold the count even for the lowest int32_t.
        const int64_t times = 1 - static_cast<int64_t>(n);
        for (int64_t i = 0; i < times; ++i) {
            while (s.pos >= 0 && s.Cur() != '\n')
                --s.pos;
            // The first line has no line feed before it.
            if (s.pos < 0) ThrowScriptFault("構文エラー", outside);
            --s.pos;
        }
        ++s.pos;
    }
}

void cmdTablegoto(Engine& e) {
    int32_t n = e.lexer.ReadExpr();
    // Labels count from 0 and a negative index picks the first; 2 with "*a,*b,*c" goes to *c.
    if (n < 0) n = 0;
    e.lexer.ExpectComma();
    for (int32_t i = 0; i < n; ++i) {
        e.lexer.ReadLabel();
        e.lexer.ExpectComma();
    }
    GotoLabel(e, e.lexer.ReadLabel());
}

void cmdDefsub(Engine& e) {
    e.lexer.SkipBlanks();
    // DispatchCommand takes a leading "_" as a demand for the built-in command, so a script
    // command named that way could not be reached.
    if (e.defs.script.Cur() == '_') {
        ThrowScriptFault("エラー", "defsubサブルーチンの一文字目に_は使えません。");
    }
    e.defs.userCommands.insert(e.lexer.ReadWord());
}

// getparam: reads the routine's parameter list and the caller's arguments in step.
void cmdGetparam(Engine& e) {
    const char* outside = "getparamはdefsubで定義した命令の中でしか使えません。";
    CallStack& cs = e.play.callStack;
    if (cs.Empty() || cs.Top() < 0) ThrowScriptFault("エラー", outside);
    Script& s = e.defs.script;
    Lexer& lx = e.lexer;
    // DispatchCommand pushed the position right behind the command's name, which is where the
    // caller's arguments begin.
    int32_t argPos = CheckedPosition(e, cs.Top(), outside);
    for (;;) {
        enum { Str, Num, NumRef, StrRef } kind;
        lx.SkipBlanks();
        const unsigned char c = s.Cur(), next = s.At(s.pos + 1);
        if (c == '$') {
            kind = Str;
            ++s.pos;
        } else if (c == '%') {
            kind = Num;
            ++s.pos;
        } else if ((c == 'i' || c == 's') && next == '%') {
            kind = c == 'i' ? NumRef : StrRef;
            s.pos += 2;
        } else {
            ThrowScriptFault("エラー", "getparam指定が間違っています。");
        }
        const int n = lx.ReadVariableNumber();
        lx.SkipBlanks();
        const bool more = s.Cur() == ',';
        if (more) ++s.pos;
        // One script position serves both lists: the routine's place is kept here while the
        // argument is read, then the two are swapped back.
        const int32_t routinePos = s.pos;

        s.pos = argPos;
        lx.SkipBlanks();
        switch (kind) {
            case Str:
                if (s.Cur() == '*') {
                    e.vars.str[n] = std::string(1, '*').append(lx.ReadLabel());
                } else {
                    e.vars.str[n] = lx.ReadStringExpr();
                }
                break;
            case Num:
                e.vars.num[n] = lx.ReadExpr();
                break;
            case NumRef:
                if (s.Cur() != '%') {
                    ThrowScriptFault("エラー", "数字変数があるべきところで数字変数がありません");
                }
                ++s.pos;
                // The variable's number is stored, not its value: "i%1" given "%5" puts 5 in %1.
                // "s%1" given "$5" does likewise, also in a numeric variable.
                e.vars.num[n] = lx.ReadVariableNumber();
                break;
            case StrRef:
                if (s.Cur() != '$') {
                    ThrowScriptFault("エラー", "文字変数があるべきところで数字変数がありません");
                }
                ++s.pos;
                e.vars.num[n] = lx.ReadVariableNumber();
                break;
        }
        if (more) lx.ExpectComma();
        argPos = s.pos;
        s.pos = routinePos;
        if (!more) break;
    }
    // The return position moves behind the arguments just read; otherwise return would run them as
    // statements.
    cs.TopRef() = argPos;
}

void cmdEnd(Engine& e) {
    FinalizePlugins(e);
    e.requests.quit = true;
}

void cmdDefinereset(Engine& e) {
    StopAllSound(e);
    e.requests.reset = true;
}

void cmdNoreturn(Engine& e) {
    if (e.play.callStack.Empty()) StackError(e, "noreturnとgosub文が正しく対応していません。");
    // Drops one entry and leaves the script position alone, so the routine carries on as if it had
    // not been called.
    e.play.callStack.Pop();
}

// Carries out the line or page action a text-gosub deferred; none is pending
// until display statements defer one.
// texec: what the textgosub wait put off, the page cleared or the line ended.
void cmdTexec(Engine& e) {
    DisplayProgress& d = e.play.display;
    const WaitKind kind = d.pendingWait;
    if (kind == WaitKind::None) return;
    // Cleared before acting, so a second texec finds nothing to do.
    d.pendingWait = WaitKind::None;
    TextWindow& w = e.play.textWindow;
    if (kind == WaitKind::Page) {
        w.cursor = TextCursor{};
        CommitBacklogPage(e);
        ClearTextPage(e);
    } else if (d.pendingLastOnLine && w.cursor.column != 0) {
        LineFeed(e);
    }
}

}  // namespace

// Commands marked kInert let the script loop pass over taking a save point, so a handler that
// begins to wait, draw, save or move the text cursor must lose the mark. return lacks it because
// it can resume a wait. `if` can carry it, since the command behind it is a statement of its own.
void RegisterFlowCommands(CommandTable& t) {
    t.Add("goto", cmdGoto, kInert);
    t.Add("gosub", cmdGosub, kInert);
    t.Add("return", cmdReturn);
    t.Add("for", cmdFor, kInert);
    t.Add("next", cmdNext, kInert);
    t.Add("break", cmdBreak, kInert);
    t.Add("if", cmdIf, kInert);
    t.Add("notif", cmdNotif, kInert);
    t.Add("jumpf", cmdJumpf, kInert);
    t.Add("jumpb", cmdJumpb, kInert);
    t.Add("skip", cmdSkip, kInert);
    t.Add("tablegoto", cmdTablegoto, kInert);
    t.Add("defsub", cmdDefsub, kDefineOnly);
    t.Add("getparam", cmdGetparam, kInert);
    t.Add("end", cmdEnd);
    t.Add("definereset", cmdDefinereset);
    t.Add("noreturn", cmdNoreturn);
    t.Add("texec", cmdTexec);
}

}  // namespace tolv
