// numalias, stralias, dim, intlimit: the commands that shape the variable store.
#include "core/ShiftJis.h"
#include "engine/Engine.h"

namespace tolv {
namespace {

// Arrays larger than this many elements are refused rather than exhausting memory.
constexpr size_t kMaxArrayElements = size_t{1} << 24;

// Shared by both alias commands: they get a non-empty name back, or the script fault ends the
// command here.
std::string ReadAliasName(Engine& e) {
    std::string name = e.lexer.ReadWord();
    if (name.empty()) {
        ThrowScriptFault("構文エラー", "エイリアス名が来るべきところにエイリアス名がありません。");
    }
    return name;
}

// numalias word, expression
void cmdNumalias(Engine& e) {
    std::string name = ReadAliasName(e);
    VariableStore& v = e.vars;
    if (v.numAliases.size() >= VariableStore::kMaxAliases) {
        ThrowScriptFault("エラー", "数字エイリアスが多すぎます。");
    }
    // Only number aliases are searched, so the same word may also name a string alias.
    if (v.numAliasIndex.count(name)) {
        ThrowScriptFault(
            "エラー", Format("数字エイリアス%sが二重定義されています。", SjisToUtf8(name).c_str()));
    }
    e.lexer.ExpectComma();
    const int32_t value = e.lexer.ReadExpr();
    // The index stores the position the pair is about to take, so it is filled before the append;
    // it also copies the name before the next line moves it away.
    v.numAliasIndex.emplace(name, v.numAliases.size());
    v.numAliases.emplace_back(std::move(name), value);
}

// stralias word, string expression
void cmdStralias(Engine& e) {
    std::string name = ReadAliasName(e);
    VariableStore& v = e.vars;
    if (v.strAliases.size() >= VariableStore::kMaxAliases) {
        ThrowScriptFault("エラー", "文字列エイリアスが多すぎます。");
    }
    if (v.strAliasIndex.count(name)) {
        ThrowScriptFault("エラー", Format("文字列エイリアス%sが二重定義されています。",
                                          SjisToUtf8(name).c_str()));
    }
    e.lexer.ExpectComma();
    std::string value = e.lexer.ReadStringExpr();
    // Entered only after the expression has been read, so a fault in it leaves no half-made alias
    // behind.
    v.strAliasIndex.emplace(name, v.strAliases.size());
    v.strAliases.emplace_back(std::move(name), std::move(value));
}

// dim ?n[m1][m2]...
void cmdDim(Engine& e) {
    e.lexer.SkipBlanks();
    if (e.defs.script.Cur() != '?') ThrowScriptFault("エラー", "Dim文の第一引数は~数字です。");
    ++e.defs.script.pos;
    ArrayRef ref = e.lexer.ReadArrayRef(ArrayCheck::None);
    VariableStore& v = e.vars;
    if (v.FindArray(ref.number)) ThrowScriptFault("エラー", "配列変数の二重宣言です。");
    if (v.arrays.size() >= VariableStore::kMaxArrays) {
        ThrowScriptFault("エラー", "配列変数が多すぎます。");
    }
    if (ref.indices.empty()) ThrowScriptFault("エラー", "配列変数指定が間違っています。");
    size_t elements = 1;
    for (int32_t m : ref.indices) {
        if (m < 0) ThrowScriptFault("エラー", "配列変数指定が間違っています。");
        // The bracketed numbers are highest indices, not sizes, hence the + 1: dim ?1[3][4] holds
        // 4 * 5 = 20 elements. Testing the product after each factor keeps it within the limit
        // before the next multiplication, so a 64-bit size_t cannot overflow.
        elements *= static_cast<size_t>(m) + 1;
        if (elements > kMaxArrayElements) ThrowScriptFault("エラー", "配列が大きすぎます。");
    }
    ArrayVariable array;
    array.number = ref.number;
    array.maxIndex = std::move(ref.indices);
    array.elements.assign(elements, 0);
    // As with the aliases, the index takes the count before the append.
    v.arrayIndex.emplace(array.number, v.arrays.size());
    v.arrays.push_back(std::move(array));
    v.ArraysChanged();
}

// intlimit n, low, high (n is a variable number, not a % reference)
void cmdIntlimit(Engine& e) {
    const int n = e.lexer.ReadNumericTerm();
    // A number outside the store faults here, before the limits are read.
    if (n < 0 || n >= VariableStore::kCount) {
        ThrowScriptFault("エラー", Format("変数番号%dは範囲外です（0～4095）。", n));
    }
    e.lexer.ExpectComma();
    const int32_t low = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    const int32_t high = e.lexer.ReadExpr();
    e.vars.SetLimits(n, low, high);
}

}  // namespace

// The handlers are local to this file, so a command added above can be used only once it is listed
// here.
void RegisterVariableCommands(CommandTable& t) {
    t.Add("numalias", cmdNumalias, kDefineOnly);
    t.Add("stralias", cmdStralias, kDefineOnly);
    t.Add("dim", cmdDim, kDefineOnly);
    t.Add("intlimit", cmdIntlimit, kDefineOnly);
}

}  // namespace tolv
