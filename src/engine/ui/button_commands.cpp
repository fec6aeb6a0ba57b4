// The button commands: the table (btndef, btn, spbtn, exbtn, cselbtn, ...),
// the settings of the button wait, the waits themselves, isdown and getret.
#include "engine/Engine.h"
#include "engine/graphics/ImageTag.h"
#include "engine/graphics/PictureCommandSteps.h"
#include "engine/script/Arguments.h"
#include "engine/ui/Buttons.h"
#include "platform/KeyNames.h"

namespace tolv {
namespace {

// The script's button commands read their arguments through the lexer and turn them into changes
// of the engine's button state. The defining commands build a ButtonSlot and append it through
// AddSlot, while the setting commands write to the one ButtonSettings that Settings returns. The
// wait commands pass control to ButtonWait and store the code it gives in a script variable.
// Arguments have to be read in the order the script writes them, since each read moves the script
// position on. RegisterButtonCommands ties the script words to the handlers, and some words share
// one.
ButtonSettings& Settings(Engine& e) {
    return e.defs.buttons.settings;
}

// A slot at the end of the table; the table must keep one slot free.
void AddSlot(Engine& e, ButtonSlot slot) {
    // Both edges are inclusive: left 10 with width 20 gives right 29. They are worked out here, so
    // callers fill in only left, top, width and height.
    slot.right = slot.left + slot.width - 1;
    slot.bottom = slot.top + slot.height - 1;
    std::vector<ButtonSlot>& table = e.defs.buttons.table;
    table.push_back(std::move(slot));
    // The test comes after the push, so the slot that brings the table up to kSlots raises the
    // fault, and at most kSlots - 1 go in without one.
    if (table.size() >= ButtonState::kSlots) {
        ThrowScriptFault(
            "エラー", "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？");
    }
}

void cmdBtndef(Engine& e) {
    Script& s = e.defs.script;
    const size_t at = s.pos;
    // With "clear" the loaded button picture is kept. Any other word is the start of a file name,
    // so the position goes back and the same text is read again as a string expression.
    const bool keep = e.lexer.ReadWord() == "clear";
    ButtonState& b = e.defs.buttons;
    if (!keep) {
        s.pos = at;
        const std::string name = e.lexer.ReadStringExpr();
        b.picture.Reset();
        // An empty name is allowed: the old picture is already dropped and none takes its place.
        if (!name.empty()) LoadPicture(e, name, b.picture);
    }
    // Both forms come through here, so "clear" differs from a plain definition only in what
    // happens to the picture.
    b.Define();
    e.defs.display.buttonsOff = false;
}

void cmdBtn(Engine& e) {
    ButtonSlot b;
    b.number = ReadNumberThenComma(e);
    b.left = ReadNumberThenComma(e);
    b.top = ReadNumberThenComma(e);
    b.width = ReadNumberThenComma(e);
    b.height = ReadNumberThenComma(e);
    b.sourceX = ReadNumberThenComma(e);
    // The last argument is read without a comma after it, unlike the six before it.
    b.sourceY = e.lexer.ReadExpr();
    AddSlot(e, std::move(b));
}

// A button over sprite n where it stands, as large as it is drawn.
ButtonSlot OverSprite(const SpriteSlot& s, ButtonKind kind, int sprite, int number) {
    ButtonSlot b;
    b.kind = kind;
    b.number = number;
    b.left = s.x;
    b.top = s.y;
    b.width = s.picture.VisibleWidth();
    b.height = s.picture.height;
    // The sprite is carried in sourceY as a negative number: sprite 5 becomes -6 for a plain
    // sprite button and -1005 for an extended one. The extra -1 keeps sprite 0 below zero in the
    // plain form.
    b.sourceY = kind == ButtonKind::Extended ? -1000 - sprite : -1 - sprite;
    return b;
}

// spbtn and its kin: "sprite, number"; nothing for a sprite not loaded or
// with fewer cells than `minimumCells`.
void SpriteButton(Engine& e, int minimumCells, bool replace) {
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const int32_t number = e.lexer.ReadExpr();
    const SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(n)];
    // Both arguments have been read by now, so leaving early still puts the script position after
    // the command. No fault is raised.
    if (s.name.empty() || s.picture.cellCount < minimumCells) return;
    ButtonSlot b = OverSprite(s, ButtonKind::Sprite, n, number);
    // The first slot with the same number is overwritten where it stands, so the table keeps its
    // size and order. With no such slot the button is appended as usual.
    if (replace) {
        for (ButtonSlot& slot : e.defs.buttons.table) {
            if (slot.number != number) continue;
            // This path does not go through AddSlot, so the inclusive edges must be filled in
            // here.
            b.right = b.left + b.width - 1;
            b.bottom = b.top + b.height - 1;
            slot = std::move(b);
            return;
        }
    }
    AddSlot(e, std::move(b));
}

void cmdSpbtn(Engine& e) {
    SpriteButton(e, 0, false);
}
void cmdSpbtn2(Engine& e) {
    SpriteButton(e, 0, true);
}
void cmdCellcheckspbtn(Engine& e) {
    // At least two cells are required, so a sprite with a single picture gets no button.
    SpriteButton(e, 2, false);
}

void ExtendedButton(Engine& e, int minimumCells) {
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const int32_t number = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    std::string extended = e.lexer.ReadStringExpr();
    const SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(n)];
    // The extended string is read before this test for the same reason as in SpriteButton: a
    // skipped button must still use up all its arguments.
    if (s.name.empty() || s.picture.cellCount < minimumCells) return;
    ButtonSlot b = OverSprite(s, ButtonKind::Extended, n, number);
    b.extended = std::move(extended);
    AddSlot(e, std::move(b));
}

