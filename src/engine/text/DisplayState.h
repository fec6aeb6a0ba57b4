#pragma once
// What display statements share between them: the settings the script makes
// (colours, clickstr, ruby, indent, the textgosub and pretextgosub routines,
// text buttons), the state a wait leaves behind, and the record of what the
// execution loop handed to the interpreter.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tolv {

// A text button written <n>...</n> on the current page.
struct TextButton {
    int number = 0;
    int x = 0, y = 0;      // where its first character went
    int endX = 0;          // the last pixel column of its text
    std::string text;      // Shift-JIS
    std::string extended;  // textexbtn: an exbtn string
};

enum class WaitKind { None, Click, Page };

// How *define and the script make display statements behave.
struct DisplayState {
    std::string pretextLabel;    // pretextgosub routine; empty when none
    std::string textGosubLabel;  // textgosub routine; empty when none
    bool textGosub = false;      // textgosub: "@" and "\" end a statement
    bool zenkakko = false;       // "【" ... "】" is a tag statement
    bool linepage = false;
    bool linepage2 = false;
    int pageThreshold = 0;  // the n of linepage2 and clickstr

    std::array<int, 256> colourTable{};  // setcolor, 0xRRGGBB
    int linkColour = 0xFFFF00;
    int activeLinkColour = 0x88FFFF;
    std::string clickStr;  // two-byte characters followed by a wait
    bool clickSkipPage = false;

    bool rubyOn = false;
    int rubyWidth = -1, rubyHeight = -1;  // -1: half the font's
    std::string rubyFace;                 // empty: the text's face
    int indent = 0;                       // the column wrapped lines go on at

    int buttonBase = 1;       // textbtnstart
    bool buttonsOff = false;  // textbtnoff
};

// What display statements leave behind in one play: the waits a text
// routine deferred or the right-click routine interrupted, this page's text
// buttons.
struct DisplayProgress {
    static constexpr size_t kMaxButtons = 100;
    static constexpr size_t kMaxButtonText = 255;

    bool restOfPage = false;                    // a click skips the waits up to the next page wait
    WaitKind pendingWait = WaitKind::None;      // deferred by textgosub until texec
    bool pendingLastOnLine = false;             // that wait ended its line
    bool lastGosubPage = false;                 // ispage
    WaitKind interruptedWait = WaitKind::None;  // for return after the right-click routine
    int interruptedX = 0, interruptedY = 0;     // where its cursor went

    std::vector<TextButton> buttons;  // this page's
    int nextButton = 1;
    int highlightedButton = -1;  // index of the button a button wait shows active

    std::vector<int32_t> scriptEnds;  // the collector's map, kept for its memory

    // The page's buttons are gone; the next is numbered from `base`.
    void ForgetButtons(int base) {
        buttons.clear();
        highlightedButton = -1;
        nextButton = base;
    }
};

class Engine;

// Shows a display statement (Shift-JIS). `scriptEnds`, when the statement
// comes from the script, gives for each byte the script position just after
// it (a substituted variable's bytes all share the position after the
// reference), so that a wait can leave ScriptPos right after its character.
// puttext passes none.
void Interpret(Engine& e, const std::string& text,
               const std::vector<int32_t>* scriptEnds = nullptr);

// The line feed of br and of a statement's end: the backlog gets it, the
// cursor goes to the next line; past the last line is a script error.
void LineFeed(Engine& e);

}  // namespace tolv
