/*
 * Supplies the small readers on which expression and label reading are built: blanks, commas,
 * words, label arguments and colours. Apart from ParseColour, which works on the text it is given,
 * they advance the script's shared position, so each starts where the last one stopped. ReadLabel
 * hands string arguments to ReadStringExpr, which can come back to it through a "[" term.
 */
#include "engine/script/Lexer.h"

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"

namespace tolv {
namespace {

constexpr size_t kMaxWord = 254;

// ASCII ranges only, so the lead byte of a Shift-JIS character ends a word.
inline bool IsWordStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
inline int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void Lexer::SkipBlanks() {
    Script& s = e_.defs.script;
    while (s.Cur() == ' ' || s.Cur() == '\t')
        ++s.pos;
}

void Lexer::SkipBlanksAndLines() {
    Script& s = e_.defs.script;
    while (s.Cur() == ' ' || s.Cur() == '\t' || s.Cur() == '\n')
        ++s.pos;
}

void Lexer::ExpectComma() {
    SkipBlanks();
    if (e_.defs.script.Cur() != ',') {
        ThrowScriptFault("構文エラー", "コンマが必要なところにコンマが有りません。");
    }
    ++e_.defs.script.pos;
    SkipBlanks();
}

bool Lexer::NextListItem() {
    SkipBlanks();
    // Without a comma the position stays on whatever follows the list.
    if (e_.defs.script.Cur() != ',') return false;
    ExpectComma();
    return true;
}

std::string Lexer::ReadWord() {
    SkipBlanks();
    Script& s = e_.defs.script;
    std::string word;
    if (IsWordStart(s.Cur())) {
        while (IsWordStart(s.Cur()) || IsDigit(s.Cur())) {
            // Byte 255 is added only for the message.
            if (word.size() == kMaxWord) {
                word.push_back(AsciiLower(static_cast<char>(s.Cur())));
                ThrowScriptFault("命令エラー", Format("長すぎるトークンです:%s", word.c_str()));
            }
            word.push_back(AsciiLower(static_cast<char>(s.Cur())));
            ++s.pos;
        }
    }
    SkipBlanks();
    return word;
}

std::string Lexer::ReadLabel() {
    SkipBlanks();
    Script& s = e_.defs.script;
    const unsigned char c = s.Cur();
    if (c == '*') {
        ++s.pos;
        return ReadWord();
    }
    if (c == '$' || c == '"') {
        std::string value = ReadStringExpr();
        if (value.empty() || value[0] != '*') {
            ThrowScriptFault("実行時エラー",
                             "ラベル名を指定すべきところで文字列が代わりに指定されましたが、"
                             "文字列の先頭が*ではありません。");
        }
        // Unlike a word, this keeps its case; GotoLabel lowers it.
        return value.substr(1);
    }
    ThrowScriptFault("構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
}

uint32_t Lexer::ParseColour(const char* text) {
    uint32_t value = 0;
    for (int i = 0; i < 6; ++i) {
        const int h = HexValue(static_cast<unsigned char>(text[i]));
        // A terminating zero is no hex digit, so text that is too short fails here before anything
        // beyond it is read.
        if (h < 0) {
            ThrowScriptFault("構文エラー",
                             "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で"
                             "指定してください。");
        }
        // Each digit shifts the earlier ones up by four bits: 7, then 0x75, and so on to 0x75fe1b.
        value = value * 16 + static_cast<uint32_t>(h);
    }
    return value;
}

}  // namespace tolv
