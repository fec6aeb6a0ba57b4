/*
 * Holds the script at a statement and shows the author its surroundings. StopInDebugger records
 * the stop and turns a wait until RunDebuggerCommand, called during that wait, puts a choice in
 * `resume`. RefreshDebugger is the link to the platform's window: it takes typed edits in and
 * sends a view out. Script text and variables are Shift-JIS while the window and command line use
 * UTF-8, so names are converted before a lookup and text before it is shown.
 */
#include "engine/authoring/Debugger.h"

#include <algorithm>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/MenuBarActions.h"
#include "engine/text/Waits.h"

namespace tolv {
namespace {

constexpr int kSourceAround = 5;  // lines shown before and after the stop
constexpr uint32_t kRefreshMs = 200;

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

std::string PlaceText(Engine& e, int32_t pos) {
    const ScriptPlace p = e.debug.PlaceOf(e.defs.script, pos, e.gameFolder);
    return p.file + ":" + std::to_string(p.line);
}

// Reads the stack from its top, so the innermost frame comes first. A gosub is one positive entry,
// its return position; a for loop is four: variable, end, step and the negated body position. From
// {120, 5, 10, 1, -300} come "for %5 to 10 step 1" with its body at 300, then a gosub returning to
// 120.
std::vector<std::string> CallStackLines(Engine& e) {
    std::vector<std::string> out;
    const CallStack& cs = e.play.callStack;
    for (int i = cs.count; i > 0;) {
        // The test on i keeps the reads of a four-entry frame inside the array.
        if (cs.entries[i - 1] <= 0 && i >= 4) {
            const int32_t n = cs.entries[i - 4], end = cs.entries[i - 3], step = cs.entries[i - 2];
            out.push_back("for %" + std::to_string(n) + " to " + std::to_string(end) + " step " +
                          std::to_string(step) + ", body at " + PlaceText(e, -cs.entries[i - 1]));
            i -= 4;
        } else {
            out.push_back("gosub, returns to " + PlaceText(e, cs.entries[i - 1]));
            --i;
        }
    }
    return out;
}

// A variable's number from its digits or its numeric alias; -1 when neither.
int VariableNumber(const Engine& e, std::string_view text) {
    if (text.empty()) return -1;
    if (IsDigit(static_cast<unsigned char>(text[0]))) {
        int n = 0;
        for (char c : text) {
            // Stopping once n has passed kCount keeps a long row of digits from overflowing the
            // int. The result can still be kCount or more, so a caller that indexes with it checks
            // the range.
            if (!IsDigit(static_cast<unsigned char>(c)) || n > VariableStore::kCount) return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    const auto it = e.vars.numAliasIndex.find(AsciiLower(text));
    return it == e.vars.numAliasIndex.end() ? -1 : e.vars.numAliases[it->second].second;
}

std::string Quoted(const std::string& sjis) {
    return "\"" + SjisToUtf8(sjis) + "\"";
}

// Takes the text after the '?', such as "3[1][2]". The array and each index may be digits or a
// numeric alias; a variable such as %5 as an index is refused.
std::string ArrayWatch(const Engine& e, std::string_view text) {
    const size_t bracket = text.find('[');
    const int n = VariableNumber(e, text.substr(0, bracket));
    // The cast is there because FindArray is not const; the array is only read.
    const ArrayVariable* array = n < 0 ? nullptr : const_cast<VariableStore&>(e.vars).FindArray(n);
    if (!array) return "(no such array)";
    std::vector<int32_t> indices;
    size_t at = bracket;
    while (at != std::string_view::npos && at < text.size()) {
        const size_t close = text.find(']', at);
        if (text[at] != '[' || close == std::string_view::npos) return "(not an element)";
        const int i = VariableNumber(e, text.substr(at + 1, close - at - 1));
        if (i < 0) return "(not an element)";
        indices.push_back(i);
        at = close + 1;
    }
    // A watch must give one index per dimension, so an array's bare number shows no value.
    if (indices.size() != array->maxIndex.size()) return "(not an element)";
    size_t offset = 0;
    for (size_t d = 0; d < indices.size(); ++d) {
        if (indices[d] > array->maxIndex[d]) return "(outside the array)";
        // maxIndex is inclusive, so a dimension holds maxIndex + 1 elements, and the last index
        // varies fastest. With maxIndex {4, 9}, [1][2] gives 1 and then 1 * 10 + 2 = 12.
        offset =
            offset * static_cast<size_t>(array->maxIndex[d] + 1) + static_cast<size_t>(indices[d]);
    }
    return std::to_string(array->elements[offset]);
}

// Each watch with its value now.
std::vector<std::pair<std::string, std::string>> WatchValues(const Engine& e) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& w : e.debug.watches)
        out.emplace_back(w, WatchValue(e, w));
    return out;
}

// Opens or closes the aids, the debugging menu's tick following.
void SetAidsOpen(Engine& e, bool open) {
    e.debug.open = open;
    // The menu is marked changed only when the tick really differs, so repeated calls cost no
    // rebuild.
    if (MenuItem* item = e.defs.menu.Find(kMenuDebugWindow); item && item->checked != open) {
        item->checked = open;
        e.defs.menu.Changed();
    }
}

}  // namespace

// Fills in one of two forms: a label index for "*name", or the byte range of a line for
// "file:line". On false, `why` holds the message to show.
bool ResolveBreakpoint(Engine& e, Breakpoint& b, std::string& why) {
    const std::string& g = b.given;
    if (!g.empty() && g[0] == '*') {
        b.label = e.defs.labels.Find(AsciiLower(Utf8ToSjis(g.substr(1))));
        if (b.label < 0) why = "--break " + g + ": the script has no label " + g;
        return b.label >= 0;
    }
    // The last colon divides the text, so a file name may hold colons itself.
    const size_t colon = g.rfind(':');
    int line = 0;
    // At most seven digits pass, which keeps the line number inside an int. Without a colon
    // `digits` is already false, so the loop and the substr below are not reached.
    bool digits = colon != std::string::npos && colon + 1 < g.size() && g.size() - colon < 9;
    for (size_t i = colon + 1; digits && i < g.size(); ++i) {
        digits = IsDigit(static_cast<unsigned char>(g[i]));
        line = line * 10 + (g[i] - '0');
    }
    if (!digits) {
        why = "--break " + g + ": give *LABEL or FILE:LINE";
        return false;
    }
    if (!e.debug.LineBytes(e.defs.script, g.substr(0, colon), line, e.gameFolder, b.begin, b.end)) {
        why = "--break " + g + ": the script has no line " + g;
        return false;
    }
    return true;
}

// Ends at the first breakpoint that fails; those before it stay resolved. An empty list succeeds.
bool ResolveBreakpoints(Engine& e, std::string& why) {
    for (Breakpoint& b : e.debug.breakpoints) {
        if (!ResolveBreakpoint(e, b, why)) return false;
    }
    return true;
}

// The first byte picks the kind: % a number variable, $ a string variable, ? an array element,
// anything else an alias by its bare name, with numeric aliases tried before string ones.
std::string WatchValue(const Engine& e, const std::string& watch) {
    const std::string sjis = Utf8ToSjis(watch);
    if (sjis.empty()) return "(empty)";
    const std::string_view rest = std::string_view(sjis).substr(1);
    switch (sjis[0]) {
        case '%': {
            const int n = VariableNumber(e, rest);
            if (n < 0 || n >= VariableStore::kCount) return "(no such variable)";
            return std::to_string(e.vars.num[static_cast<size_t>(n)]);
        }
        case '$': {
            int n = VariableNumber(e, rest);
            // A string alias can stand for the number through its text: one whose text is "7"
            // shows string variable 7.
            if (n < 0) {
                const auto it = e.vars.strAliasIndex.find(AsciiLower(rest));
                if (it != e.vars.strAliasIndex.end()) {
                    n = VariableNumber(e, e.vars.strAliases[it->second].second);
                }
            }
            if (n < 0 || n >= VariableStore::kCount) return "(no such variable)";
            return Quoted(e.vars.str[static_cast<size_t>(n)]);
        }
        case '?':
            return ArrayWatch(e, rest);
        default:
            break;
    }
    const std::string name = AsciiLower(sjis);
    if (auto it = e.vars.numAliasIndex.find(name); it != e.vars.numAliasIndex.end()) {
        return std::to_string(e.vars.numAliases[it->second].second);
    }
    if (auto it = e.vars.strAliasIndex.find(name); it != e.vars.strAliasIndex.end()) {
        return Quoted(e.vars.strAliases[it->second].second);
    }
    return "(no such alias)";
}

DebugStop DescribeStop(Engine& e, int32_t pos, const std::string& reason) {
    DebugStop stop;
    const ScriptPlace place = e.debug.PlaceOf(e.defs.script, pos, e.gameFolder);
    stop.place = place.file + ":" + std::to_string(place.line);
    stop.reason = reason;
    stop.callStack = CallStackLines(e);
    stop.watches = WatchValues(e);
    const Script& s = e.defs.script;
    for (int line = std::max(1, place.line - kSourceAround); line <= place.line + kSourceAround;
         ++line) {
        int32_t begin = 0, end = 0;
        if (!e.debug.LineBytes(s, place.file, line, e.gameFolder, begin, end)) break;
        if (line == place.line) stop.sourceCurrent = static_cast<int>(stop.source.size());
        std::string number = std::to_string(line);
        // Pads the number to five columns. The size test matters because 5 - size is unsigned and
        // would wrap for a number of six digits.
        number.insert(0, number.size() < 5 ? 5 - number.size() : 0, ' ');
        stop.source.push_back(number + "  " + SjisToUtf8(s.buffer.substr(begin, end - begin)));
    }
    return stop;
}

void StopInDebugger(Engine& e, int32_t pos, const std::string& reason) {
    DebugAids& d = e.debug;
    d.lastStop = DescribeStop(e, pos, reason);
    d.Add(Utf8ToSjis(d.lastStop->place + ": " + reason), e.defs.debugLog, e.writes);
    d.run = DebugRun::Free;
    // A choice left from an earlier stop would end this wait at once.
    d.resume.reset();
    d.stopped = true;
    SetAidsOpen(e, true);
    RefreshDebugger(e, true);
    // `stopped` must become false on every way out, exceptions included, because the window and
    // its buttons go by it.
    try {
        Wait wait(e, WaitAccepts::Player);
        while (!d.resume)
            wait.Turn(10);
    } catch (const RunEnd& end) {
        d.stopped = false;
        // A headless run with nothing more to do ends at the stop.
        if (end.kind == ExitKind::InputExhausted) throw RunEnd{ExitKind::Break};
        throw;
    } catch (...) {
        d.stopped = false;
        throw;
    }
    d.stopped = false;
    d.run = *d.resume;
    // The depth is read once the choice is made, with the script still at the stop, so a step over
    // starts from this statement's own level.
    d.stepDepth = e.play.callStack.ReturnFrames();
    RefreshDebugger(e, true);
}

// A button counts only during a stop; pressed while the script runs, it leaves no choice behind
// for later.
void RunDebuggerCommand(Engine& e, int id) {
    DebugAids& d = e.debug;
    switch (id) {
        case kDebuggerContinue:
            if (d.stopped) d.resume = DebugRun::Free;
            break;
        case kDebuggerStep:
            if (d.stopped) d.resume = DebugRun::Step;
            break;
        case kDebuggerStepOver:
            if (d.stopped) d.resume = DebugRun::StepOver;
            break;
        case kDebuggerClose:
            // Closing the window closes the aids; a stop goes on as by continue.
            SetAidsOpen(e, false);
            if (d.stopped) d.resume = DebugRun::Free;
            break;
        default:
            break;
    }
}

// What the author typed into the window: "break PLACE", "unbreak PLACE",
// "watch VARIABLE", "unwatch VARIABLE". A breakpoint that names nothing is
// a line of the window's log instead.
void ApplyDebuggerEdit(Engine& e, const std::string& edit) {
    DebugAids& d = e.debug;
    // Splits at the first space, so a place or file name may contain more of them. A verb with
    // nothing after it is ignored.
    const size_t space = edit.find(' ');
    const std::string verb = edit.substr(0, space);
    const std::string what = space == std::string::npos ? "" : edit.substr(space + 1);
    if (what.empty()) return;
    if (verb == "break") {
        Breakpoint b{what};
        std::string why;
        if (ResolveBreakpoint(e, b, why)) {
            d.breakpoints.push_back(b);
        } else {
            d.Add(Utf8ToSjis(why), e.defs.debugLog, e.writes);
        }
    } else if (verb == "unbreak") {
        // Matches the text exactly as it was given, letter case included, and removes every
        // duplicate.
        std::erase_if(d.breakpoints, [&](const Breakpoint& b) { return b.given == what; });
    } else if (verb == "watch") {
        d.watches.push_back(what);
    } else if (verb == "unwatch") {
        std::erase(d.watches, what);
    } else {
        return;
    }
    // A stop shows the watches as they now are.
    if (d.stopped && d.lastStop) d.lastStop->watches = WatchValues(e);
}

void RefreshDebugger(Engine& e, bool now) {
    DebugAids& d = e.debug;
    DebuggerPort& p = e.platform.debugger;
    if (!p.HasDebuggerWindow()) return;
    // Edits are taken before the test of `open`, so those typed just before the aids closed still
    // apply.
    const std::vector<std::string> edits = p.TakeDebuggerEdits();
    for (const std::string& edit : edits)
        ApplyDebuggerEdit(e, edit);
    if (!edits.empty()) now = true;
    if (!d.open) {
        if (d.windowShown) p.CloseDebugger();
        d.windowShown = false;
        return;
    }
    const uint32_t t = e.platform.host.Now();
    // Holds back a redraw that comes too soon: after one at 5000, a call at 5150 returns and one
    // at 5200 draws. An edit, `now` or a window not yet shown skips the delay.
    if (!now && d.windowShown && t - d.lastRefresh < kRefreshMs) return;
    d.lastRefresh = t;
    DebuggerView view;
    view.stopped = d.stopped;
    // During a stop the view is copied from the recorded stop, so redraws show the same place and
    // stack. While running there is only the current place, with watches read afresh below.
    if (d.stopped && d.lastStop) {
        const DebugStop& s = *d.lastStop;
        view.place = s.place;
        view.reason = s.reason;
        view.callStack = s.callStack;
        view.watches = s.watches;
        view.source = s.source;
        view.sourceCurrent = s.sourceCurrent;
    } else if (e.defs.script.Loaded()) {
        view.place = PlaceText(e, e.defs.script.pos);
    }
    constexpr size_t kShownLines = 200;
    const size_t n = d.lines.size();
    // Sends the last 200 lines: with 250 the loop starts at 50. Subtracting only when n is larger
    // avoids an unsigned wrap.
    for (size_t i = n > kShownLines ? n - kShownLines : 0; i < n; ++i)
        view.lines.push_back(SjisToUtf8(d.lines[i]));
    for (const Breakpoint& b : d.breakpoints)
        view.breakpoints.push_back(b.given);
    if (!d.stopped) view.watches = WatchValues(e);
    p.ShowDebugger(view);
    d.windowShown = true;
}

}  // namespace tolv
