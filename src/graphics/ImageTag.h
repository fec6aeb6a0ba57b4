#pragma once
// Image tags: how a picture named in a command is drawn and cut into cells,
// written before its file name (":a/3,100,0;button.bmp"), and loading the
// picture a tag names.
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Surface.h"

namespace tolv {

class Engine;

struct ImageTag {
    bool placeholder = false;  // "*": no file
    bool modeGiven = false;
    TransparencyMode mode = TransparencyMode::LeftUp;
    int keyRed = 0, keyGreen = 0, keyBlue = 0;  // ":#rrggbb"
    int keyIndex = 0;                           // ":!n"
    bool cellsGiven = false;
    int cellCount = 1;
    int cellWait = 0;  // -1: cellWaits
    std::vector<int> cellWaits;
    int animationMode = 0;
    std::string file;
};

// Reads a tag's ":" section and file name; false when it is malformed.
bool ParseImageTag(std::string_view tag, ImageTag& out);

// LoadTaggedPicture: the picture a tag names into `s`, with the tag's mode
// and cells. Loading the tag `s` already holds only rewinds its animation.
// A missing file is the error "ファイル%sを開けません。", or with `quiet` a
// 2 x 2 black picture.
void LoadTaggedPicture(Engine& e, const std::string& tag, Surface& s, bool quiet = false);

}  // namespace tolv