void cmdExbtn(Engine& e) {
    ExtendedButton(e, 0);
}
void cmdCellcheckexbtn(Engine& e) {
    ExtendedButton(e, 2);
}

void cmdExbtnD(Engine& e) {
    Settings(e).defaultExtended = e.lexer.ReadStringExpr();
}

// cselbtn item, number, x, y: the item's text as a button.
void cmdCselbtn(Engine& e) {
    const int32_t item = ReadNumberThenComma(e);
    ButtonSlot b;
    b.kind = ButtonKind::Custom;
    b.number = ReadNumberThenComma(e);
    b.left = ReadNumberThenComma(e);
    b.top = e.lexer.ReadExpr();
    const auto& items = e.play.selection.custom;
    // An item number outside the csel list adds no button and raises no fault.
    if (item < 0 || item >= static_cast<int32_t>(items.size())) return;
    const int bytes = static_cast<int>(items[static_cast<size_t>(item)].text.size());
    const TextWindow& w = e.play.textWindow;
    // Each byte of the text counts as half a character cell along the writing direction. Ten bytes
    // at a pitch of 26 make 130 pixels. Multiplying before halving keeps the half cell of an odd
    // count: five bytes make 65, not 52.
    b.width = w.vertical ? w.pitchX : bytes * w.pitchX / 2;
    b.height = w.vertical ? bytes * w.pitchY / 2 : w.pitchY;
    // The item is carried as a negative number, so item 0 is -1 and item 3 is -4.
    b.sourceX = -1 - item;
    AddSlot(e, std::move(b));
}

void cmdDelbtn(Engine& e) {
    const int32_t number = e.lexer.ReadExpr();
    // Every slot with this number is moved, not just the first. The slots stay in the table, so
    // they still count towards its limit and for btncancel.
    for (ButtonSlot& b : e.defs.buttons.table)
        if (b.number == number) b.left = 999;
}

void cmdBtncancel(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    std::vector<ButtonSlot>& table = e.defs.buttons.table;
    if (n <= 0) return;
    // The newest n slots go: 5 slots and n = 2 leave 3. The size is compared first because the
    // unsigned subtraction would wrap when n is larger than the table.
    table.resize(static_cast<size_t>(n) >= table.size() ? 0
                                                        : table.size() - static_cast<size_t>(n));
}

