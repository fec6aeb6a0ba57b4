/*
 * Builds the menu bar as a tree of items and edits it in place: it looks items up by identifier,
 * moves check marks, lists fonts, drops entries and turns script words into identifiers. Searching
 * and unticking walk the tree recursively, going into each popup's own items. The edits end in
 * Changed(), so code that alters the entries directly has to call it too, or a view cannot tell
 * that its copy is out of date.
 */
#include "engine/MenuBar.h"

#include <algorithm>

#include "core/Ascii.h"
#include "core/ShiftJis.h"

namespace tolv {
namespace {

MenuItem Item(const char* utf8, int id, bool checked = false) {
    return MenuItem{Utf8ToSjis(utf8), id, checked, {}, false};
}
MenuItem Popup(const char* utf8, std::vector<MenuItem> items) {
    return MenuItem{Utf8ToSjis(utf8), 0, false, std::move(items), true};
}

// The groups in which one check mark moves from item to item.
const std::vector<std::vector<int>>& Groups() {
    // The read-skip pair is listed although Resource() makes no such items, so a bar that does
    // hold them gets the same exclusive mark.
    static const std::vector<std::vector<int>> groups = {
        {kMenuFull, kMenuWindow},
        {kMenuClickPage, kMenuClickDefault},
        {kMenuTextSlow, kMenuTextMiddle, kMenuTextFast},
        {kMenuWaveOn, kMenuWaveOff},
        {kMenuCdOn, kMenuCdOff},
        {kMenuKidokuOn, kMenuKidokuOff},
    };
    return groups;
}

// Faces take the identifiers 0 to 179, so no other command may use that range.
bool IsFontItem(int id) {
    return id == kMenuFontDefault || (id >= 0 && id < 180);
}

MenuItem* FindIn(std::vector<MenuItem>& items, int id) {
    for (MenuItem& item : items) {
        // Popups made here carry identifier 0, which is also the first font's, so a popup is
        // searched but never matched itself. The pointer goes stale once items are added or
        // removed.
        if (!item.isPopup && item.id == id) return &item;
        if (MenuItem* inner = FindIn(item.popup, id)) return inner;
    }
    return nullptr;
}

void Uncheck(std::vector<MenuItem>& items, const std::vector<int>& ids) {
    for (MenuItem& item : items) {
        if (!item.isPopup && std::find(ids.begin(), ids.end(), item.id) != ids.end())
            item.checked = false;
        Uncheck(item.popup, ids);
    }
}

void UncheckFonts(std::vector<MenuItem>& items) {
    for (MenuItem& item : items) {
        if (!item.isPopup && IsFontItem(item.id)) item.checked = false;
        UncheckFonts(item.popup);
    }
}

}  // namespace

MenuBar MenuBar::Resource() {
    MenuBar bar;
    // The font popup must stay second, because start-up fills entries[1] with the faces. The marks
    // set here agree with the defaults in PlayerSettings, such as text speed choice 1, normal.
    bar.entries = {
        Popup("画面", {Item("フルスクリーン", kMenuFull), Item("ウィンドウ", kMenuWindow, true)}),
        Popup("フォント", {Item("デフォルト", kMenuFontDefault)}),
        Popup("表示形式",
              {Item("デフォルト", kMenuClickDefault, true), Item("一ページごと", kMenuClickPage)}),
        Popup("文字速度", {Item("低速", kMenuTextSlow), Item("普通", kMenuTextMiddle, true),
                           Item("高速", kMenuTextFast)}),
        Popup("ボリューム", {Item("オン", kMenuWaveOn, true), Item("オフ", kMenuWaveOff),
                             Item("ボリューム", kMenuVolume)}),
        Item("選択肢まで進む", kMenuSkip),
        Item("オートモード", kMenuAuto),
        Popup("CD-DA",
              {Item("演奏ドライブ選択", kMenuCdDrive),
               Popup("CD-DA再生", {Item("オン", kMenuCdOn, true), Item("オフ", kMenuCdOff)})}),
        Item("バージョン情報", kMenuVersion),
        Item("終了", kMenuEnd),
    };
    return bar;
}

MenuItem* MenuBar::Find(int id) {
    return FindIn(entries, id);
}

void MenuBar::Tick(int id) {
    if (IsFontItem(id)) {
        UncheckFonts(entries);
    } else {
        // Tick(40016) clears 40014, 40015 and 40016 here, and 40016 is checked again below. An
        // identifier in no group clears nothing.
        for (const std::vector<int>& group : Groups()) {
            if (std::find(group.begin(), group.end(), id) != group.end()) Uncheck(entries, group);
        }
    }
    // This has to follow the clearing, which takes the mark from this item too. If the item is not
    // on the bar, its group is left without a mark.
    if (MenuItem* item = Find(id)) item->checked = true;
    Changed();
}

void MenuBar::FillFonts(MenuItem& popup, const std::vector<std::string>& faces) {
    popup.popup.clear();
    for (size_t i = 0; i < faces.size(); ++i)
        popup.popup.push_back(MenuItem{faces[i], static_cast<int>(i), false, {}, false});
    popup.popup.push_back(MenuItem{Utf8ToSjis("デフォルト"), kMenuFontDefault, true, {}, false});
    Changed();
}

void MenuBar::TrimForGame() {
    for (size_t pos = 0; pos < 10 && pos < entries.size(); ++pos) {
        if (!entries[pos].isPopup && entries[pos].id == kMenuAuto) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(pos));
            Changed();
        }
        // Erasing the auto-mode entry moves the next one to pos, or leaves pos past the end, hence
        // the second bounds test. The volume item is removed only as the third of its popup.
        if (pos < entries.size() && entries[pos].isPopup && entries[pos].popup.size() > 2 &&
            !entries[pos].popup[2].isPopup && entries[pos].popup[2].id == kMenuVolume) {
            entries[pos].popup.erase(entries[pos].popup.begin() + 2);
            Changed();
        }
    }
}

int MenuKeyword(const std::string& word) {
    static const std::pair<const char*, int> table[] = {
        {"reset", kMenuReset},
        {"end", kMenuEnd},
        {"full", kMenuFull},
        {"window", kMenuWindow},
        {"version", kMenuVersion},
        {"skip", kMenuSkip},
        {"auto", kMenuAuto},
        {"cddrive", kMenuCdDrive},
        {"dwavevolume", kMenuVolume},
        {"waveon", kMenuWaveOn},
        {"waveoff", kMenuWaveOff},
        {"cdon", kMenuCdOn},
        {"cdoff", kMenuCdOff},
        {"textslow", kMenuTextSlow},
        {"textmiddle", kMenuTextMiddle},
        {"textfast", kMenuTextFast},
        {"clickdef", kMenuClickDefault},
        {"clickpage", kMenuClickPage},
        {"kidokuon", kMenuKidokuOn},
        {"kidokuoff", kMenuKidokuOff},
        {"textspeed", kMenuTextSpeed},
        {"autospeed", kMenuAutoSpeed},
    };
    const std::string lower = AsciiLower(word);
    for (const auto& [name, id] : table) {
        if (lower == name) return id;
    }
    // 0 is also the first font's identifier, so a caller must test for it before using the result
    // as a command.
    return 0;
}

}  // namespace tolv
