/*
 * Checks a typed text in the mode the settings choose and returns a default InputRefusal when it
 * passes, else a title and message for the first rule broken.
 */
#include "script/TextInput.h"

#include "core/ShiftJis.h"

namespace tolv {

bool AllTwoByte(std::string_view sjis) {
    // Second bytes are stepped over untested; with an odd length the last byte alone must be a
    // lead byte.
    for (size_t i = 0; i < sjis.size(); i += 2) {
        if (!IsLeadByte(static_cast<unsigned char>(sjis[i]))) return false;
    }
    return true;
}

InputRefusal CheckInputText(const InputDialogSettings& s, std::string_view text) {
    if (s.maximum == -1) {
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if ((c < '0' || c > '9') && !(c == '-' && i == 0))
                return {"数値入力", "数値を入力してください。"};
        }
        return {};
    }
    if (text.empty()) return {"文字列入力", "文字列を入力してください。"};
    // Unsigned, a maximum of -2 becomes 4294967294 and so hardly limits at all.
    if (text.size() > static_cast<unsigned>(s.maximum))
        return {"文字列入力", "文字列が長すぎます。"};
    if (s.twoByteOnly && !AllTwoByte(text))
        return {"文字列入力", "全て全角文字で入力してください。"};
    return {};
}

}  // namespace tolv
