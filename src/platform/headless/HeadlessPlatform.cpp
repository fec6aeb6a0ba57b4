#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "core/ShiftJis.h"
#include "platform/GamePad.h"
#include "platform/KeyNames.h"
#include "platform/RunEnd.h"

namespace tolv {

const char* const kHeadlessFontFile = TOLVARINE_HEADLESS_FONT;

namespace {

bool ParseInt(const std::string& s, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// A number of milliseconds from 0 to 4294967295, digits only.
bool ParseMs(const std::string& s, uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Decodes the first UTF-8 character of a string.
int FirstCodePoint(const std::string& s) {
    const unsigned char c = static_cast<unsigned char>(s[0]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    int cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int i = 1; i < len && i < static_cast<int>(s.size()); ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    return cp;
}

InputEvent Make(InputEvent::Kind kind) {
    InputEvent ev;
    ev.kind = kind;
    return ev;
}

}  // namespace

uint32_t ScriptedActions::TextIndex(const std::string& text) {
    auto [it, added] = textIndex_.emplace(text, static_cast<uint32_t>(texts_.size()));
    if (added) texts_.push_back(text);
    return it->second;
}

namespace {

// What an action keeps of itself in its packed form: a number (a wait, a
// seed, a character, a wheel turn, a menu command), a text (a key's name,
// an answer) or a point of the window.
enum class Holds { Number, Text, Point };

Holds WhatItHolds(ScriptedAction::Kind kind, InputEvent::Kind input) {
    using K = ScriptedAction::Kind;
    using I = InputEvent::Kind;
    if (kind == K::Wait || kind == K::Seed) return Holds::Number;
    if (kind == K::Pad || kind == K::Stick) return Holds::Point;
    if (kind != K::Input || input == I::Key || input == I::KeyUp) return Holds::Text;
    if (input == I::Char || input == I::Wheel || input == I::Command) return Holds::Number;
    return Holds::Point;
}

}  // namespace

void ScriptedActions::push_back(const ScriptedAction& a) {
    const bool input = a.kind == ScriptedAction::Kind::Input;
    Packed p{static_cast<uint8_t>(a.kind),
             static_cast<uint8_t>(a.input.kind),
             static_cast<uint8_t>(a.at ? 1 : 0),
             0,
             static_cast<uint32_t>(a.line),
             0,
             0};
    switch (WhatItHolds(a.kind, a.input.kind)) {
        case Holds::Number:
            p.a = input ? a.input.value : static_cast<int32_t>(a.waitMs);
            break;
        case Holds::Text:
            p.a = static_cast<int32_t>(TextIndex(input ? a.input.key : a.answer));
            break;
        case Holds::Point:
            p.a = a.input.x;
            p.b = a.input.y;
            break;
    }
    if (a.at) pins_.emplace_back(packed_.size(), *a.at);
    packed_.push_back(p);
}

size_t ScriptedActions::MemoryBytes() const {
    size_t bytes = packed_.capacity() * sizeof(Packed) + pins_.capacity() * sizeof(pins_[0]);
    for (const std::string& t : texts_)
        bytes += 2 * (sizeof t + t.capacity());  // in the list and in its index
    return bytes;
}

ScriptedAction ScriptedActions::operator[](size_t i) const {
    const Packed& p = packed_[i];
    ScriptedAction a;
    a.kind = static_cast<ScriptedAction::Kind>(p.kind);
    a.line = static_cast<int>(p.line);
    a.input.kind = static_cast<InputEvent::Kind>(p.input);
    const bool input = a.kind == ScriptedAction::Kind::Input;
    switch (WhatItHolds(a.kind, a.input.kind)) {
        case Holds::Number:
            if (input) {
                a.input.value = p.a;
            } else {
                a.waitMs = static_cast<uint32_t>(p.a);
            }
            break;
        case Holds::Text:
            (input ? a.input.key : a.answer) = texts_[static_cast<size_t>(p.a)];
            break;
        case Holds::Point:
            a.input.x = p.a;
            a.input.y = p.b;
            break;
    }
    if (p.pinned) {
        const auto pin = std::lower_bound(
            pins_.begin(), pins_.end(), i,
            [](const std::pair<size_t, uint32_t>& entry, size_t at) { return entry.first < at; });
        a.at = pin->second;
    }
    return a;
}

// A time in the events that the virtual clock, counting 32-bit
// milliseconds, can never come to.
constexpr const char* kPastTheClock =
    "the virtual clock ends at 4294967295 ms and cannot reach this time";

std::optional<ScriptedActions> ParseEvents(const std::string& text, std::string& error) {
    ScriptedActions out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::optional<uint32_t> pin;     // from an `at` line, for the actions of the next one
    int pointerX = 0, pointerY = 0;  // clicks land where the last `move` left the pointer
    // The earliest the clock can stand at each line: waits add to it, pins
    // set it. A time past the clock's end (it counts 32-bit milliseconds)
    // could never come.
    uint64_t earliest = 0;
    for (;;) {
        if (!std::getline(lines, line)) {
            if (pin) {
                error = "line " + std::to_string(number) + ": at needs an action after it";
                return std::nullopt;
            }
            break;
        }
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        const size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        auto bad = [&](const char* why) {
            error = "line " + std::to_string(number) + ": " + why + ": " + line;
            return std::nullopt;
        };
        ScriptedAction a;
        a.line = number;
        a.at = pin;  // every action of the line after an `at`
        // One rule for every action: the fields it takes, and nothing more.
        const bool bare = verb == "click" || verb == "rclick" || verb == "close";
        if (bare && !rest.empty()) return bad("takes nothing after it");
        if (verb == "click" || verb == "rclick") {
            const bool left = verb == "click";
            a.input = Make(left ? InputEvent::Kind::LeftDown : InputEvent::Kind::RightDown);
            a.input.x = pointerX;
            a.input.y = pointerY;
            out.push_back(a);
            a.input.kind = left ? InputEvent::Kind::LeftUp : InputEvent::Kind::RightUp;
        } else if (verb == "key") {
            if (!IsKeyName(rest)) return bad("unknown key name");
            a.input = Make(InputEvent::Kind::Key);
            a.input.key = rest;
            out.push_back(a);
            // Keys that type a character send it between the press and the release.
            static const std::pair<const char*, int> typed[] = {{"Return", 13}, {"Enter", 13},
                                                                {"Space", 32},  {"Escape", 27},
                                                                {"Tab", 9},     {"Backspace", 8}};
            for (const auto& [name, code] : typed) {
                if (rest == name) {
                    a.input = Make(InputEvent::Kind::Char);
                    a.input.value = code;
                    out.push_back(a);
                }
            }
            a.input = Make(InputEvent::Kind::KeyUp);
            a.input.key = rest;
        } else if (verb == "hold" || verb == "release") {
            if (!IsKeyName(rest)) return bad("unknown key name");
            a.kind = verb == "hold" ? ScriptedAction::Kind::Hold : ScriptedAction::Kind::Release;
            a.answer = rest;
        } else if (verb == "menu") {
            a.input = Make(InputEvent::Kind::Command);
            if (!ParseInt(rest, a.input.value) || a.input.value < 0)
                return bad("menu needs a command number");
        } else if (verb == "close") {
            a.input = Make(InputEvent::Kind::Close);
        } else if (verb == "char") {
            if (rest.empty()) return bad("char needs a character");
            a.input = Make(InputEvent::Kind::Char);
            a.input.value = FirstCodePoint(rest);
        } else if (verb == "move") {
            std::istringstream xy(rest);
            std::string xs, ys, extra;
            xy >> xs >> ys >> extra;
            a.input = Make(InputEvent::Kind::Move);
            if (!ParseInt(xs, a.input.x) || !ParseInt(ys, a.input.y) || !extra.empty()) {
                return bad("move needs X Y");
            }
            pointerX = a.input.x;
            pointerY = a.input.y;
        } else if (verb == "pad") {
            std::istringstream words(rest);
            std::string name, second, third, extra;
            words >> name >> second >> third >> extra;
            if (name == "stick") {
                // The pointer moved by DX, DY from where it is when the wait takes it.
                a.kind = ScriptedAction::Kind::Stick;
                if (!ParseInt(second, a.input.x) || !ParseInt(third, a.input.y) || !extra.empty())
                    return bad("pad stick needs DX DY");
            } else {
                const std::optional<PadButton> button = PadButtonNamed(name);
                if (!button) return bad("unknown controller button");
                if (!third.empty() || (!second.empty() && second != "hold" && second != "release"))
                    return bad("pad needs a button, then nothing, hold or release");
                a.kind = ScriptedAction::Kind::Pad;
                a.input.x = static_cast<int>(*button);
                a.input.y = static_cast<int>(second == "hold"      ? PadPhase::Hold
                                             : second == "release" ? PadPhase::Release
                                                                   : PadPhase::Tap);
            }
        } else if (verb == "wheel") {
            a.input = Make(InputEvent::Kind::Wheel);
            if (!ParseInt(rest, a.input.value)) return bad("wheel needs a number");
        } else if (verb == "wait" || verb == "at") {
            uint32_t ms = 0;
            if (!ParseMs(rest, ms)) return bad("needs milliseconds (0 to 4294967295)");
            if (pin) return bad("at needs an action after it");
            earliest = verb == "at" ? std::max<uint64_t>(earliest, ms) : earliest + ms;
            if (earliest > UINT32_MAX) return bad(kPastTheClock);
            if (verb == "at") {
                pin = ms;
                continue;
            }
            a.kind = ScriptedAction::Kind::Wait;
            a.waitMs = ms;
        } else if (verb == "seed") {
            if (pin) return bad("a seed cannot be pinned with at");
            if (!ParseMs(rest, a.waitMs)) return bad("seed needs a number (0 to 4294967295)");
            a.kind = ScriptedAction::Kind::Seed;
        } else if (verb == "answer") {
            if (pin) return bad("an answer cannot be pinned with at");
            if (rest.find('\0') != std::string::npos) return bad("an answer holds a zero byte");
            a.kind = ScriptedAction::Kind::Answer;
            a.answer = rest;
        } else {
            return bad("unknown action");
        }
        out.push_back(a);
        pin.reset();
    }
    return out;
}

bool ParseDateTime(const std::string& text, std::tm& out) {
    std::tm t{};
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec, &tail) != 6) {
        return false;
    }
    if (t.tm_year < 1970 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 ||
        t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59) {
        return false;
    }
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    out = t;
    return true;
}

void HeadlessPlatform::CreateMainWindow(int width, int height) {
    clientWidth = width;
    clientHeight = height;
}

void HeadlessPlatform::ResizeMainWindow(int width, int height) {
    clientWidth = width;
    clientHeight = height;
}

void HeadlessPlatform::Present(const Surface& frame) {
    shown_ = &frame;
    ++framesPresented;
    if (onPresent) onPresent(frame);
}

// The engine presents the window's own picture, whole or a rectangle of it
// that has just changed: either way the window shows that picture.
void HeadlessPlatform::PresentRect(const Surface& frame, int, int, int, int) {
    Present(frame);
}

const Surface& HeadlessPlatform::LastFrame() const {
    static const Surface kNothing;
    return shown_ ? *shown_ : kNothing;
}

void HeadlessPlatform::Sleep(uint32_t ms) {
    clock_.Sleep(ms);
    if (timeLimit_ && clock_.Now() > *timeLimit_) throw RunEnd{ExitKind::TimeLimit};
    Checkpoint();
}

bool HeadlessPlatform::OpenAudio(AudioPull pull) {
    if (noAudioDevice_) return false;
    if (audioOutPath_ && !audioOut_) {
        audioOut_ = std::fopen(audioOutPath_->c_str(), "wb");
        if (audioOut_) {
            const std::string header(44, '\0');  // written at the end
            std::fwrite(header.data(), 1, header.size(), audioOut_);
        }
    }
    clock_.OpenAudio(std::move(pull), [this](const float* frames, int count) {
        if (!audioOut_) return;
        std::fwrite(frames, sizeof(float), static_cast<size_t>(count) * 2, audioOut_);
        audioOutFrames_ += static_cast<uint64_t>(count);
    });
    return true;
}

void HeadlessPlatform::CloseAudio() {
    clock_.CloseAudio();
    FinishAudioOut();
}

// The header of a 32-bit float stereo WAV file now that its length is known.
void HeadlessPlatform::FinishAudioOut() {
    if (!audioOut_) return;
    const auto bytes =
        static_cast<uint32_t>(std::min<uint64_t>(audioOutFrames_ * 8, UINT32_MAX - 36));
    std::string h = "RIFF";
    auto put = [&h](uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            h.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    put(36 + bytes, 4);
    h += "WAVEfmt ";
    put(16, 4);
    put(3, 2);  // IEEE float
    put(2, 2);
    put(44100, 4);
    put(44100 * 8, 4);
    put(8, 2);
    put(32, 2);
    h += "data";
    put(bytes, 4);
    std::fseek(audioOut_, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), audioOut_);
    std::fclose(audioOut_);
    audioOut_ = nullptr;
}

HeadlessPlatform::~HeadlessPlatform() {
    FinishAudioOut();
}

void HeadlessPlatform::SetWallLimit(uint32_t ms) {
    wallDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

void HeadlessPlatform::Checkpoint() {
    if (wallDeadline_ && std::chrono::steady_clock::now() > *wallDeadline_) {
        throw RunEnd{ExitKind::TimeLimit};
    }
}

void HeadlessPlatform::SetDate(const std::tm& local) {
    std::tm copy = local;
    date_ = std::mktime(&copy);
}

std::tm HeadlessPlatform::LocalTime() {
    const std::time_t t = date_ ? *date_ + clock_.Now() / 1000 : std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::vector<std::string> HeadlessPlatform::FontFaces() {
    return {"IPAGothic"};
}

std::string HeadlessPlatform::FontFile(std::string_view) {
    return kHeadlessFontFile;
}

void HeadlessPlatform::InputUsedUp() {
    if (shown_) shownWhenInputRanOut = *shown_;
    throw RunEnd{ExitKind::InputExhausted};
}

void HeadlessPlatform::BadAnswer(const ScriptedAction& answer, const char* box) {
    eventsError = "line " + std::to_string(answer.line) + ": answer " + answer.answer +
                  " does not fit " + box;
    throw RunEnd{ExitKind::BadEvents};
}

void HeadlessPlatform::Hold(const std::string& key, bool down) {
    const auto it = std::find(held_.begin(), held_.end(), key);
    if (it != held_.end()) held_.erase(it);
    if (down) held_.push_back(key);
}

void HeadlessPlatform::MovePointer(int x, int y) {
    pointerPlaced_ = true;
    pointerX_ = x;
    pointerY_ = y;
    PostPointerMove();
}

void HeadlessPlatform::PostPointerMove() {
    if (!pointerPlaced_) return;  // no move reaches a window the pointer is not over
    InputEvent move = Make(InputEvent::Kind::Move);
    move.x = pointerX_;
    move.y = pointerY_;
    // A move still queued is brought up to date rather than joined by
    // another, as the window system merges pointer moves.
    if (!posted_.empty() && posted_.back().kind == InputEvent::Kind::Move) {
        posted_.back() = move;
        return;
    }
    posted_.push_back(move);
}

std::optional<InputEvent> HeadlessPlatform::Pump(WaitAccepts accepts) {
    // What the engine posted comes before the player's next action.
    if (!posted_.empty()) {
        const InputEvent ev = posted_.front();
        posted_.pop_front();
        return ev;
    }
    // The rest of a controller's button goes to the next wait that takes input.
    if (accepts != WaitAccepts::Nothing) {
        if (std::optional<InputEvent> taken = TakePadEvent()) return taken;
    }
    while (ActionsLeft()) {
        const ScriptedAction front = actions_[next_];
        if (front.kind == ScriptedAction::Kind::Seed) {  // taken when the list was given
            ++next_;
            continue;
        }
        if (front.at) {
            // A pinned action waits for its moment, then reaches whatever pumps.
            if (clock_.Now() < *front.at) return std::nullopt;
        } else if (front.kind != ScriptedAction::Kind::Hold &&
                   front.kind != ScriptedAction::Kind::Release && accepts == WaitAccepts::Nothing) {
            return std::nullopt;  // kept for the next wait that takes input
        }
        switch (front.kind) {
            case ScriptedAction::Kind::Seed:  // passed over above
                continue;
            case ScriptedAction::Kind::Wait:
                if (!waitUntil_) {
                    // Past the clock's end the player never acts again.
                    if (uint64_t{clock_.Now()} + front.waitMs > UINT32_MAX) {
                        eventsError = "line " + std::to_string(front.line) + ": " + kPastTheClock;
                        throw RunEnd{ExitKind::BadEvents};
                    }
                    waitUntil_ = clock_.Now() + front.waitMs;
                }
                if (clock_.Now() < *waitUntil_) return std::nullopt;  // the player does nothing yet
                waitUntil_.reset();
                ++next_;
                continue;
            case ScriptedAction::Kind::Hold:
            case ScriptedAction::Kind::Release:
                Hold(front.answer, front.kind == ScriptedAction::Kind::Hold);
                ++next_;
                continue;
            case ScriptedAction::Kind::Answer: {
                // An answer belongs to a box, or to an open text field: its
                // text, then Return. A wait for the player cannot use it.
                if (!field_) {
                    if (accepts == WaitAccepts::Player) InputUsedUp();
                    return std::nullopt;
                }
                const ScriptedAction& answer = front;
                ++next_;
                std::string sjis = Utf8ToSjis(answer.answer);
                if (SjisToUtf8(sjis) != answer.answer)
                    BadAnswer(answer, "a text field (no Shift-JIS form)");
                *field_ = CutSjis(sjis, 255);
                InputEvent enter;
                enter.kind = InputEvent::Kind::Key;
                enter.key = "Return";
                return enter;
            }
            case ScriptedAction::Kind::Pad:
            case ScriptedAction::Kind::Stick:
                ++next_;
                Press(front);
                if (std::optional<InputEvent> taken = TakePadEvent()) return taken;
                continue;
            case ScriptedAction::Kind::Input: {
                ++next_;
                if (std::optional<InputEvent> taken = Deliver(front.input)) return taken;
                continue;
            }
        }
    }
    if (accepts == WaitAccepts::Player) InputUsedUp();
    return std::nullopt;
}

std::optional<InputEvent> HeadlessPlatform::Deliver(const InputEvent& ev) {
    // A `key` is held from its press to its release, the left button from a
    // click's press to its release.
    using K = InputEvent::Kind;
    if (ev.kind == K::Key || ev.kind == K::KeyUp) Hold(ev.key, ev.kind == K::Key);
    if (ev.kind == K::LeftDown || ev.kind == K::LeftUp) {
        Hold(std::string(kLeftButton), ev.kind == K::LeftDown);
    }
    if (ev.kind == K::Move || ev.kind == K::LeftDown || ev.kind == K::LeftUp ||
        ev.kind == K::RightDown || ev.kind == K::RightUp) {
        pointerPlaced_ = true;
        pointerX_ = ev.x;
        pointerY_ = ev.y;
    }
    if (field_ && FieldTakes(ev)) return std::nullopt;
    return ev;
}

std::optional<InputEvent> HeadlessPlatform::TakePadEvent() {
    while (!padEvents_.empty()) {
        const InputEvent ev = padEvents_.front();
        padEvents_.pop_front();
        if (std::optional<InputEvent> taken = Deliver(ev)) return taken;
    }
    return std::nullopt;
}

// A controller acts where the pointer is now, wherever the engine or the
// stick has put it.
void HeadlessPlatform::Press(const ScriptedAction& pad) {
    if (pad.kind == ScriptedAction::Kind::Stick) {
        InputEvent move = Make(InputEvent::Kind::Move);
        // The stick brings a pointer from outside the picture in at the nearest edge.
        move.x = static_cast<int>(
            std::clamp<int64_t>(int64_t{pointerX_} + pad.input.x, 0, std::max(0, clientWidth - 1)));
        move.y = static_cast<int>(std::clamp<int64_t>(int64_t{pointerY_} + pad.input.y, 0,
                                                      std::max(0, clientHeight - 1)));
        padEvents_.push_back(move);
        return;
    }
    const auto button = static_cast<PadButton>(pad.input.x);
    const auto phase = static_cast<PadPhase>(pad.input.y);
    // Clicks with no pointer placed yet land at the corner, as the list's own do.
    const int x = pointerPlaced_ ? pointerX_ : 0, y = pointerPlaced_ ? pointerY_ : 0;
    for (const bool down : {true, false}) {
        if ((down && phase == PadPhase::Release) || (!down && phase == PadPhase::Hold)) continue;
        for (const InputEvent& ev : PadButtonEvents(button, down, x, y))
            padEvents_.push_back(ev);
    }
}

BoxAnswer HeadlessPlatform::MessageBox(std::string_view boxTitle, std::string_view text,
                                       BoxButtons buttons, BoxIcon) {
    boxes.push_back(ShownBox{std::string(boxTitle), std::string(text)});
    RunModalTick();
    if (buttons == BoxButtons::Ok) {
        // An OK box needs no answer; it takes an "answer ok" that stands next.
        if (ActionsLeft()) {
            const ScriptedAction next = actions_[next_];
            if (next.kind == ScriptedAction::Kind::Answer && next.answer == "ok") ++next_;
        }
        return BoxAnswer::Ok;
    }
    std::optional<ScriptedAction> answered = TakeAnswer();
    if (!answered) InputUsedUp();
    const std::string& answer = answered->answer;
    if (buttons == BoxButtons::YesNo) {
        if (answer == "yes") return BoxAnswer::Yes;
        if (answer == "no") return BoxAnswer::No;
        BadAnswer(*answered, "a Yes/No box");
    }
    if (answer == "ok") return BoxAnswer::Ok;
    if (answer == "cancel") return BoxAnswer::Cancel;
    BadAnswer(*answered, "an OK/Cancel box");
}

bool HeadlessPlatform::KeyHeld(std::string_view name) {
    return std::find(held_.begin(), held_.end(), name) != held_.end();
}

std::optional<ScriptedAction> HeadlessPlatform::TakeAnswer() {
    if (!ActionsLeft()) return std::nullopt;
    ScriptedAction answer = actions_[next_];
    if (answer.kind != ScriptedAction::Kind::Answer) return std::nullopt;
    ++next_;
    return answer;
}

// "answer N" picks item N (from 0) or the item of that text; "answer cancel" cancels.
std::optional<int> HeadlessPlatform::ChooseFromList(std::string_view dialogTitle,
                                                    const std::vector<std::string>& items, int) {
    dialogs.emplace_back(dialogTitle);
    RunModalTick();
    auto answer = TakeAnswer();
    if (!answer) InputUsedUp();
    if (answer->answer == "cancel") return std::nullopt;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == answer->answer) return static_cast<int>(i);
    }
    int index = 0;
    if (!ParseInt(answer->answer, index) || index < 0 || index >= static_cast<int>(items.size())) {
        BadAnswer(*answer, "the list of this dialog");
    }
    return index;
}

// "answer TEXT" is one attempt (UTF-8, given in Shift-JIS; a text with no
// Shift-JIS form is a mistake in the events), "answer \"TEXT\"" the text as
// it stands (so "cancel" can be typed), "answer" alone an empty text and
// "answer cancel" Cancel, ignored without a default text. A refusal is
// recorded as a box and takes no answer of its own.
std::string HeadlessPlatform::InputDialog(const InputDialogRequest& request) {
    dialogs.emplace_back(request.caption);
    RunModalTick();
    for (;;) {
        auto answer = TakeAnswer();
        if (!answer) InputUsedUp();
        std::string text = answer->answer;
        if (text == "cancel") {
            if (!request.defaultText.empty()) return request.defaultText;
            continue;
        }
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        std::string sjis = Utf8ToSjis(text);
        if (SjisToUtf8(sjis) != text) BadAnswer(*answer, "an input dialog (no Shift-JIS form)");
        sjis = CutSjis(sjis, 255);  // the edit box holds 255 bytes at most
        const InputRefusal refusal = request.check ? request.check(sjis) : InputRefusal{};
        if (!refusal.Refused()) return sjis;
        boxes.push_back(ShownBox{refusal.caption, refusal.message});
    }
}

void HeadlessPlatform::OpenTextField(const TextFieldRequest& request) {
    field_ = CutSjis(request.text, 255);
    fieldRect_ = request;
}

bool HeadlessPlatform::FieldTakes(const InputEvent& ev) {
    using K = InputEvent::Kind;
    const bool passes =
        ev.key == "Tab" || ev.key == "Return" || ev.key == "Enter" || ev.key == "Escape";
    switch (ev.kind) {
        case K::Key:
            if (passes) return false;
            if (ev.key == "Backspace" && !field_->empty()) {
                // The last character, one or two bytes.
                size_t last = 0;
                for (size_t i = 0; i < field_->size();) {
                    last = i;
                    i += IsLeadByte(static_cast<unsigned char>((*field_)[i])) ? 2 : 1;
                }
                field_->resize(last);
            }
            return true;
        case K::KeyUp:
            return !passes;
        case K::Char: {
            if (ev.value < 32) return true;  // Return, Tab, Escape, Backspace: the keys did it
            char32_t c = static_cast<char32_t>(ev.value);
            std::string utf8;
            if (c < 0x80) {
                utf8 = std::string(1, static_cast<char>(c));
            } else if (c < 0x800) {
                utf8 = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            } else if (c < 0x10000) {
                utf8 = {static_cast<char>(0xE0 | c >> 12),
                        static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))};
            }
            const std::string sjis = Utf8ToSjis(utf8);
            // A character with no Shift-JIS form, or past 255 bytes, is refused.
            if (!utf8.empty() && SjisToUtf8(sjis) == utf8 && field_->size() + sjis.size() <= 255)
                *field_ += sjis;
            return true;
        }
        case K::LeftDown:
        case K::LeftUp:
            return ev.x >= fieldRect_.left && ev.x <= fieldRect_.right && ev.y >= fieldRect_.top &&
                   ev.y <= fieldRect_.bottom;
        default:
            return false;
    }
}

