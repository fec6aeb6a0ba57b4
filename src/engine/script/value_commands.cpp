// Value commands: assignment, arithmetic, random numbers, trigonometry,
// string operations, and `game`.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/MenuBarActions.h"
#include "engine/plugin/Layers.h"
#include "engine/script/Arguments.h"
#include "engine/script/ScriptLoop.h"

namespace tolv {
namespace {

// Carries out the commands that compute values and store them in script variables. Operands are
// read through e.lexer in the order they stand in the script, usually the destination first, and
// the result goes to e.vars directly or through StoreNumeric and StoreString. Arithmetic is done
// in 64 bits and cut back to 32 by Wrap, so 2147483647 plus 1 becomes -2147483648. Command
// families share templates, which RegisterValueCommands instantiates under each script word; game
// instead closes the define block.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

void cmdMov(Engine& e) {
    Destination d = ReadDestination(e, kNumericVar | kStringVar | kArrayVar,
                                    "movの第一引数は数字／文字変数／配列です。");
    e.lexer.ExpectComma();
    switch (d.kind) {
        case Destination::Kind::Numeric:
            StoreNumeric(e, d.number, e.lexer.ReadExpr());
            break;
        case Destination::Kind::String:
            StoreString(e, d.number, e.lexer.ReadStringExpr());
            break;
        case Destination::Kind::Array: {
            const int32_t v = e.lexer.ReadExpr();
            e.lexer.SetArrayElement(d.array, v);
            break;
        }
    }
}

// mov3 ... mov10: k expressions into %n, %(n+1), ...
template <int K>
void cmdMovN(Engine& e) {
    const std::string name = "mov" + std::to_string(K);
    const int n = ReadNumericDestination(e, name + "の第一引数は数字変数です。");
    // The whole range is checked before anything is written. With variables 0 to 4095, mov3 may
    // start at 4093 but not at 4094, where it would need 4096.
    if (n + K > VariableStore::kCount) {
        ThrowScriptFault("エラー", Format("変数番号%dは範囲外です（0～4095）。", n + K - 1));
    }
    for (int i = 0; i < K; ++i) {
        e.lexer.ExpectComma();
        // Each value is stored at once, so later expressions see it: mov3 %0,1,%0+1,%1+1 gives 1,
        // 2 and 3. The integer limits are applied only after the last one.
        e.vars.num[n + i] = e.lexer.ReadExpr();
    }
    e.vars.ApplyIntLimits();
}

// movl ?n[i]...: fills the last dimension from index 0 to its largest index.
void cmdMovl(Engine& e) {
    e.lexer.SkipBlanks();
    if (e.defs.script.Cur() != '?') ThrowScriptFault("エラー", "movlの第一引数は?数字です。");
    ++e.defs.script.pos;
    ArrayRef ref = e.lexer.ReadArrayRef(ArrayCheck::OneFewer);
    const ArrayVariable* array = e.vars.FindArray(ref.number);
    const int32_t last = array->maxIndex.back();
    // Adds a place for the missing last index, which the loop overwrites on each pass. A largest
    // index of 3 takes four values, 0 to 3 inclusive.
    ref.indices.push_back(0);
    for (int32_t i = 0; i <= last; ++i) {
        e.lexer.ExpectComma();
        const int32_t v = e.lexer.ReadExpr();
        ref.indices.back() = i;
        e.lexer.SetArrayElement(ref, v);
    }
}

void cmdAdd(Engine& e) {
    Destination d =
        ReadDestination(e, kNumericVar | kStringVar, "addの第一引数は数字／文字変数です。");
    e.lexer.ExpectComma();
    if (d.kind == Destination::Kind::Numeric) {
        const int32_t v = e.lexer.ReadExpr();
        StoreNumeric(e, d.number, Wrap(int64_t{e.vars.num[d.number]} + v));
    } else {
        StoreString(e, d.number, e.vars.str[d.number] + e.lexer.ReadStringExpr());
    }
}

// sub, mul, div, mod: %n op= expression.
template <char Op>
void cmdArithmetic(Engine& e) {
    const char* name = Op == '-' ? "sub" : Op == '*' ? "mul" : Op == '/' ? "div" : "mod";
    const int n = ReadNumericDestination(e, std::string(name) + "の第一引数は数字変数です。");
    e.lexer.ExpectComma();
    const int32_t b = e.lexer.ReadExpr();
    const int32_t a = e.vars.num[n];
    int32_t r = 0;
    if constexpr (Op == '-') r = Wrap(int64_t{a} - b);
    if constexpr (Op == '*') r = Wrap(int64_t{a} * b);
    if constexpr (Op == '/') {
        if (b == 0) ThrowScriptFault("０除算エラー", "０で除算しました。");
        // Division truncates toward zero, so -7 by 2 gives -3. The smallest int32 divided by -1
        // overflows 32 bits; in 64 bits it is defined, and Wrap turns it back into the smallest
        // int32.
        r = Wrap(int64_t{a} / b);
    }
    if constexpr (Op == '%') {
        if (b == 0) ThrowScriptFault("０除算エラー", "０で剰余演算しました。");
        // The remainder takes the sign of the dividend, so -7 mod 3 is -1, and it fits in 32 bits
        // without Wrap.
        r = static_cast<int32_t>(int64_t{a} % b);
    }
    StoreNumeric(e, n, r);
}

template <int Delta>
void cmdStep(Engine& e) {
    const int n = ReadNumericDestination(
        e, Delta > 0 ? "incの引数は数字変数です。" : "decの引数は数字変数です。");
    StoreNumeric(e, n, Wrap(int64_t{e.vars.num[n]} + Delta));
}

// rnd %n, m: the generator's next value mod m.
void cmdRnd(Engine& e) {
    const int n = ReadNumericDestination(e, "rndの第一引数は数字変数です。");
    e.lexer.ExpectComma();
    const int32_t m = e.lexer.ReadExpr();
    if (m == 0) ThrowScriptFault("０除算エラー", "０で剰余演算しました。");
    StoreNumeric(e, n, e.defs.random.Next() % m);
}

// rnd2 %n, a, b: a + (r mod (b - a + 1)).
void cmdRnd2(Engine& e) {
    const int n = ReadNumericDestination(e, "rnd2の第一引数は数字変数です。");
    e.lexer.ExpectComma();
    const int32_t a = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    const int32_t b = e.lexer.ReadExpr();
    // Both ends are included: a=1 and b=6 give a span of 6, and a remainder of 4 yields 5. The
    // subtraction needs 64 bits for far-apart ends, and b = a - 1 makes the span zero.
    const int64_t span = int64_t{b} - a + 1;
    if (span == 0) ThrowScriptFault("０除算エラー", "０で剰余演算しました。");
    StoreNumeric(e, n, Wrap(a + e.defs.random.Next() % span));
}

// sin, cos, tan of an angle in degrees, times 1000, rounded half away from zero.
template <double (*F)(double)>
void cmdTrig(Engine& e, const char* message) {
    const int n = ReadNumericDestination(e, message);
    e.lexer.ExpectComma();
    const int32_t angle = e.lexer.ReadExpr();
    // The factor turns degrees into radians. For sin of 30 this gives about 500, the next line
    // makes it 500.5, and truncation leaves 500.
    double v = F(angle * 0.01745329277777778) * 1000.0;
    v = v >= 0 ? v + 0.5 : v - 0.5;
    // tan near 90 degrees leaves the 32-bit range: saturate instead of overflowing.
    v = std::clamp(std::trunc(v), double{INT32_MIN}, double{INT32_MAX});
    // The clamp has to come before this cast, since converting an out-of-range double to an
    // integer is undefined. The tangent of 90 ends up at the lower limit.
    StoreNumeric(e, n, static_cast<int32_t>(v));
}
// Gives cmdTrig one function of exactly the type its template parameter takes, with no overloads;
// Cos and Tan do the same.
double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Tan(double x) {
    return std::tan(x);
}
void cmdSin(Engine& e) {
    cmdTrig<Sin>(e, "sinの第一引数は数字変数です。");
}
void cmdCos(Engine& e) {
    cmdTrig<Cos>(e, "cosの第一引数は数字変数です。");
}
void cmdTan(Engine& e) {
    cmdTrig<Tan>(e, "tanの第一引数は数字変数です。");
}

template <bool FullWidth>
void cmdItoa(Engine& e) {
    const int n = ReadStringDestination(e, "itoaの第一引数は文字変数です。");
    e.lexer.ExpectComma();
    const int32_t v = e.lexer.ReadExpr();
    StoreString(e, n, FullWidth ? FullWidthNumber(v) : std::to_string(v));
}

void cmdAtoi(Engine& e) {
    const int n = ReadNumericDestination(e, "atoiの第一引数は数字変数です。");
    e.lexer.ExpectComma();
    e.vars.num[n] = Atoi(e.lexer.ReadStringExpr());
}

void cmdLen(Engine& e) {
    const int n = ReadNumericDestination(e, "lenの第一引数は数字変数です。");
    e.lexer.ExpectComma();
    // Counts bytes, so a two-byte Shift-JIS character adds 2.
    e.vars.num[n] = static_cast<int32_t>(e.lexer.ReadStringExpr().size());
}

// mid $n, string, start, count: bytes from start, at most count of them.
void cmdMid(Engine& e) {
    const int n = ReadStringDestination(e, "midの第一引数は文字変数です。");
    e.lexer.ExpectComma();
    const std::string text = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const int32_t start = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    const int32_t count = e.lexer.ReadExpr();
    if (start < 0 || count < 0) {
        ThrowScriptFault("エラー",
                         Format("midの位置と長さは0以上です（位置%d 長さ%d）。", start, count));
    }
    // Handled apart because substr throws when the start lies beyond the end of the string.
    if (static_cast<size_t>(start) >= text.size()) {
        e.vars.str[n].clear();
    } else {
        // substr shortens a count that runs past the end: start 3 and count 10 on "abcde" give
        // "de".
        e.vars.str[n] = text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
    }
}

void cmdCmp(Engine& e) {
    const int n = ReadNumericDestination(e, "cmpの第一引数は数字変数です。");
    e.lexer.ExpectComma();
    const std::string a = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string b = e.lexer.ReadStringExpr();
    // Only the sign of strcmp's result is specified, so it is reduced to -1, 0 or 1. A prefix
    // sorts first: "ab" against "abc" gives -1.
    const int r = std::strcmp(a.c_str(), b.c_str());
    e.vars.num[n] = r < 0 ? -1 : r > 0 ? 1 : 0;
}

// split string, separator, var, var, ...: one field into each variable.
void cmdSplit(Engine& e) {
    const std::string text = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string sep = e.lexer.ReadStringExpr();
    if (sep.size() != 1) ThrowScriptFault("エラー", "splitの分割文字は一文字です");
    size_t at = 0;
    // Tells an empty last field from no field at all: "a," yields "a", then an empty field, and
    // only then runs out. Variables beyond that get an empty string, or Atoi of one, and fields
    // beyond the last variable are ignored.
    bool fieldsLeft = true;
    while (e.lexer.NextListItem()) {
        const Destination d = ReadDestination(
            e, kNumericVar | kStringVar,
            "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）", "エラー");
        std::string field;
        if (fieldsLeft) {
            size_t p = at;
            // Two-byte characters are passed whole, because their second byte can equal the
            // separator. The length test keeps a lone lead byte at the end from pushing p past the
            // text.
            while (p < text.size() && text[p] != sep[0]) {
                p += IsLeadByte(static_cast<unsigned char>(text[p])) && p + 1 < text.size() ? 2 : 1;
            }
            field = text.substr(at, p - at);
            if (p < text.size()) {
                at = p + 1;
            } else {
                fieldsLeft = false;
            }
        }
        if (d.kind == Destination::Kind::Numeric) {
            e.vars.num[d.number] = Atoi(field);
        } else {
            e.vars.str[d.number] = field;
        }
    }
}

// game: ends the *define block after preparing the window for play: the
// default font and the menu bar's finalisation; then the layer plug-ins
// are initialised (again after each definereset, whose block sets them up
// again).
void cmdGame(Engine& e) {
    e.defs.defineEnded = true;
    // Records the position the script has reached when game runs as the end of the block.
    e.defs.defineBlockEnd = e.defs.script.pos;
    FinaliseMenuAtGame(e);
    InitializeLayers(e, e.defs.layers);
}

}  // namespace

void RegisterValueCommands(CommandTable& t) {
    t.Add("mov", cmdMov, kInert);
    t.Add("mov3", cmdMovN<3>, kInert);
    t.Add("mov4", cmdMovN<4>, kInert);
    t.Add("mov5", cmdMovN<5>, kInert);
    t.Add("mov6", cmdMovN<6>, kInert);
    t.Add("mov7", cmdMovN<7>, kInert);
    t.Add("mov8", cmdMovN<8>, kInert);
    t.Add("mov9", cmdMovN<9>, kInert);
    t.Add("mov10", cmdMovN<10>, kInert);
    t.Add("movl", cmdMovl, kInert);
    t.Add("add", cmdAdd, kInert);
    t.Add("sub", cmdArithmetic<'-'>, kInert);
    t.Add("mul", cmdArithmetic<'*'>, kInert);
    t.Add("div", cmdArithmetic<'/'>, kInert);
    t.Add("mod", cmdArithmetic<'%'>, kInert);
    t.Add("inc", cmdStep<1>, kInert);
    t.Add("dec", cmdStep<-1>, kInert);
    t.Add("rnd", cmdRnd, kInert);
    t.Add("rnd2", cmdRnd2, kInert);
    t.Add("sin", cmdSin, kInert);
    t.Add("cos", cmdCos, kInert);
    t.Add("tan", cmdTan, kInert);
    t.Add("itoa", cmdItoa<false>, kInert);
    t.Add("itoa2", cmdItoa<true>, kInert);
    t.Add("atoi", cmdAtoi, kInert);
    t.Add("len", cmdLen, kInert);
    t.Add("mid", cmdMid, kInert);
    t.Add("cmp", cmdCmp, kInert);
    t.Add("split", cmdSplit, kInert);
    t.Add("game", cmdGame, kDefineOnly);
}

}  // namespace tolv