void cmdMaskbtn(Engine& e) {
    Settings(e).mask = e.lexer.ReadExpr();
}

void cmdGetmouseover(Engine& e) {
    const int32_t low = ReadNumberThenComma(e);
    const int32_t high = e.lexer.ReadExpr();
    // The range is stored only once both ends have been read.
    Settings(e).overLow = low;
    Settings(e).overHigh = high;
}

void cmdBtndown(Engine& e) {
    Settings(e).reportOnPress = e.lexer.ReadExpr() != 0;
}

void Timeout(Engine& e, bool waitsForVoice) {
    Settings(e).timeout = e.lexer.ReadExpr();
    // The flag is written each time, so a later btntime also undoes the voice waiting that
    // btntime2 set.
    Settings(e).timeoutWaitsForVoice = waitsForVoice;
}
void cmdBtntime(Engine& e) {
    Timeout(e, false);
}
void cmdBtntime2(Engine& e) {
    Timeout(e, true);
}

void cmdGetbtntimer(Engine& e) {
    const int v = ReadNumericDestination(e, "getbtntimerの第一引数は数字変数です。");
    StoreNumeric(e, v, e.defs.buttons.lastWaitMs);
}

void cmdBtnarea(Engine& e) {
    Settings(e).area = e.lexer.ReadExpr();
}

void cmdEscoutcursor(Engine& e) {
    const int32_t x = ReadNumberThenComma(e);
    const int32_t y = e.lexer.ReadExpr();
    ButtonSettings& st = Settings(e);
    st.escapeMoves = true;
    st.escapeX = x;
    st.escapeY = y;
}

// The commands that only switch a setting on.
template <bool ButtonSettings::*Flag>
void SwitchOn(Engine& e) {
    // The setting is a template argument, so each use is an ordinary function that the command
    // table can hold. These commands read no arguments.
    Settings(e).*Flag = true;
}

void cmdBtnnowindowerase(Engine& e) {
    e.defs.buttons.noWindowErase = true;
}

// btnwait and its kin: the button wait, then %v := the code it gave.
// `releaseOnButton`: a button chosen empties the table and the button
// picture; `limits`: the store goes through the variables' limits.
void ButtonWaitInto(Engine& e, const char* message, bool textButtons, bool select,
                    bool releaseOnButton, bool limits) {
    // The destination is read before the wait, so a wrong argument is reported before the player
    // is asked for anything.
    const int v = ReadNumericDestination(e, message);
    const int code = ButtonWait(e, textButtons, select);
    // Only a positive code releases the buttons. After zero or a negative code the table and
    // picture stay for the next wait.
    if (releaseOnButton && code > 0) {
        e.defs.buttons.picture.Reset();
        e.defs.buttons.table.clear();
    }
    if (limits) {
        StoreNumeric(e, v, code);
    } else {
        // The code goes straight into the variable, past the handling in StoreNumeric.
        e.vars.num[static_cast<size_t>(v)] = code;
    }
}

void cmdBtnwait(Engine& e) {
    ButtonWaitInto(e, "btnwaitの第一引数は数字変数です。", false, false, true, true);
}
void cmdBtnwait2(Engine& e) {
    // The table and picture survive the choice, so a script can wait on the same buttons again
    // without defining them anew.
    ButtonWaitInto(e, "btnwaitの第一引数は数字変数です。", false, false, false, true);
}
void cmdTextbtnwait(Engine& e) {
    ButtonWaitInto(e, "textbtnwaitの第一引数は数字変数です。", true, false, false, false);
}
void cmdSelectbtnwait(Engine& e) {
    ButtonWaitInto(e, "textbtnwaitの第一引数は数字変数です。", true, true, false, false);
}

