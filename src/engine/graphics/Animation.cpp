/*
 * Moves animated sprites, layers and standing pictures on and redraws when something changed.
 * AnimationStep reads the clock once, lets AdvanceCell or TickLayerDue decide for each shown item,
 * gathers the changed areas in the screen's update rectangle, then composes and shows that area
 * once.
 */
#include "engine/graphics/Animation.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/plugin/PluginCalls.h"

namespace tolv {

// A cellWait other than -1 holds for all cells. With -1 and no list, the cast gives 0xFFFFFFFF, a
// wait that never runs out.
uint32_t CurrentCellWait(const Surface& s) {
    if (s.cellWait != -1 || s.cellWaits.empty()) return static_cast<uint32_t>(s.cellWait);
    // A cell out of range (other modes) keeps the last cell's wait.
    const size_t cell =
        std::min(static_cast<size_t>(std::max(s.currentCell, 0)), s.cellWaits.size() - 1);
    return static_cast<uint32_t>(s.cellWaits[cell]);
}

CellAdvance AdvanceCell(Surface& s, uint32_t now) {
    if (s.cellCount <= 1) return CellAdvance::NotDue;
    // The wait must be exceeded: with clock 1000 and wait 100, 1100 is too early and 1101 is due.
    // Unsigned subtraction survives the clock's wrap.
    if (now - s.animationClock <= CurrentCellWait(s)) return CellAdvance::NotDue;
    s.currentCell += s.animationStep;
    if (s.currentCell < 0 || s.currentCell >= s.cellCount) {
        switch (s.animationMode) {
            case 0:
                s.currentCell = 0;
                break;
            case 1:
                s.currentCell = s.cellCount - 1;
                return CellAdvance::Stopped;
            case 2:
                s.animationStep = -s.animationStep;
                // With 4 cells, 3 steps to 4, the step turns to -1, and 4 - 2 gives 2, so the end
                // cell is not shown twice.
                s.currentCell += 2 * s.animationStep;
                break;
            default:
                break;
        }
    }
    s.animationClock = now;
    return CellAdvance::Changed;
}

void AnimationStep(Engine& e) {
    const uint32_t now = e.platform.host.Now();
    Scene& scene = e.play.scene;
    bool changed = false;
    for (int n = 0; n < Scene::kSprites; ++n) {
        SpriteSlot& s = scene.sprites[static_cast<size_t>(n)];
        if (!s.visible || s.name.empty()) continue;
        if (s.name[0] == '*') {
            // A shown layer ticks; its Timer may ask for the whole screen.
            const int layer = LayerOfSpriteName(s.name);
            if (layer >= 0 && TickLayerDue(e, layer, now)) {
                e.screen.AddWholeScreen();
                changed = true;
            }
            continue;
        }
        if (s.picture.cellCount <= 1) continue;
        if (AdvanceCell(s.picture, now) != CellAdvance::Changed) continue;
        AddSpriteRect(e, n);
        changed = true;
    }
    for (StandingPicture& p : scene.standing) {
        if (p.name.empty() || AdvanceCell(p.picture, now) != CellAdvance::Changed) continue;
        AddPictureRect(e, p.x, p.y, p.picture);
        changed = true;
    }
    if (!changed) return;
    const Rect r = e.screen.updateRect;
    ComposeScreen(e, &r);
    RunEffect(e, 1, 0, "", &r);
}

}  // namespace tolv
