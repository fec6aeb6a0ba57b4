/*
 * Passes the player's input and dialogs through from the wrapped backend and writes each as text
 * once the backend has returned it. Pump and TakeQueuedLeftRelease supply the input, the dialog
 * methods the answers, and all of it reaches the file through Write. Record keeps the last pointer
 * position, press and typed character between events, so that several events can shrink to one
 * action. Open must succeed before any of this, since a line without an open file ends the run.
 */
#include "platform/Recorder.h"

#include <cerrno>
#include <cstring>

#include "core/ShiftJis.h"
#include "platform/RunEnd.h"

namespace tolv {
namespace {

// The character a key of the events file types by itself (see `key`).
int TypedBy(const std::string& key) {
    if (key == "Return" || key == "Enter") return 13;
    if (key == "Space") return 32;
    if (key == "Escape") return 27;
    if (key == "Tab") return 9;
    if (key == "Backspace") return 8;
    // No character of its own: a Char event that follows such a key is written as well.
    return -1;
}

bool IsModifier(const std::string& key) {
    return key == "Ctrl" || key == "Shift" || key == "Alt";
}

// Encodes one code point in one to four bytes. U+3042 takes the three-byte branch and gives E3 81
// 82: the top 4 bits, then two groups of 6.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

}  // namespace

Recorder::~Recorder() {
    if (out_) std::fclose(out_);
}

// Uses Write rather than Line, so a failure here comes back as false instead of ending the run.
bool Recorder::Open(const std::filesystem::path& file, std::string_view game) {
    out_ = std::fopen(file.c_str(), "wb");
    if (!out_) return false;
    file_ = file;
    return Write("# A play of " + std::string(game) + " recorded by tolvarine --record;") &&
           Write("# replay it with tolvarine --headless GAME --events THIS_FILE") &&
           Write("seed " + std::to_string(seed_));
}

bool Recorder::Write(const std::string& line) {
    if (!out_) return false;
    // Flushed line by line, so that what is written survives a run that breaks off, and a full
    // disk shows at the line it hits.
    const bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size() &&
                         std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
    if (!written) {
        std::fprintf(stderr, "tolvarine: the recording %s cannot be written: %s\n", file_.c_str(),
                     std::strerror(errno));
    }
    return written;
}

// A line the play cannot go on without: a recording that has lost a line
// would not replay, so the run ends at once.
void Recorder::Line(const std::string& line) {
    if (!Write(line)) throw RunEnd{ExitKind::RecordLost};
}

// Writes two lines, the clock's time now and then the action that belongs to it.
void Recorder::At(const std::string& action) {
    Line("at " + std::to_string(inner_.Now()));
    Line(action);
}

// An input the engine took, as the events file says it: a press and its
// release become one `click`, a key one `key` (Ctrl, Shift and Alt are held
// and released), a typed character that its key types by itself is left out.
void Recorder::Record(const InputEvent& ev) {
    using K = InputEvent::Kind;
    // Presses and releases carry a position too, so each goes through here first and a click lands
    // where the pointer was. An unchanged position writes nothing; the start at -1, -1 lets a
    // first move to 0, 0 through.
    const auto moveTo = [this](int x, int y) {
        if (x == pointerX_ && y == pointerY_) return;
        pointerX_ = x;
        pointerY_ = y;
        At("move " + std::to_string(x) + " " + std::to_string(y));
    };
    switch (ev.kind) {
        case K::Move:
            moveTo(ev.x, ev.y);
            break;
        case K::LeftDown:
        case K::RightDown:
            // No action is written for the press itself; its time and pump number wait here for
            // the release. Pressed at pump 7 and released at pump 8, the click gets the press's
            // time; released at pump 9, it gets the release's time, even if pump 8 brought
            // nothing.
            moveTo(ev.x, ev.y);
            pressAt_ = inner_.Now();
            pressPump_ = pumps_;
            break;
        case K::LeftUp:
        case K::RightUp:
            moveTo(ev.x, ev.y);
            // A release at the pump right after its press: a replay's click
            // does just that from the press, so it is pinned there.
            if (pumps_ == pressPump_ + 1) {
                Line("at " + std::to_string(pressAt_));
                Line(ev.kind == K::LeftUp ? "click" : "rclick");
            } else {
                At(ev.kind == K::LeftUp ? "click" : "rclick");
            }
            break;
        case K::Key:
            // Set anew by every key, so a key that types nothing listed clears what the one before
            // it left.
            typed_ = TypedBy(ev.key);
            At((IsModifier(ev.key) ? "hold " : "key ") + ev.key);
            break;
        case K::KeyUp:
            // Other keys need no release line, as their `key` line stands for the whole stroke.
            if (IsModifier(ev.key)) At("release " + ev.key);
            break;
        case K::Char:
            // After the key "Space" a character 32 is dropped once; a second 32 with no key before
            // it is written. Control characters below 32 are never written.
            if (ev.value == typed_ || ev.value < 32) {
                typed_ = -1;
                break;
            }
            At("char " + Utf8Of(static_cast<char32_t>(ev.value)));
            break;
        case K::Wheel:
            At("wheel " + std::to_string(ev.value));
            break;
        case K::Command:
            At("menu " + std::to_string(ev.value));
            break;
        case K::Close:
            At("close");
            break;
    }
}

std::optional<InputEvent> Recorder::Pump(WaitAccepts accepts) {
    std::optional<InputEvent> ev = inner_.Pump(accepts);
    // Counted before Record runs and also when no event came, because Record compares these
    // numbers to tell whether a release directly followed its press.
    ++pumps_;
    if (ev) Record(*ev);
    return ev;
}

// This release bypasses Pump and brings no position, so the click is written at the present time
// without a move.
bool Recorder::TakeQueuedLeftRelease() {
    if (!inner_.TakeQueuedLeftRelease()) return false;
    At("click");
    return true;
}

BoxAnswer Recorder::MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                               BoxIcon icon) {
    const BoxAnswer answer = inner_.MessageBox(title, text, buttons, icon);
    // Indexed by the value of BoxAnswer, so the order must match that enum.
    static constexpr const char* kNames[] = {"ok", "cancel", "yes", "no"};
    Line(std::string("answer ") + kNames[static_cast<int>(answer)]);
    return answer;
}

