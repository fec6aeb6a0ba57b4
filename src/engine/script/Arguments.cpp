/*
 * Reads command arguments at the script's current position and stores values into variables. The
 * lexer and the direct changes to `s.pos` move the same cursor, so arguments must be read in the
 * order they are written. ReadDestination tells the kinds apart by their sign; the numeric and
 * string readers allow one kind each and keep only the number. Bad input leaves through
 * ThrowScriptFault.
 */
#include "engine/script/Arguments.h"

#include <algorithm>
#include <cstdlib>

#include "core/ShiftJis.h"
#include "engine/Engine.h"

namespace tolv {

Destination ReadDestination(Engine& e, int allowed, const std::string& message, const char* title,
                            bool numberIsExpression) {
    e.lexer.SkipBlanks();
    Script& s = e.defs.script;
    const unsigned char c = s.Cur();
    Destination d;
    if (c == '%' && (allowed & kNumericVar)) {
        d.kind = Destination::Kind::Numeric;
    } else if (c == '$' && (allowed & kStringVar)) {
        d.kind = Destination::Kind::String;
    } else if (c == '?' && (allowed & kArrayVar)) {
        d.kind = Destination::Kind::Array;
        // The array reader starts after the "?". The index goes into `array`, and `number` stays
        // 0.
        ++s.pos;
        d.array = e.lexer.ReadArrayRef(ArrayCheck::Full);
        return d;
    } else {
        ThrowScriptFault(title, message);
    }
    ++s.pos;
    if (numberIsExpression) {
        d.number = e.lexer.ReadExpr();
        // An expression can give any integer, so the range is checked here: "%4000+95" is accepted
        // as 4095, "%4000+96" is refused.
        if (d.number < 0 || d.number >= VariableStore::kCount) {
            ThrowScriptFault("エラー", Format("変数番号%dは範囲外です（0～4095）。", d.number));
        }
    } else {
        d.number = e.lexer.ReadVariableNumber();
    }
    return d;
}

int ReadNumericDestination(Engine& e, const std::string& message, bool numberIsExpression) {
    return ReadDestination(e, kNumericVar, message, "構文エラー", numberIsExpression).number;
}

int ReadStringDestination(Engine& e, const std::string& message, bool numberIsExpression) {
    return ReadDestination(e, kStringVar, message, "構文エラー", numberIsExpression).number;
}

int32_t ReadNumberThenComma(Engine& e) {
    const int32_t v = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    return v;
}

void StoreNumeric(Engine& e, int n, int32_t value) {
    e.vars.num[n] = value;
    e.vars.ApplyIntLimits();
}

void StoreString(Engine& e, int n, std::string value) {
    // The limit counts Shift_JIS bytes: 1023 two-byte characters (2046 bytes) fit, 1024 do not.
    // Checking first leaves the old value in place on an error.
    if (value.size() > VariableStore::kMaxStringBytes) {
        ThrowScriptFault("構文エラー",
                         Format("文字列が長すぎます。:%s", SjisToUtf8(value).c_str()));
    }
    e.vars.str[n] = std::move(value);
}

int ReadColourArgument(Engine& e, const char* message) {
    Script& s = e.defs.script;
    e.lexer.SkipBlanks();
    if (s.Cur() == '#') {
        const int colour = static_cast<int>(e.lexer.ParseColour(s.Ptr() + 1));
        // ParseColour works on a pointer and does not move the cursor, so the "#" and its six
        // digits are stepped over here.
        s.pos += 7;
        return colour;
    }
    // A string expression may give the colour; a bare word that names no
    // string alias is not a colour and gets the command's own message, not
    // the string reader's.
    if (const unsigned char c = s.Cur(); c != '$' && c != '"' && c != '(' && c != '[') {
        const int32_t start = s.pos;
        const std::string word = e.lexer.ReadWord();
        // The word was only looked at; the cursor goes back so that ReadStringExpr reads the alias
        // again from its start.
        s.pos = start;
        if (!e.vars.strAliasIndex.contains(word)) ThrowScriptFault("エラー", message);
    }
    const std::string text = e.lexer.ReadStringExpr();
    if (text.empty() || text[0] != '#') ThrowScriptFault("エラー", message);
    return static_cast<int>(e.lexer.ParseColour(text.c_str() + 1));
}

}  // namespace tolv
