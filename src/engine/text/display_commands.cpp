// The commands of display statements: puttext and br, clickstr and the
// page settings, kinsoku, ruby, indent, colours, the textgosub and
// pretextgosub routines, tags, the page text and text buttons.
#include <optional>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"
#include "engine/text/TextDrawing.h"
#include "engine/ui/Buttons.h"

namespace tolv {
namespace {

// Nothing more on the command's line.
bool AtLineEnd(Engine& e) {
    // Blanks are skipped for good, so the caller goes on reading at the first argument or at the
    // end of the statement. A colon or semicolon ends the arguments just as a line feed or the end
    // of the script does.
    e.lexer.SkipBlanks();
    const unsigned char c = e.defs.script.Cur();
    return c == '\n' || c == 0 || c == ':' || c == ';';
}

void cmdPuttext(Engine& e) {
    const std::string text = e.lexer.ReadStringExpr();
    Interpret(e, text);
    if (e.requests.title) RestartGame(e);
}

void cmdBr(Engine& e) {
    LineFeed(e);
}

void cmdClickstr(Engine& e) {
    e.defs.display.clickStr = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    e.defs.display.pageThreshold = e.lexer.ReadExpr();
}

void cmdClickskippage(Engine& e) {
    e.defs.display.clickSkipPage = true;
}

void cmdLinepage(Engine& e) {
    e.defs.display.linepage = true;
}

void cmdLinepage2(Engine& e) {
    e.defs.display.linepage2 = true;
    // This is the same field clickstr sets, so whichever of the two commands runs last decides the
    // threshold.
    e.defs.display.pageThreshold = e.lexer.ReadExpr();
}

void cmdKinsoku(Engine& e) {
    const std::string word = AsciiLower(e.lexer.ReadWord());
    // The word is already in lower case, so ON and on are alike. Any other word faults before the
    // setting is touched.
    if (word != "on" && word != "off") {
        ThrowScriptFault("エラー", "kinsoku命令にはonかoffを指定してください。");
    }
    e.defs.kinsoku.on = word == "on";
}

void cmdSetkinsoku(Engine& e) {
    e.defs.kinsoku.lineStart = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    e.defs.kinsoku.lineEnd = e.lexer.ReadStringExpr();
}

void cmdAddkinsoku(Engine& e) {
    // Both lists grow at their ends, where setkinsoku replaces them.
    e.defs.kinsoku.lineStart += e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    e.defs.kinsoku.lineEnd += e.lexer.ReadStringExpr();
}

void cmdZenkakko(Engine& e) {
    e.defs.display.zenkakko = true;
}

void cmdRubyon(Engine& e) {
    DisplayState& d = e.defs.display;
    d.rubyOn = true;
    // The ruby state is held twice, in the display settings and in the text window, and rubyon and
    // rubyoff must change both together.
    e.play.textWindow.ruby = true;
    // Size and face go back to "not given" on each rubyon, so a bare rubyon does not inherit the
    // values of an earlier one. The -1 must be set before the early return below.
    d.rubyWidth = d.rubyHeight = -1;
    d.rubyFace.clear();
    if (AtLineEnd(e)) return;
    d.rubyWidth = ReadNumberThenComma(e);
    d.rubyHeight = e.lexer.ReadExpr();
    if (e.lexer.NextListItem()) d.rubyFace = e.lexer.ReadStringExpr();
}

void cmdRubyoff(Engine& e) {
    e.defs.display.rubyOn = false;
    e.play.textWindow.ruby = false;
}

void cmdIndent(Engine& e) {
    e.defs.display.indent = e.lexer.ReadExpr();
}

void cmdSetcolor(Engine& e) {
    const int32_t n = ReadNumberThenComma(e);
    // The number becomes an index into the colour table, so it is checked before the colour is
    // read and stored.
    if (n < 0 || n > 255) ThrowScriptFault("エラー", "setcolorの番号は0-255です");
    e.defs.display.colourTable[static_cast<size_t>(n)] =
        ReadColourArgument(e, "setcolorの第二引数は#カラー指定です。");
}

void cmdLinkcolor(Engine& e) {
    const int link =
        ReadColourArgument(e, "linkcolor命令の第一引数はリンク部分の#カラー指定です。");
    e.lexer.ExpectComma();
    const int active =
        ReadColourArgument(e, "linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。");
    // Stored only once both arguments are read, so a fault in the second leaves the old pair in
    // place.
    e.defs.display.linkColour = link;
    e.defs.display.activeLinkColour = active;
}

void cmdTextgosub(Engine& e) {
    e.defs.display.textGosubLabel = e.lexer.ReadLabel();
    e.defs.display.textGosub = true;
}

void cmdPretextgosub(Engine& e) {
    e.defs.display.pretextLabel = e.lexer.ReadLabel();
}

// gettag $a, %b, ...: the fields of the tag of the statement the pretext
// routine was called for; the tag is then stepped over.
void cmdGettag(Engine& e) {
    Script& s = e.defs.script;
    std::vector<std::string> fields;
    int32_t after = -1;
    if (e.play.callStack.count > 0) {
        // The top of the call stack is the script position the routine will return to. When a tag
        // stands there, as in [a/b], the loop gathers the fields "a" and "b".
        int32_t p = e.play.callStack.Top();
        if (s.At(p) == '[') {
            ++p;
            std::string field;
            for (;;) {
                const unsigned char c = s.At(p);
                if (c == 0 || c == '\n' || c == ']') break;
                if (c == '/') {
                    fields.push_back(field);
                    field.clear();
                    ++p;
                    continue;
                }
                // The lead byte is stored here and the trail byte just below without being
                // compared. In Shift-JIS a trail byte can be 0x5D, the code of ']', and would
                // otherwise end the tag in the middle of a character.
                if (IsLeadByte(c) && s.At(p + 1) != 0 && s.At(p + 1) != '\n') {
                    field.push_back(static_cast<char>(c));
                    ++p;
                }
                field.push_back(static_cast<char>(s.At(p)));
                ++p;
            }
            // The last field has no slash after it, so it is added here. An empty tag [] thus
            // yields one empty field.
            fields.push_back(field);
            while (s.At(p) == ']')
                ++p;
            // The position after the closing brackets. If the tag broke off at a line feed or the
            // end of the script, it is that very spot.
            after = p;
        }
    }
    size_t next = 0;
    do {
        e.lexer.SkipBlanks();
        const unsigned char c = s.Cur();
        // Destinations beyond the last field receive an empty string, so no variable keeps a value
        // from an earlier tag. With [a/b] and three destinations, the third is emptied. Only
        // leading blanks and tabs are cut; trailing ones stay in the field.
        std::string field = next < fields.size() ? fields[next] : std::string();
        const size_t lead = field.find_first_not_of(" \t");
        field = lead == std::string::npos ? std::string() : field.substr(lead);
        ++next;
        if (c == '$') {
            const int n = ReadStringDestination(e, "gettag指定が間違っています。");
            e.vars.str[static_cast<size_t>(n)] = field;
        } else if (c == '%') {
            const int n = ReadNumericDestination(e, "gettag指定が間違っています。");
            e.vars.num[static_cast<size_t>(n)] = Atoi(field);
        } else {
            ThrowScriptFault("エラー", "gettag指定が間違っています。");
        }
    } while (e.lexer.NextListItem());
    // Moving the return position makes the routine come back behind the tag. It is done last,
    // since the fields come from the old position, and not at all when no tag was found, because
    // after is then still -1.
    if (after >= 0) e.play.callStack.TopRef() = after;
}

// The page text without line feeds (and "\").
std::string WithoutBreaks(const std::string& page, bool dropBackslash) {
    std::string out;
    for (size_t i = 0; i < page.size(); ++i) {
        const auto c = static_cast<unsigned char>(page[i]);
        // A two-byte character is copied whole: i++ steps over the lead byte and the loop over the
        // trail byte. Without this, a character such as 0x83 0x5C would lose its second byte,
        // which equals the backslash. A lead byte at the very end of the page is copied alone.
        if (IsLeadByte(c) && i + 1 < page.size()) {
            out += page.substr(i++, 2);
            continue;
        }
        if (c == '\n' || (dropBackslash && c == '\\')) continue;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

void cmdGettext(Engine& e) {
    const int n = ReadStringDestination(e, "gettextの引数は文字変数です。");
    e.vars.str[static_cast<size_t>(n)] = WithoutBreaks(*e.play.backlog.Page(0), true);
}

// getlog, getlogtext, gettaglog: $v, pages back.
void ReadLog(Engine& e, const char* message, int what) {
    // The value of what picks the reading: 0 gives the page as recorded, 1 the page without line
    // feeds, 2 the page's tag.
    const int n = ReadStringDestination(e, message);
    e.lexer.ExpectComma();
    const int32_t back = e.lexer.ReadExpr();
    // A negative count finds nothing and leaves the variable as it was.
    std::optional<std::string> text =
        what == 2 ? e.play.backlog.Tag(back) : e.play.backlog.Page(back);
    if (!text) return;
    // Backslashes stay in the text here, whereas gettext drops them.
    if (what == 1) *text = WithoutBreaks(*text, false);
    e.vars.str[static_cast<size_t>(n)] = std::move(*text);
}

void cmdGetlog(Engine& e) {
    ReadLog(e, "getlogの引数は文字変数です。", 0);
}
void cmdGetlogtext(Engine& e) {
    ReadLog(e, "getlogtextの引数は文字変数です。", 1);
}
void cmdGettaglog(Engine& e) {
    ReadLog(e, "gettaglogの引数は文字変数です。", 2);
}

void cmdTextbtnstart(Engine& e) {
    DisplayState& d = e.defs.display;
    DisplayProgress& progress = e.play.display;
    d.buttonBase = e.lexer.ReadExpr();
    // The numbering starts from the new base only while the page has no buttons. Once some exist,
    // the counter goes on from where it is, so a change of base in the middle of a page does not
    // renumber or repeat.
    if (progress.buttons.empty()) progress.nextButton = d.buttonBase;
}

void cmdTextbtnoff(Engine& e) {
    e.defs.display.buttonsOff = true;
}

void cmdGettextbtnstr(Engine& e) {
    const int n = ReadStringDestination(e, "gettextbtnstrの第１引数は文字変数です。");
    e.lexer.ExpectComma();
    const int32_t number = e.lexer.ReadExpr();
    std::string text;
    for (const TextButton& b : e.play.display.buttons) {
        // The first button with this number wins. If none has it, the variable becomes an empty
        // string.
        if (b.number == number) {
            text = b.text;
            break;
        }
    }
    e.vars.str[static_cast<size_t>(n)] = text;
}

void cmdTextexbtn(Engine& e) {
    const int32_t number = ReadNumberThenComma(e);
    const std::string extended = e.lexer.ReadStringExpr();
    for (TextButton& b : e.play.display.buttons)
        if (b.number == number) b.extended = extended;
}

// The highlighted text button back in the link colour.
void cmdErasetextbtn(Engine& e) {
    const int h = e.play.display.highlightedButton;
    // The field is cleared before drawing, so the button's number is kept in h for the call below.
    e.play.display.highlightedButton = -1;
    DrawTextButton(e, h, false);
}

void cmdIspage(Engine& e) {
    const int n = ReadNumericDestination(e, "ispageの引数は数字変数です。");
    e.vars.num[static_cast<size_t>(n)] = e.play.display.lastGosubPage ? 1 : 0;
    e.vars.ApplyIntLimits();
}

}  // namespace

void RegisterDisplayCommands(CommandTable& t) {
    // In this table the commands flagged kDefineOnly store their settings in e.defs. Those that
    // write to e.play, such as rubyon, gettag and erasetextbtn, carry no flag.
    t.Add("puttext", cmdPuttext);
    t.Add("br", cmdBr);
    t.Add("clickstr", cmdClickstr, kDefineOnly);
    t.Add("clickskippage", cmdClickskippage, kDefineOnly);
    t.Add("linepage", cmdLinepage, kDefineOnly);
    t.Add("linepage2", cmdLinepage2, kDefineOnly);
    t.Add("kinsoku", cmdKinsoku);
    t.Add("setkinsoku", cmdSetkinsoku, kDefineOnly);
    t.Add("addkinsoku", cmdAddkinsoku, kDefineOnly);
    t.Add("zenkakko", cmdZenkakko, kDefineOnly);
    t.Add("rubyon", cmdRubyon);
    t.Add("rubyoff", cmdRubyoff);
    t.Add("indent", cmdIndent);
    t.Add("setcolor", cmdSetcolor);
    t.Add("linkcolor", cmdLinkcolor);
    t.Add("textgosub", cmdTextgosub, kDefineOnly);
    t.Add("pretextgosub", cmdPretextgosub, kDefineOnly);
    t.Add("gettag", cmdGettag);
    t.Add("gettext", cmdGettext);
    t.Add("getlog", cmdGetlog);
    t.Add("getlogtext", cmdGetlogtext);
    t.Add("gettaglog", cmdGettaglog);
    t.Add("textbtnstart", cmdTextbtnstart);
    t.Add("textbtnoff", cmdTextbtnoff);
    t.Add("gettextbtnstr", cmdGettextbtnstr);
    t.Add("textexbtn", cmdTextexbtn);
    t.Add("erasetextbtn", cmdErasetextbtn);
    t.Add("ispage", cmdIspage);
}

}  // namespace tolv
