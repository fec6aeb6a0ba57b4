// The selection in the text window: the choices drawn one after another,
// the one under the pointer lit, the arrow keys moving the pointer.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/graphics/Animation.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/text/BacklogViewer.h"
#include "engine/text/ClickWait.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"
#include "engine/ui/Selection.h"
#include "engine/ui/SystemMenu.h"

namespace tolv {
namespace {

// Shortest time between two pointer moves while Up or Down is held, in milliseconds.
constexpr uint32_t kKeyRepeatMs = 125;

void PlayVoice(Engine& e, const std::string& voice) {
    if (!voice.empty()) PlayInterfaceVoice(e, voice);
}

}  // namespace

// Returns the index in texts of the choice clicked, or -1 when the action run for a right click or
// Escape ends the wait. column and line are text cells of the window, where the first choice
// starts.
int ChoiceList(Engine& e, const std::vector<std::string>& texts, int column, int line) {
    SelectionLook& sel = e.defs.selection;
    TextWindow& w = e.play.textWindow;
    InputState& in = e.input;
    PlayVoice(e, sel.startVoice);
    in.skipMode = false;

    // The window with the page on the screen.
    const bool wasShown = w.shown;
    w.composed = true;
    ComposeScreen(e, nullptr);
    const Rect all{0, 0, e.screen.width - 1, e.screen.height - 1};
    if (wasShown) {
        RunEffect(e, 1, 0, "", &all);
    } else {
        RunWindowEffect(e, all);
    }
    w.shown = true;

    // Each choice from the line where the one before it ended.
    const int count = static_cast<int>(texts.size());
    // One entry more than there are choices: the last holds the line after the final choice, so
    // lineY(j + 1) is valid for every j. If line is 2 and the first of two choices takes two
    // lines, this ends as 2, 4, 5.
    std::vector<int> firstLine(texts.size() + 1);
    int widest = 0;
    int at = line;
    for (int j = 0; j < count; ++j) {
        firstLine[static_cast<size_t>(j)] = at;
        const DrawnText drawn =
            DrawTextString(e, texts[static_cast<size_t>(j)], column, at, sel.normalColour);
        at = drawn.nextLine;
        widest = std::max(widest, drawn.widest);
    }
    firstLine[texts.size()] = at;
    auto lineY = [&](int j) { return w.originY + firstLine[static_cast<size_t>(j)] * w.pitchY; };
    const int left = w.originX + column * w.pitchX;
    const int right = w.originX + (column + widest) * w.pitchX;
    // All choices share the width of the widest. The left edge itself does not count, which is why
    // the arrow keys aim at left + 1; a row belongs to one choice only, as the lower bound is
    // included and the upper is not.
    auto choiceAt = [&](int x, int y) {
        if (x <= left || x > right) return -1;
        for (int j = 0; j < count; ++j)
            if (y >= lineY(j) && y < lineY(j + 1)) return j;
        return -1;
    };

    int lit = -1;
    auto redraw = [&](int j, bool on) {
        DrawTextString(e, texts[static_cast<size_t>(j)], column, firstLine[static_cast<size_t>(j)],
                       on ? sel.highlightColour : sel.normalColour);
    };
    // Light(-1) only clears the highlight, without a sound. Staying on the same choice returns
    // early, so small pointer moves neither repeat the voice nor redraw.
    auto light = [&](int j) {
        if (j == lit) return;
        if (j >= 0) PlayVoice(e, sel.changeVoice);
        if (lit >= 0) redraw(lit, false);
        if (j >= 0) redraw(j, true);
        if (j >= 0) SpeakSelected(e, texts[static_cast<size_t>(j)]);
        lit = j;
    };

    // Clicks made before the choices were drawn must not pick one.
    e.platform.input.DropQueuedClicks();
    in.leftClicked = in.rightClicked = false;
    if (!e.window.modeKanade) e.platform.input.PostPointerMove();

    SpeakNewText(e);  // the question before the choices
    Wait wait(e, WaitAccepts::Player);
    // Set one interval back so the first key press acts at once; the unsigned difference stays
    // right even if the clock wraps.
    uint32_t lastKeyMove = e.platform.host.Now() - kKeyRepeatMs;
    for (;;) {
        if (wait.Turn(5) && count > 0) {
            // Up and Down move the pointer onto the next choice, wrapping.
            const uint32_t now = e.platform.host.Now();
            const bool up = KeyDown(e, "Up"), down = KeyDown(e, "Down");
            if ((up || down) && now - lastKeyMove >= kKeyRepeatMs) {
                lastKeyMove = now;
                // With three choices, Up from 0 goes to 2 and Down from 2 goes to 0. With none
                // lit, Up takes the last and Down the first.
                int next = up ? (lit <= 0 ? count - 1 : lit - 1)
                              : (lit < 0 || lit >= count - 1 ? 0 : lit + 1);
                // Only the pointer moves here; the highlight follows when the mouse-move message
                // is seen below, so keys and mouse share one path.
                e.platform.window.MovePointer(left + 1, lineY(next));
            }
            if (in.lastMessage == kMsgMouseMove) light(choiceAt(in.mouseX, in.mouseY));
            if (in.leftClicked) {
                in.leftClicked = false;  // a click over no choice is ignored
                if (lit >= 0) {
                    PlayVoice(e, sel.decisionVoice);
                    redraw(lit, false);
                    return lit;
                }
            }
            if (in.lastMessage == kMsgWheel && in.lastValue > 0) BacklogViewer(e);
            if (in.rightClicked || KeyDown(e, "Escape")) {
                // Waits for the key to be let go, or the same press would be seen again on a later
                // turn.
                while (KeyDown(e, "Escape"))
                    wait.Turn(5);
                in.rightClicked = false;
                if (lit >= 0) redraw(lit, false);
                // Nothing stays lit during the menu, so a click afterwards counts only once a
                // pointer move has lit a choice again.
                lit = -1;
                RightClickAction(e, MenuAction::RightClick);
                if (RightClickEndsWait(e)) return -1;
            }
        }
        AnimationStep(e);
    }
}

}  // namespace tolv
