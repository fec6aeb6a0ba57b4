// The selection commands: select, selgosub and selnum in the text window,
// the custom selection of csel, and the selection's colours and voices.
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/script/Arguments.h"
#include "engine/script/StackChecks.h"
#include "engine/text/TextDrawing.h"
#include "engine/ui/Selection.h"

namespace tolv {
namespace {

// The options of a selection may go on over the following lines.
bool NextOption(Engine& e) {
    Script& s = e.defs.script;
    // Kept so that a failed look ahead can be undone. When no comma follows, the blanks and line
    // ends after the last option are still there for the script to read.
    const size_t at = s.pos;
    e.lexer.SkipBlanksAndLines();
    if (s.Cur() != ',') {
        s.pos = at;
        return false;
    }
    ++s.pos;
    // An option may also start on a line after its comma.
    e.lexer.SkipBlanksAndLines();
    return true;
}

// "text, label, text, label, ...", at most `limit` pairs.
std::vector<Choice> ReadChoices(Engine& e, size_t limit, const char* tooMany) {
    std::vector<Choice> out;
    // At least one pair is required, and a list that ends on a text without its label is a fault.
    do {
        Choice c;
        c.text = e.lexer.ReadStringExpr();
        if (!NextOption(e)) {
            ThrowScriptFault("構文エラー", "コンマが必要なところにコンマが有りません。");
        }
        c.label = e.lexer.ReadLabel();
        // Tested before adding, so exactly `limit` pairs pass and one more is a fault. Callers
        // store the list only after this returns, so a fault leaves the previous one in place.
        if (out.size() == limit) ThrowScriptFault("エラー", tooMany);
        out.push_back(std::move(c));
    } while (NextOption(e));
    return out;
}

const char* const kTooManyChoices = "選択肢は50個までです。";

// The shown choices (those with a text) and where each came from.
struct ShownChoices {
    std::vector<std::string> texts;
    // Runs parallel to texts: texts[k] came from choices[from[k]].
    std::vector<size_t> from;
};

ShownChoices Shown(const std::vector<Choice>& choices) {
    ShownChoices shown;
    for (size_t i = 0; i < choices.size(); ++i) {
        // A choice with an empty text is left out but keeps its number. Texts "A", "", "C" give
        // from = {0, 2}, so picking the second line shown yields 2.
        if (choices[i].text.empty()) continue;
        shown.texts.push_back(choices[i].text);
        shown.from.push_back(i);
    }
    return shown;
}

// ChoiceList at the text cursor, then the page done with. The index among
// all the choices, or -1 when the selection ended without one.
int Select(Engine& e) {
    // Reads the stored choices, so the calling command has to fill them first.
    const ShownChoices shown = Shown(e.play.selection.choices);
    const TextCursor at = e.play.textWindow.cursor;
    const int chosen = ChoiceList(e, shown.texts, at.column, at.line);
    // When the right-click action ended the selection, the page is neither cleared nor committed
    // to the backlog.
    if (chosen < 0) return -1;
    ClearTextPage(e);
    CommitBacklogPage(e);
    return static_cast<int>(shown.from[static_cast<size_t>(chosen)]);
}

void cmdSelect(Engine& e) {
    e.play.selection.choices = ReadChoices(e, SelectionState::kMaxChoices, kTooManyChoices);
    const int chosen = Select(e);
    // Without a choice nothing jumps here, and the script goes on from the position the
    // right-click action left.
    if (chosen >= 0) GotoLabel(e, e.play.selection.choices[static_cast<size_t>(chosen)].label);
}

void cmdSelgosub(Engine& e) {
    const char* overflow = "gosub文のせいでスタックが溢れました。";
    // Checked before the choices are shown, so a full stack is reported before the player is
    // asked.
    RequireStackRoom(e, 1, overflow);
    e.play.selection.choices = ReadChoices(e, SelectionState::kMaxChoices, kTooManyChoices);
    const int chosen = Select(e);
    if (chosen < 0) return;
    // The position is now past the whole option list, which is where the subroutine returns to.
    // Pushing only after a choice keeps an ended selection from leaving an entry behind.
    PushOrReport(e, static_cast<int32_t>(e.defs.script.pos), overflow);
    GotoLabel(e, e.play.selection.choices[static_cast<size_t>(chosen)].label);
}

void cmdSelnum(Engine& e) {
    const int v = ReadNumericDestination(e, "selnumの第一引数は数値変数です。");
    std::vector<Choice> choices;
    while (NextOption(e)) {
        if (choices.size() == SelectionState::kMaxChoices)
            ThrowScriptFault("エラー", kTooManyChoices);
        // Only texts are read and the label stays empty, because the result goes to a variable and
        // not to a jump.
        choices.push_back(Choice{e.lexer.ReadStringExpr(), {}});
    }
    e.play.selection.choices = std::move(choices);
    const int chosen = Select(e);
    // The stored number counts from 0 and includes choices hidden for their empty text. The
    // variable is untouched when nothing was chosen.
    if (chosen >= 0) e.vars.num[static_cast<size_t>(v)] = chosen;
}

void cmdSelectcolor(Engine& e) {
    const char* message = "selectcolorのパラメータが違います。";
    const int highlight = ReadColourArgument(e, message);
    e.lexer.ExpectComma();
    const int normal = ReadColourArgument(e, message);
    // Stored only after both colours were read, so a fault in the second leaves the old pair
    // whole.
    e.defs.selection.highlightColour = highlight;
    e.defs.selection.normalColour = normal;
}

void cmdSelectvoice(Engine& e) {
    SelectionLook& sel = e.defs.selection;
    sel.startVoice = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    sel.changeVoice = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    sel.decisionVoice = e.lexer.ReadStringExpr();
}

// csel: the list stored, the screen with the window shown, then the
// script's own selection screen at *customsel.
void cmdCsel(Engine& e) {
    e.play.selection.custom =
        ReadChoices(e, SelectionState::kMaxCustom, "cselの選択肢は20個までです。");
    e.play.savePoint.enabled = false;
    TextWindow& w = e.play.textWindow;
    // The window has to count as composed before composing, so that it is in the picture that
    // *customsel starts from.
    w.composed = true;
    ComposeScreen(e, nullptr);
    const Rect all{0, 0, e.screen.width - 1, e.screen.height - 1};
    RunEffect(e, 1, 0, "", &all);
    w.shown = true;
    GotoLabel(e, "customsel");
}

const Choice& CustomItem(Engine& e, int32_t n, const char* command) {
    const auto& items = e.play.selection.custom;
    // Valid numbers run from 0 to size - 1; with an empty list every number is a fault.
    if (n < 0 || n >= static_cast<int32_t>(items.size())) {
        ThrowScriptFault("エラー", Format("%sの番号%dに当たる選択肢がありません。", command, n));
    }
    return items[static_cast<size_t>(n)];
}

void cmdCselgoto(Engine& e) {
    const std::string label = CustomItem(e, e.lexer.ReadExpr(), "cselgoto").label;
    ClearTextPage(e);
    CommitBacklogPage(e);
    GotoLabel(e, label);
}

void cmdGetcselnum(Engine& e) {
    const int v = ReadNumericDestination(e, "getcselnumの第一引数は数字変数です。");
    // Counts every stored pair, including those with an empty text, so the count matches the
    // numbers cselgoto accepts.
    StoreNumeric(e, v, static_cast<int32_t>(e.play.selection.custom.size()));
}

void cmdGetcselstr(Engine& e) {
    const int v = ReadStringDestination(e, "getcselstrの第一引数は文字変数です。");
    e.lexer.ExpectComma();
    const int32_t n = e.lexer.ReadExpr();
    const auto& items = e.play.selection.custom;
    // Unlike cselgoto, a number outside the list is no fault here and gives an empty string.
    const bool known = n >= 0 && n < static_cast<int32_t>(items.size());
    StoreString(e, v, known ? items[static_cast<size_t>(n)].text : std::string());
}

}  // namespace

void RegisterSelectionCommands(CommandTable& t) {
    t.Add("select", cmdSelect);
    t.Add("selgosub", cmdSelgosub);
    t.Add("selnum", cmdSelnum);
    // These two commands write to e.defs and not to the state of one play, and are registered for
    // the define part only.
    t.Add("selectcolor", cmdSelectcolor, kDefineOnly);
    t.Add("selectvoice", cmdSelectvoice, kDefineOnly);
    t.Add("csel", cmdCsel);
    t.Add("cselgoto", cmdCselgoto);
    t.Add("getcselnum", cmdGetcselnum);
    t.Add("getcselstr", cmdGetcselstr);
}

}  // namespace tolv
