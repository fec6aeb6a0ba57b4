// Numeric and string readers: terms, expressions, array references.
#include <cstdint>
#include <cstdlib>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/script/Lexer.h"

namespace tolv {
namespace {

constexpr int kMaxDigits = 18;
// Deeper nesting than this (%%%%..., parentheses, array indices) is a script
// error rather than a native stack overflow.
constexpr int kMaxNesting = 200;
// This comes to 408 entries. Parentheses inside one ReadExpr use these stacks and not recursion,
// so the checks on nv and no are what bound them.
constexpr int kStackSize = 2 * kMaxNesting + 8;

inline bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Guards the recursion depth of the readers.
class NestingGuard {
  public:
    NestingGuard(Engine& e, int& depth) : depth_(depth) {
        // Thrown before the increment: the destructor of a half-built guard does not run, so the
        // depth stays balanced.
        if (depth_ == kMaxNesting) ThrowScriptFault("エラー", "式の入れ子が深すぎます。");
        ++depth_;
    }
    // Runs on a return and on an exception alike, so a script error leaves no depth behind for the
    // next read.
    ~NestingGuard() { --depth_; }

  private:
    int& depth_;
};

enum Op : char { kAdd = '+', kSub = '-', kMul = '*', kDiv = '/', kMod = 'm', kOpen = '(' };
// Not meant for "(", which callers must test for first; it would rank with "+" here.
inline int Precedence(char op) {
    return (op == kMul || op == kDiv || op == kMod) ? 2 : 1;
}

}  // namespace

int Lexer::ReadVariableNumber() {
    // Reading a term, not just digits, is what allows indirection: with %3 holding 7, "%%3" reads
    // variable 7. Each "%" costs one nesting level.
    const int32_t n = ReadNumericTerm();
    if (n < 0 || n >= VariableStore::kCount) {
        ThrowScriptFault("エラー", Format("変数番号%dは範囲外です（0～4095）。", n));
    }
    return n;
}

int32_t Lexer::ReadDecimal() {
    Script& s = e_.defs.script;
    bool negative = false;
    if (s.Cur() == '+') return 0;  // left for an expression to read as its operator
    if (s.Cur() == '-') {
        negative = true;
        ++s.pos;
    }
    const int32_t first = s.pos;
    long long magnitude = 0;  // at most 18 digits: always fits
    while (IsDigit(s.Cur())) {
        // Digits are counted, not their value, so nineteen zeros are refused as well.
        if (s.pos - first == kMaxDigits) {
            ThrowScriptFault("構文エラー", Format("数字が長すぎます。:%s",
                                                  s.buffer.substr(first, kMaxDigits).c_str()));
        }
        magnitude = magnitude * 10 + (s.Cur() - '0');
        ++s.pos;
    }
    // "-2147483648" as one term is fine
    if (magnitude > INT32_MAX + (negative ? 1LL : 0LL)) {
        ThrowScriptFault("構文エラー", Format("数字が32ビットの範囲を超えています。:%s",
                                              s.buffer.substr(first, s.pos - first).c_str()));
    }
    SkipBlanks();
    // The sign is applied in the wider type, where negating 2147483648 does not overflow.
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

int32_t Lexer::ReadNumericTerm() {
    NestingGuard guard(e_, nesting_);
    SkipBlanks();
    Script& s = e_.defs.script;
    const unsigned char c = s.Cur();
    if (c == '?') {
        ++s.pos;
        // The full check has to come before ArrayElement, which does not test the range of the
        // indices itself.
        ArrayRef ref = ReadArrayRef(ArrayCheck::Full);
        const int32_t value = ArrayElement(ref);
        // The test comes before the call so that the line's text is not built while the window is
        // closed.
        if (e_.debug.open) TraceRead(ArrayReadLine(ref.number, value));
        return value;
    }
    if (c == '%') {
        ++s.pos;
        const int n = ReadVariableNumber();
        SkipBlanks();
        const int32_t value = e_.vars.num[n];
        if (e_.debug.open) TraceRead(NumericReadLine(n, value));
        return value;
    }
    if (IsDigit(c) || c == '+' || c == '-') return ReadDecimal();
    const std::string word = ReadWord();
    // ReadWord gives lower case, so the case of an alias in the script does not matter here. The
    // index holds a place in numAliases, not the value.
    auto it = e_.vars.numAliasIndex.find(word);
    if (word.empty() || it == e_.vars.numAliasIndex.end()) {
        ThrowScriptFault("構文エラー", "数字がくるべきところに数字がありません。");
    }
    SkipBlanks();
    const int32_t value = e_.vars.numAliases[it->second].second;
    if (e_.debug.open) TraceRead(AliasReadLine(word, value));
    return value;
}

void Lexer::TraceRead(std::string line) {
    e_.debug.Add(std::move(line), e_.defs.debugLog, e_.writes);
}

void Lexer::ExprError() {
    ThrowScriptFault("エラー", "式が間違っています");
}

// Tokenises and evaluates in one pass (operator precedence with two stacks):
// "*", "/" and mod bind tighter than "+" and "-", equal levels go left to
// right, a unary minus is the number 0 followed by a binary minus.
int32_t Lexer::ReadExpr() {
    NestingGuard guard(e_, nesting_);
    Script& s = e_.defs.script;
    int32_t values[kStackSize];
    char ops[kStackSize];
    int nv = 0, no = 0;
    int depth = 0;
    // Tells a sign from a binary operator, and an operand that continues the expression from one
    // that follows it.
    bool lastWasOperand = false;
    // Found while reading but reported once the whole expression is read, as
    // a reader that tokenises first and evaluates afterwards would.
    bool unmatchedClose = false;
    const char* zeroDivision = nullptr;

    auto apply = [&](char op) {
        // Too few values means an operator lacks an operand, as in "(1+)".
        if (nv < 2) ExprError();
        const int32_t b = values[--nv];
        // The left operand stays in its slot and the result overwrites it, so two values become
        // one.
        const int32_t a = values[nv - 1];
        // Unsigned arithmetic wraps on overflow where signed would be undefined: 2147483647 + 1
        // gives -2147483648.
        const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
        int32_t r = 0;
        switch (op) {
            case kAdd:
                r = static_cast<int32_t>(ua + ub);
                break;
            case kSub:
                r = static_cast<int32_t>(ua - ub);
                break;
            case kMul:
                r = static_cast<int32_t>(ua * ub);
                break;
            case kDiv:
                if (b == 0) {
                    // Only the first zero division is kept. The result stays 0, so reading can go
                    // on and a malformed expression is reported in preference.
                    if (!zeroDivision) zeroDivision = "０で除算しました。";
                } else {
                    // The one quotient that does not fit 32 bits wraps to itself. Otherwise
                    // division truncates towards zero.
                    r = (a == INT32_MIN && b == -1) ? INT32_MIN : a / b;
                }
                break;
            case kMod:
                if (b == 0) {
                    if (!zeroDivision) zeroDivision = "０で剰余演算しました。";
                } else {
                    // INT32_MIN % -1 is undefined in C++, while the remainder by -1 is 0 for any
                    // number.
                    r = (b == -1) ? 0 : a % b;
                }
                break;
        }
        values[nv - 1] = r;
    };
    auto pushValue = [&](int32_t v) {
        if (nv == kStackSize) ThrowScriptFault("エラー", "式の入れ子が深すぎます。");
        values[nv++] = v;
    };
    auto pushOperator = [&](char op) {
        // Operators of equal or higher rank run first, which makes equal ranks go left to right:
        // in "10-4-3" the second "-" first turns 10-4 into 6, and the result is 3. In "2+3*4" the
        // "+" waits below the "*", giving 14. An open parenthesis shields what lies under it.
        while (no > 0 && ops[no - 1] != kOpen && Precedence(ops[no - 1]) >= Precedence(op)) {
            apply(ops[--no]);
        }
        if (no == kStackSize) ThrowScriptFault("エラー", "式の入れ子が深すぎます。");
        ops[no++] = op;
    };

    for (;;) {
        SkipBlanks();
        const unsigned char c = s.Cur();
        // Reaching the end of the script is no error by itself; the checks after the loop decide.
        if (c == 0) break;
        if (c == '(') {
            ++s.pos;
            ++depth;
            if (no == kStackSize) ThrowScriptFault("エラー", "式の入れ子が深すぎます。");
            ops[no++] = kOpen;
        } else if (c == ')') {
            ++s.pos;
            --depth;
            // Runs what was opened since the matching "(", then drops that "(". In "(1+2)*3" this
            // leaves the single value 3 before "*" is read. lastWasOperand is left as it is, so
            // after a finished operand an operator may follow.
            while (no > 0 && ops[no - 1] != kOpen)
                apply(ops[--no]);
            if (no == 0) {
                unmatchedClose = true;
            } else {
                --no;
            }
        } else if (c == '+' && !lastWasOperand) {
            // A leading "+" reads as "0 +", so "+5" gives 5 like "-5" gives -5.
            ++s.pos;
            pushValue(0);
            pushOperator(kAdd);
        } else if (c == '*' || c == '+' || c == '/') {
            if (!lastWasOperand) ExprError();
            ++s.pos;
            pushOperator(static_cast<char>(c));
            lastWasOperand = false;
        } else if (c == '-') {
            ++s.pos;
            // "-5" becomes 0 - 5, so the binary operator serves for the sign too.
            if (!lastWasOperand) pushValue(0);
            pushOperator(kSub);
            // The next thing must be an operand again; if the expression stops here, the missing
            // value shows up as an error.
            lastWasOperand = false;
        } else if ((c == 'm' || c == 'M') && (s.At(s.pos + 1) | 0x20) == 'o' &&
                   (s.At(s.pos + 2) | 0x20) == 'd' &&
                   (s.At(s.pos + 3) == ' ' || s.At(s.pos + 3) == '\t' || s.At(s.pos + 3) == '\n')) {
            // The test for "mod" wants a blank or line feed after it, so an alias such as "model"
            // is still read as a word. It comes before the operand branch, so "mod " cannot begin
            // an operand.
            if (!lastWasOperand) ExprError();
            s.pos += 4;
            pushOperator(kMod);
            lastWasOperand = false;
        } else {
            if (lastWasOperand) {
                if (depth != 0) {
                    ThrowScriptFault("エラー", "式のカッコの対応が間違っています");
                }
                // A comma, "]", line feed or further word after a complete operand ends the
                // expression. It is left unread for the caller, as ReadArrayRef needs for its "]".
                break;
            }
            // "+", "-" and "(" were taken above, so the term is a digit string, a variable, an
            // array element or an alias.
            pushValue(ReadNumericTerm());
            lastWasOperand = true;
        }
    }
    if (unmatchedClose) ExprError();
    while (no > 0) {
        const char op = ops[--no];
        // A "(" still on the stack was not closed before the script ended.
        if (op == kOpen) ThrowScriptFault("エラー", "式のカッコの対応が間違っています");
        apply(op);
    }
    // An empty expression leaves no value at all and fails here.
    if (nv != 1) ExprError();
    if (zeroDivision) ThrowScriptFault("０除算エラー", zeroDivision);
    SkipBlanks();
    return values[0];
}

ArrayRef Lexer::ReadArrayRef(ArrayCheck check) {
    NestingGuard guard(e_, nesting_);
    Script& s = e_.defs.script;
    ArrayRef ref;
    // The number is a term, so "?%1[0]" picks the array through %1.
    ref.number = ReadNumericTerm();
    SkipBlanks();
    while (s.Cur() == '[') {
        if (ref.indices.size() == VariableStore::kMaxDimensions) {
            ThrowScriptFault("エラー", "配列変数指定が間違っています。");
        }
        ++s.pos;
        // An index is a whole expression and may hold further array reads. Each such level adds
        // three to the nesting depth: the term, the reference and the expression.
        ref.indices.push_back(ReadExpr());
        SkipBlanks();
        if (s.Cur() != ']') ThrowScriptFault("エラー", "配列変数指定が間違っています。");
        ++s.pos;
    }
    SkipBlanks();
    // With None, neither the array's existence nor the indices have been looked at, so the caller
    // must do that before using the reference.
    if (check == ArrayCheck::None) return ref;
    const ArrayVariable* array = e_.vars.FindArray(ref.number);
    // The bool counts as 1: an array of three dimensions wants three indices with Full and two
    // with OneFewer.
    const size_t wanted = array ? array->maxIndex.size() - (check == ArrayCheck::OneFewer) : 0;
    if (!array || ref.indices.size() != wanted) {
        ThrowScriptFault("エラー", "配列の添字指定が間違っています。");
    }
    for (size_t d = 0; d < ref.indices.size(); ++d) {
        const int32_t i = ref.indices[d];
        // maxIndex is inclusive: a dimension with maximum 4 takes 0 to 4, five elements.
        if (i > array->maxIndex[d] || i < 0) {
            ThrowScriptFault(
                "エラー",
                Format("配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）",
                       static_cast<int>(d + 1), array->maxIndex[d], i));
        }
    }
    return ref;
}

int32_t Lexer::ArrayElement(const ArrayRef& ref) {
    return ElementOf(ref);
}

void Lexer::SetArrayElement(const ArrayRef& ref, int32_t value) {
    ElementOf(ref) = value;
    // Announces the write to the variable store; writing through ElementOf directly would leave
    // this out.
    e_.vars.ArraysChanged();
}

int32_t& Lexer::ElementOf(const ArrayRef& ref) {
    ArrayVariable* array = e_.vars.FindArray(ref.number);
    if (!array) ThrowScriptFault("エラー", "未宣言の配列変数を使いました。");
    // Only the count is tested here. The range of each index must have been checked by
    // ReadArrayRef beforehand.
    if (ref.indices.size() != array->maxIndex.size()) {
        ThrowScriptFault("エラー", "配列の添字指定が間違っています。");
    }
    size_t offset = 0;
    for (size_t d = 0; d < ref.indices.size(); ++d) {
        // The last index varies fastest. With maxima 2 and 3, [1][2] gives 1, then 1 * 4 + 2 = 6.
        offset = offset * static_cast<size_t>(array->maxIndex[d] + 1) +
                 static_cast<size_t>(ref.indices[d]);
    }
    return array->elements[offset];
}

std::string Lexer::ReadStringTerm() {
    NestingGuard guard(e_, nesting_);
    SkipBlanks();
    Script& s = e_.defs.script;
    const unsigned char c = s.Cur();
    if (c == '(' || c == '[') {
        ++s.pos;
        const bool isFile = c == '(';
        // "(" asks the file log about a name, "[" asks the label log about a label; GotoLabel
        // fills the latter.
        const std::string name = isFile ? ReadStringTerm() : ReadLabel();
        if (s.Cur() != (isFile ? ')' : ']')) {
            ThrowScriptFault("エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
        }
        ++s.pos;
        // Both strings are read before one is chosen, so the position ends after the second
        // whichever is returned.
        std::string a = ReadStringTerm();
        std::string b = ReadStringTerm();
        const bool held = isFile ? e_.global.fileLog.Holds(name) : e_.global.labelLog.Holds(name);
        return held ? a : b;
    }
    if (c == '$') {
        ++s.pos;
        const int n = ReadVariableNumber();
        SkipBlanks();
        if (e_.debug.open) TraceRead(StringReadLine(n, e_.vars.str[n]));
        return e_.vars.str[n];
    }
    if (c == '"') {
        ++s.pos;
        std::string value;
        while (s.Cur() != '"') {
            // Comparing single bytes is enough in Shift-JIS: neither the quote nor the line feed
            // can be the second byte of a character. There is no escape for a quote inside a
            // literal.
            if (s.Cur() == '\n' || s.Cur() == 0) {
                ThrowScriptFault("構文エラー", "文字列中に改行が有ります。");
            }
            if (value.size() + 1 == VariableStore::kMaxStringBytes) {
                ThrowScriptFault("構文エラー",
                                 Format("文字列が長すぎます。:%s", SjisToUtf8(value).c_str()));
            }
            value.push_back(static_cast<char>(s.Cur()));
            ++s.pos;
        }
        ++s.pos;
        SkipBlanks();
        return value;
    }
    const std::string word = ReadWord();
    auto it = e_.vars.strAliasIndex.find(word);
    if (word.empty() || it == e_.vars.strAliasIndex.end()) {
        ThrowScriptFault("構文エラー", "文字列が来るべきところに文字列がありません。");
    }
    return e_.vars.strAliases[it->second].second;
}

std::string Lexer::ReadStringExpr() {
    std::string value = ReadStringTerm();
    // Each term has already consumed the blanks after it, so a "+" set off by blanks is seen here.
    while (e_.defs.script.Cur() == '+') {
        ++e_.defs.script.pos;
        value += ReadStringTerm();
        if (value.size() > VariableStore::kMaxStringBytes) {
            ThrowScriptFault("構文エラー",
                             Format("文字列が長すぎます。:%s", SjisToUtf8(value).c_str()));
        }
    }
    return value;
}

}  // namespace tolv