std::optional<int> Recorder::ChooseFromList(std::string_view title,
                                            const std::vector<std::string>& items, int selected) {
    const std::optional<int> chosen = inner_.ChooseFromList(title, items, selected);
    // The index counts from 0; no `at` line goes before an answer. If the backend throws to end
    // the run, none is written.
    Line(chosen ? "answer " + std::to_string(*chosen) : std::string("answer cancel"));
    return chosen;
}

void Recorder::VolumeDialog(std::array<int, 3> positions, bool musicBar,
                            const std::function<void(const std::array<int, 3>&)>& apply) {
    // Starts from the given positions, so the answer is complete even if the backend never calls
    // back. Each call overwrites it, and only the last state is recorded.
    std::array<int, 3> last = positions;
    inner_.VolumeDialog(positions, musicBar, [&](const std::array<int, 3>& p) {
        last = p;
        apply(p);
    });
    Line("answer " + std::to_string(last[0]) + "," + std::to_string(last[1]) + "," +
         std::to_string(last[2]));
}

void Recorder::SliderDialog(std::string_view title, std::string_view label, int minimum,
                            int maximum, int value, const std::function<void(int)>& apply) {
    int last = value;
    // The callback holds references to this call's locals, so it is valid only while the dialog is
    // open.
    inner_.SliderDialog(title, label, minimum, maximum, value, [&](int v) {
        last = v;
        apply(v);
    });
    Line("answer " + std::to_string(last));
}

std::string Recorder::InputDialog(const InputDialogRequest& request) {
    std::string sjis = inner_.InputDialog(request);
    // Quoted, so that a text such as "cancel" stands as typed.
    Line("answer \"" + SjisToUtf8(sjis) + "\"");
    return sjis;
}

}  // namespace tolv
