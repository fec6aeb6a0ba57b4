/*
 * Small helpers for picture commands: a sprite number is read and range-checked in one call, and
 * the text window is erased unless a standing-picture command runs in mode 2.
 */
#include "engine/graphics/PictureCommandSteps.h"

#include "engine/Engine.h"
#include "engine/text/TextDrawing.h"

namespace tolv {

int CheckSpriteNumber(Engine& e, int32_t n) {
    if (n < 0 || n >= Scene::kSprites) {
        ThrowScriptFault("エラー", Format("スプライト番号%dは0～999です。", n));
    }
    return n;
}

int ReadSpriteNumber(Engine& e) {
    return CheckSpriteNumber(e, e.lexer.ReadExpr());
}

void EraseForPictureCommand(Engine& e, bool standingPicture) {
    if (standingPicture && e.play.textWindow.eraseMode == 2) return;
    EraseTextWindow(e);
}

}  // namespace tolv
