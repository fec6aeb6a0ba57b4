#include "platform/headless/HeadlessPlatform.h"

#include <sstream>

#include "platform/RunEnd.h"

namespace tolv {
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

std::optional<std::vector<ScriptedAction>> ParseEvents(const std::string& text,
                                                       std::string& error) {
    std::vector<ScriptedAction> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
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
        if (verb == "click" || verb == "rclick") {
            const bool left = verb == "click";
            a.input = Make(left ? InputEvent::Kind::LeftDown : InputEvent::Kind::RightDown);
            out.push_back(a);
            a.input = Make(left ? InputEvent::Kind::LeftUp : InputEvent::Kind::RightUp);
        } else if (verb == "key") {
            if (rest.empty()) return bad("key needs a name");
            a.input = Make(InputEvent::Kind::Key);
            a.input.key = rest;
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
        } else if (verb == "wheel") {
            a.input = Make(InputEvent::Kind::Wheel);
            if (!ParseInt(rest, a.input.value)) return bad("wheel needs a number");
        } else if (verb == "wait") {
            int ms = 0;
            if (!ParseInt(rest, ms) || ms < 0) return bad("wait needs milliseconds");
            a.kind = ScriptedAction::Kind::Wait;
            a.waitMs = static_cast<uint32_t>(ms);
        } else if (verb == "answer") {
            a.kind = ScriptedAction::Kind::Answer;
            a.answer = rest;
        } else {
            return bad("unknown action");
        }
        out.push_back(a);
    }
    return out;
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
    lastFrame = frame;
    ++framesPresented;
    if (onPresent) onPresent(frame);
}

void HeadlessPlatform::Sleep(uint32_t ms) {
    now_ += ms;
    if (timeLimit_ && now_ > *timeLimit_) throw RunEnd{ExitKind::TimeLimit};
}

void HeadlessPlatform::InputUsedUp() {
    throw RunEnd{ExitKind::InputExhausted};
}

std::optional<InputEvent> HeadlessPlatform::Pump(bool needsPlayer) {
    while (!actions_.empty()) {
        ScriptedAction& front = actions_.front();
        if (front.kind == ScriptedAction::Kind::Wait) {
            if (!waitUntil_) waitUntil_ = now_ + front.waitMs;
            if (now_ < *waitUntil_) return std::nullopt;  // the player does nothing yet
            waitUntil_.reset();
            actions_.pop_front();
            continue;
        }
        if (front.kind == ScriptedAction::Kind::Answer) {
            // An answer belongs to a box; a wait for the player cannot use it.
            if (needsPlayer) InputUsedUp();
            return std::nullopt;
        }
        InputEvent ev = front.input;
        actions_.pop_front();
        return ev;
    }
    if (needsPlayer) InputUsedUp();
    return std::nullopt;
}

BoxAnswer HeadlessPlatform::MessageBox(std::string_view boxTitle, std::string_view text,
                                       BoxButtons buttons, BoxIcon icon) {
    boxes.push_back(ShownBox{std::string(boxTitle), std::string(text)});
    const bool answered =
        !actions_.empty() && actions_.front().kind == ScriptedAction::Kind::Answer;
    if (buttons == BoxButtons::Ok) {
        if (answered) actions_.pop_front();
        return BoxAnswer::Ok;
    }
    if (!answered) InputUsedUp();
    const std::string answer = actions_.front().answer;
    actions_.pop_front();
    if (buttons == BoxButtons::YesNo && answer == "yes") return BoxAnswer::Yes;
    if (buttons == BoxButtons::YesNo && answer == "no") return BoxAnswer::No;
    if (buttons == BoxButtons::OkCancel && answer == "ok") return BoxAnswer::Ok;
    if (buttons == BoxButtons::OkCancel && answer == "cancel") return BoxAnswer::Cancel;
    InputUsedUp();  // an answer this box cannot take
}

}  // namespace tolv
