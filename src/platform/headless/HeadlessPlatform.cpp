#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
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
            if (rest.empty()) return bad("hold and release need a key name");
            a.kind = verb == "hold" ? ScriptedAction::Kind::Hold : ScriptedAction::Kind::Release;
            a.answer = rest;
        } else if (verb == "menu") {
            a.input = Make(InputEvent::Kind::Command);
            if (!ParseInt(rest, a.input.value)) return bad("menu needs a command number");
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
    Checkpoint();
}

void HeadlessPlatform::SetWallLimit(uint32_t ms) {
    wallDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

void HeadlessPlatform::Checkpoint() {
    if (wallDeadline_ && std::chrono::steady_clock::now() > *wallDeadline_) {
        throw RunEnd{ExitKind::TimeLimit};
    }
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
        if (front.kind == ScriptedAction::Kind::Hold ||
            front.kind == ScriptedAction::Kind::Release) {
            std::erase(held_, front.answer);
            if (front.kind == ScriptedAction::Kind::Hold) held_.push_back(front.answer);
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

namespace tolv {

bool HeadlessPlatform::KeyHeld(std::string_view name) {
    return std::find(held_.begin(), held_.end(), name) != held_.end();
}

std::optional<std::string> HeadlessPlatform::TakeAnswer() {
    if (actions_.empty() || actions_.front().kind != ScriptedAction::Kind::Answer)
        return std::nullopt;
    std::string answer = actions_.front().answer;
    actions_.pop_front();
    return answer;
}

// "answer N" picks item N (from 0) or the item of that text; "answer cancel" cancels.
std::optional<int> HeadlessPlatform::ChooseFromList(std::string_view dialogTitle,
                                                    const std::vector<std::string>& items,
                                                    int selected) {
    dialogs.emplace_back(dialogTitle);
    auto answer = TakeAnswer();
    if (!answer) InputUsedUp();
    if (*answer == "cancel") return std::nullopt;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == *answer) return static_cast<int>(i);
    }
    int index = 0;
    return ParseInt(*answer, index) ? std::optional<int>(index) : std::optional<int>(selected);
}

// "answer V,S,B" moves the three bars; with no answer the dialog is closed as it is.
void HeadlessPlatform::VolumeDialog(std::array<int, 3> positions, bool musicBar,
                                    const std::function<void(const std::array<int, 3>&)>& apply) {
    dialogs.emplace_back(musicBar ? "ボリュームの設定" : "ボリュームの設定 (no music bar)");
    if (auto answer = TakeAnswer()) {
        std::istringstream in(*answer);
        std::string part;
        for (int i = 0; i < 3 && std::getline(in, part, ','); ++i) {
            int v = 0;
            if (ParseInt(part, v) && (i < 2 || musicBar)) positions[i] = v;
        }
        apply(positions);
    }
    apply(positions);
}

void HeadlessPlatform::SliderDialog(std::string_view dialogTitle, std::string_view label,
                                    int minimum, int maximum, int value,
                                    const std::function<void(int)>& apply) {
    dialogs.emplace_back(dialogTitle);
    if (auto answer = TakeAnswer()) {
        int v = 0;
        if (ParseInt(*answer, v)) value = std::clamp(v, minimum, maximum);
        apply(value);
    }
    apply(value);
}

}  // namespace tolv
