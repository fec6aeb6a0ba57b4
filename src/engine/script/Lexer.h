#pragma once
// The readers that take the script apart at ScriptPos. Each consumes what it
// reads and the blanks after it; a malformed argument is a script error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

class Engine;

enum class ArrayCheck { None, Full, OneFewer };

struct ArrayRef {
    int32_t number = 0;
    std::vector<int32_t> indices;
};

class Lexer {
  public:
    explicit Lexer(Engine& e) : e_(e) {}

    // Reads the rest of a comma-separated list: true when a comma (now
    // consumed) announces one more item.
    bool NextListItem();

    // Words, labels, blanks, commas, colours.
    void SkipBlanks();
    void SkipBlanksAndLines();
    void ExpectComma();
    // A word in lower case; empty when the next byte cannot begin one.
    std::string ReadWord();
    // A label argument ("*name", or a string expression whose value begins with "*"),
    // without the "*".
    std::string ReadLabel();
    // `text` points at the six characters after "#"; returns 0xRRGGBB.
    uint32_t ParseColour(const char* text);

    // Numbers and strings.
    int32_t ReadNumericTerm();
    int32_t ReadExpr();
    std::string ReadStringTerm();
    std::string ReadStringExpr();
    // "?" already consumed.
    ArrayRef ReadArrayRef(ArrayCheck check);

    // A numeric variable number read as a term after "%", checked to be 0-4095.
    int ReadVariableNumber();
    // The element of an array for a checked reference.
    int32_t ArrayElement(const ArrayRef& ref);
    // Writes it; every write of an array element goes through here.
    void SetArrayElement(const ArrayRef& ref, int32_t value);

  private:
    int32_t& ElementOf(const ArrayRef& ref);
    [[noreturn]] void ExprError();
    // A variable read's line for the debugging window.
    void TraceRead(std::string line);
    int32_t ReadDecimal();
    Engine& e_;
    int nesting_ = 0;  // depth of the nested readers
};

}  // namespace tolv
