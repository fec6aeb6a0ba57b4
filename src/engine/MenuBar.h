#pragma once
// The menu bar as the engine keeps it: the resource menu IDR_MENU, the
// script's customised bar, check marks and groups. The desktop shows it; the
// menu commands and the script work on this model, so they run headless too.
#include <string>
#include <vector>

#include "platform/MenuItem.h"

namespace tolv {

class MenuBar {
  public:
    // The resource menu with its ten entries.
    static MenuBar Resource();

    std::vector<MenuItem> entries;
    int version = 0;  // grows with every change, so a view knows to rebuild

    // The item with this identifier anywhere in the bar, or null.
    MenuItem* Find(int id);
    // Checks the item and takes the check from the rest of its group.
    void Tick(int id);
    // The font items: their identifiers are indices of the platform's font faces, with 40004 at the
    // end.
    void FillFonts(MenuItem& popup, const std::vector<std::string>& faces);
    // Removes what the game does not use unless extendedMenu: the auto-mode
    // entry and the volume dialog.
    void TrimForGame();
    void Changed() { ++version; }
};

// The command identifiers of the menu.
enum MenuCommand {
    kMenuEnd = 40001,
    kMenuFull = 40002,
    kMenuWindow = 40003,
    kMenuFontDefault = 40004,
    kMenuVersion = 40005,
    kMenuSkip = 40006,
    kMenuClickPage = 40007,
    kMenuClickDefault = 40008,
    kMenuTextSlow = 40014,
    kMenuTextMiddle = 40015,
    kMenuTextFast = 40016,
    kMenuWaveOn = 40017,
    kMenuWaveOff = 40018,
    kMenuAuto = 40019,
    kMenuCdDrive = 40020,
    kMenuCdOn = 40021,
    kMenuCdOff = 40022,
    kMenuVolume = 40024,
    kMenuKidokuOn = 40025,
    kMenuKidokuOff = 40026,
    kMenuReset = 40028,
    kMenuToggleFull = 40029,
    kMenuTextSpeed = 40030,
    kMenuAutoSpeed = 40031,
};

// The identifier of an insertmenu keyword (any case), or 0.
int MenuKeyword(const std::string& word);

}  // namespace tolv
