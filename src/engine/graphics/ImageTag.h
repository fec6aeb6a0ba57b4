#pragma once
// Image tags: how a picture named in a command is drawn and cut into cells,
// written before its file name ("<b128>:a/3,100,0;button.bmp"), string
// pictures (":s/24,24,0;#ffffff#ffff00Start"), and loading what a tag names.
#include <string>
#include <string_view>
#include <vector>

#include "core/Surface.h"

namespace tolv {

class Engine;

struct ImageTag {
    bool placeholder = false;       // "*": no file
    int brightness = -1;            // <b n>; -1 none
    int factors[3] = {-1, -1, -1};  // <rgb r,g,b>: red, green, blue; -1 none
    bool modeGiven = false;
    TransparencyMode mode = TransparencyMode::LeftUp;
    int keyRed = 0, keyGreen = 0, keyBlue = 0;  // ":#rrggbb"
    int keyIndex = 0;                           // ":!n"
    std::string mask;                           // ":m" file
    bool stringPicture = false;                 // ":s"
    bool cellsGiven = false;
    int cellCount = 1;
    int cellWait = 0;  // -1: cellWaits
    std::vector<int> cellWaits;
    int animationMode = 0;
    std::string file;  // or, for ":s", the rest of the tag
};

// Reads a tag; false when it is malformed.
bool ParseImageTag(std::string_view tag, ImageTag& out);

// LoadTaggedPicture: the picture a tag names into `s`, with the tag's mode,
// cells and tint. Loading the tag `s` already holds only rewinds its
// animation. A missing file is an error unless noloaderror or jpegmode is
// on (`s` is left empty) or the load is `quiet` (a 2 x 2 black picture).
void LoadTaggedPicture(Engine& e, const std::string& tag, Surface& s, bool quiet = false);

// LoadPicture: LoadTaggedPicture, then under jpegmode a second try with the
// name's ".bmp" read as ".jpg".
void LoadPicture(Engine& e, const std::string& tag, Surface& s, bool quiet = false);

}  // namespace tolv
