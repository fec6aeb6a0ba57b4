#pragma once
// The steps the background, standing-picture and sprite commands share: the
// sprite number checked, the text window taken off before a picture changes.
#include <cstdint>

namespace tolv {

class Engine;

// A sprite number outside 0-999 is a script error; the number otherwise.
int CheckSpriteNumber(Engine& e, int32_t n);
// Reads a sprite number and checks it.
int ReadSpriteNumber(Engine& e);
// Takes the text window off the screen before a picture command changes it,
// as erasetextwindow says; in mode 2 the standing-picture commands leave it.
void EraseForPictureCommand(Engine& e, bool standingPicture = false);

}  // namespace tolv
