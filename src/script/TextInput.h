#pragma once
// What the input dialogs of inputstr, input and inputnum accept: the one
// check both backends run on a typed text.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace tolv {

// The input-dialog settings, kept between commands; each command sets every
// field it uses.
struct InputDialogSettings {
    std::string prompt;       // Shift-JIS
    std::string defaultText;  // empty for inputstr and inputnum
    int maximum = 0;          // the most bytes; -1: number mode
    bool twoByteOnly = false;
    std::optional<std::array<int, 4>> layout;  // dialog w, h, edit w, h (points)
};

// The most bytes a dialog or a field gives back.
constexpr size_t kMaxInputBytes = 255;

// Accepted, or the Part's refusal: text mode refuses an empty text, one
// longer than the maximum (compared unsigned) and, two-byte only, one whose
// bytes at even offsets are not all lead bytes; number mode refuses a text
// with anything but digits and a leading "-" (an empty one is accepted).
InputRefusal CheckInputText(const InputDialogSettings& settings, std::string_view sjis);

// Whether every character of a text is a two-byte one, stepping two bytes.
bool AllTwoByte(std::string_view sjis);

}  // namespace tolv