void cmdTbtnwait(Engine& e) {
    const int v = ReadNumericDestination(e, "tbtnwaitの第一引数は数字変数です。");
    // No wait takes place here: the variable gets 0 at once.
    StoreNumeric(e, v, 0);
    e.play.display.ForgetButtons(e.defs.display.buttonBase);
}

void cmdIsdown(Engine& e) {
    const int v = ReadNumericDestination(e, "isdownの引数は数字変数です。");
    // This is the state of the button at the moment of the call, 1 for held and 0 for not. It does
    // not wait for a press.
    e.vars.num[static_cast<size_t>(v)] = e.platform.input.KeyHeld(kLeftButton) ? 1 : 0;
}

// getret: the shared value into a number or an array element, or its text
// into a string variable.
void cmdGetret(Engine& e) {
    const Destination d = ReadDestination(e, kNumericVar | kStringVar | kArrayVar,
                                          "getretの第一引数は数字／文字変数／配列です。");
    // The shared return has a number and a text side by side, and the kind of destination decides
    // which one is taken.
    const SharedReturn& r = e.defs.sharedReturn;
    switch (d.kind) {
        case Destination::Kind::Numeric:
            StoreNumeric(e, d.number, r.value);
            break;
        case Destination::Kind::String:
            StoreString(e, d.number, r.text);
            break;
        case Destination::Kind::Array:
            e.lexer.SetArrayElement(d.array, r.value);
            break;
    }
}

}  // namespace

void RegisterButtonCommands(CommandTable& t) {
    t.Add("btndef", cmdBtndef);
    t.Add("btn", cmdBtn);
    t.Add("spbtn", cmdSpbtn);
    t.Add("spbtn2", cmdSpbtn2);
    t.Add("existspbtn", cmdSpbtn);
    t.Add("cellcheckspbtn", cmdCellcheckspbtn);
    t.Add("exbtn", cmdExbtn);
    t.Add("cellcheckexbtn", cmdCellcheckexbtn);
    t.Add("exbtn_d", cmdExbtnD);
    t.Add("cselbtn", cmdCselbtn);
    t.Add("delbtn", cmdDelbtn);
    t.Add("btncancel", cmdBtncancel);
    t.Add("maskbtn", cmdMaskbtn);
    t.Add("getmouseover", cmdGetmouseover);
    t.Add("btndown", cmdBtndown);
    t.Add("btntime", cmdBtntime);
    t.Add("btntimer", cmdBtntime);
    t.Add("btntime2", cmdBtntime2);
    t.Add("getbtntimer", cmdGetbtntimer);
    t.Add("btnarea", cmdBtnarea);
    t.Add("transbtn", SwitchOn<&ButtonSettings::pixelExact>);
    t.Add("spclclk", SwitchOn<&ButtonSettings::spaceNotReported>);
    t.Add("escoutcursor", cmdEscoutcursor);
    t.Add("getpageup", SwitchOn<&ButtonSettings::pageUp>);
    t.Add("getpage", SwitchOn<&ButtonSettings::page>);
    t.Add("getinsert", SwitchOn<&ButtonSettings::insert>);
    t.Add("getzxc", SwitchOn<&ButtonSettings::zxc>);
    t.Add("getfunction", SwitchOn<&ButtonSettings::function>);
    t.Add("gettab", SwitchOn<&ButtonSettings::tab>);
    t.Add("getenter", SwitchOn<&ButtonSettings::enter>);
    t.Add("getcursor", SwitchOn<&ButtonSettings::cursor>);
    t.Add("getskipoff", SwitchOn<&ButtonSettings::reportModes>);
    t.Add("btnwait", cmdBtnwait);
    t.Add("btnwait2", cmdBtnwait2);
    t.Add("textbtnwait", cmdTextbtnwait);
    t.Add("selectbtnwait", cmdSelectbtnwait);
    t.Add("tbtnwait", cmdTbtnwait);
    t.Add("isdown", cmdIsdown);
    t.Add("getret", cmdGetret);
    t.Add("btnnowindowerase", cmdBtnnowindowerase, kDefineOnly);
}

}  // namespace tolv
