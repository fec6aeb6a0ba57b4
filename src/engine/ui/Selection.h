#pragma once
// Selections: the choices select, selgosub and selnum write into the text
// window, the custom-selection list of csel, and their colours and voices.
#include <string>
#include <vector>

namespace tolv {

class Engine;

struct Choice {
    std::string text;   // Shift-JIS
    std::string label;  // without the "*"
};

// How *define makes selections look and sound.
struct SelectionLook {
    int highlightColour = 0xFFFFFF;
    int normalColour = 0xAAAAAA;
    std::string startVoice, changeVoice, decisionVoice;  // selectvoice
};

// The choices of one play.
struct SelectionState {
    static constexpr size_t kMaxChoices = 50;
    static constexpr size_t kMaxCustom = 20;

    std::vector<Choice> choices;  // of the last select, selgosub or selnum
    std::vector<Choice> custom;   // csel
};

// ChoiceList: writes the texts into the text window from (column, line),
// one after another, and lets the player pick one with the pointer or the
// arrow keys. The chosen index, or -1 when the right-click action ended the
// selection.
int ChoiceList(Engine& e, const std::vector<std::string>& texts, int column, int line);

}  // namespace tolv
