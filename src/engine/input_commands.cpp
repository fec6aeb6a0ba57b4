// Text input: inputstr, input and inputnum ask for a text in a dialog that
// checks it before it closes.
#include <string>

#include <algorithm>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/Animation.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"
#include "engine/text/Waits.h"
#include "script/TextInput.h"

namespace tolv {
namespace {

// The four layout values, present when a comma follows the last required
// argument: dialog width, dialog height, edit width, edit height (points).
std::optional<std::array<int, 4>> ReadLayout(Engine& e) {
    if (!e.lexer.NextListItem()) return std::nullopt;
    std::array<int, 4> layout{};
    layout[0] = e.lexer.ReadExpr();
    for (int i = 1; i < 4; ++i) {
        e.lexer.ExpectComma();
        layout[static_cast<size_t>(i)] = e.lexer.ReadExpr();
    }
    return layout;
}

// Opens the dialog with the settings as they stand; the accepted text.
std::string AskForText(Engine& e) {
    const InputDialogSettings& s = e.inputDialog;
    InputDialogRequest request;
    request.caption = s.maximum == -1 ? "数値入力" : "文字列入力";
    request.prompt = s.prompt;
    request.defaultText = s.defaultText;
    request.layout = s.layout;
    request.check = [&s](std::string_view text) { return CheckInputText(s, text); };
    return CutSjis(e.platform.dialogs.InputDialog(request), kMaxInputBytes);
}

// inputstr $n, prompt, maximum, two-byte only [, layout]
// input $n, prompt, default, maximum, two-byte only [, layout]
void AskForString(Engine& e, bool withDefault, const char* message) {
    const int n = ReadStringDestination(e, message);
    InputDialogSettings& s = e.inputDialog;
    e.lexer.ExpectComma();
    s.prompt = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    s.defaultText.clear();
    if (withDefault) {
        s.defaultText = CutSjis(e.lexer.ReadStringExpr(), kMaxInputBytes);
        e.lexer.ExpectComma();
    }
    // A maximum of -1 is number mode, as the settings define it.
    s.maximum = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    s.twoByteOnly = e.lexer.ReadExpr() != 0;
    s.layout = ReadLayout(e);
    StoreString(e, n, AskForText(e));
}

void cmdInputstr(Engine& e) {
    AskForString(e, false, "inputstrの第一引数は文字変数です。");
}

void cmdInput(Engine& e) {
    AskForString(e, true, "inputの第一引数は文字変数です。");
}

// inputnum %n, prompt [, layout]: the text read as a decimal number, held
// to 32 bits; the intlimit bounds are not applied.
void cmdInputnum(Engine& e) {
    const int n = ReadNumericDestination(e, "inputnumの第一引数は数字変数です。");
    InputDialogSettings& s = e.inputDialog;
    e.lexer.ExpectComma();
    s.prompt = e.lexer.ReadStringExpr();
    s.defaultText.clear();
    s.maximum = -1;
    s.twoByteOnly = false;
    s.layout = ReadLayout(e);
    e.vars.num[n] = Atoi(AskForText(e));
}

// textfield $n, left, top, right, bottom, font width, font height, two-byte
// only: an edit box on the game picture holding $n, until the player
// confirms it: Tab (getret 1), Return, Escape on an empty box or a click on
// the game outside it. A confirmed close ends the run with $n as it was.
void cmdTextfield(Engine& e) {
    const int n =
        ReadDestination(e, kStringVar, "textfield命令の第一引数は文字列変数です", "エラー").number;
    int32_t v[7];
    for (int32_t& value : v) {
        e.lexer.ExpectComma();
        value = e.lexer.ReadExpr();
    }
    const bool twoByteOnly = v[6] != 0;
    e.defs.sharedReturn.value = 0;
    // Inverted, empty or off-screen rectangles are held to at least one
    // pixel of the screen.
    const int W = e.screen.width, H = e.screen.height;
    TextFieldRequest field;
    field.left = std::clamp(std::min(v[0], v[2]), 0, W - 1);
    field.top = std::clamp(std::min(v[1], v[3]), 0, H - 1);
    field.right = std::clamp(std::max(v[0], v[2]), field.left, W - 1);
    field.bottom = std::clamp(std::max(v[1], v[3]), field.top, H - 1);
    field.fontWidth = std::clamp(v[4], 0, H);
    field.fontHeight = std::clamp(v[5], 1, H);
    field.text = CutSjis(e.vars.str[n], kMaxInputBytes);
    e.platform.window.OpenTextField(field);
    struct Closer {
        WindowPort& window;
        ~Closer() { window.CloseTextField(); }
    } closer{e.platform.window};
    InputState& in = e.input;
    in.leftClicked = false;
    Wait wait(e, WaitAccepts::Player);
    for (;;) {
        const bool handled = wait.Turn(2);
        if (handled && in.lastMessage == kMsgKeyDown) {
            if (in.lastKey == "Tab") {
                e.defs.sharedReturn.value = 1;
                in.leftClicked = true;
            } else if (in.lastKey == "Return" || in.lastKey == "Enter") {
                in.leftClicked = true;
            } else if (in.lastKey == "Escape") {
                if (e.platform.window.TextFieldText().empty()) {
                    in.leftClicked = true;
                } else {
                    e.platform.window.SetTextFieldText("");
                }
            }
        }
        if (handled && in.leftClicked) {
            in.leftClicked = false;
            const std::string text = CutSjis(e.platform.window.TextFieldText(), kMaxInputBytes);
            if (twoByteOnly && !text.empty() && !AllTwoByte(text)) {
                e.platform.dialogs.MessageBox("文字列入力", "全て全角文字で入力してください。",
                                              BoxButtons::Ok, BoxIcon::None);
                e.platform.window.FocusTextField();
                continue;
            }
            StoreString(e, n, text);
            return;
        }
        AnimationStep(e);
        Pause(e, 1);
    }
}

}  // namespace

void RegisterInputCommands(CommandTable& t) {
    t.Add("inputstr", cmdInputstr);
    t.Add("input", cmdInput);
    t.Add("inputnum", cmdInputnum);
    t.Add("textfield", cmdTextfield);
}

}  // namespace tolv