// "answer V,S,B" moves the three bars; with no answer the dialog is closed as it is.
void HeadlessPlatform::VolumeDialog(std::array<int, 3> positions, bool musicBar,
                                    const std::function<void(const std::array<int, 3>&)>& apply) {
    dialogs.emplace_back(musicBar ? "ボリュームの設定" : "ボリュームの設定 (no music bar)");
    RunModalTick();
    if (auto answer = TakeAnswer()) {
        std::istringstream in(answer->answer);
        std::string part;
        int parts = 0;
        for (int i = 0; i < 3 && std::getline(in, part, ','); ++i, ++parts) {
            int v = 0;
            if (!ParseInt(part, v)) BadAnswer(*answer, "the volume dialog (V,S,B)");
            if (i < 2 || musicBar) positions[i] = v;
        }
        if (parts != 3) BadAnswer(*answer, "the volume dialog (V,S,B)");
        apply(positions);
    }
    apply(positions);
}

void HeadlessPlatform::SliderDialog(std::string_view dialogTitle, std::string_view, int minimum,
                                    int maximum, int value, const std::function<void(int)>& apply) {
    dialogs.emplace_back(dialogTitle);
    RunModalTick();
    if (auto answer = TakeAnswer()) {
        int v = 0;
        if (!ParseInt(answer->answer, v)) BadAnswer(*answer, "a slider dialog");
        value = std::clamp(v, minimum, maximum);
        apply(value);
    }
    apply(value);
}

}  // namespace tolv
