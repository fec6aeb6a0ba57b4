/*
 * Carries out the player's own menu: going back a page, quick save and load, copying the page, and
 * passing the text to a file or a speech service. MakePlayerAidsMenu builds the entries and
 * RunPlayerAid acts on their ids, with the two switches kept in e.aids and mirrored as ticks. Text
 * comes from the backlog in Shift-JIS and leaves as UTF-8. SpeakNewText reads out what lies beyond
 * spokenUpTo, and CommitBacklogPage sets that offset back to 0 when a page ends.
 */
#include "engine/ui/PlayerAids.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/MenuBarActions.h"
#include "engine/persist/PageHistory.h"
#include "engine/persist/SaveFiles.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

constexpr const char* kQuickSave = "quicksave";

MenuItem Aid(const char* utf8, const char* key, int id, bool checked = false) {
    // The key shows in the item's key column: "text<TAB>key".
    return MenuItem{Utf8ToSjis(utf8) + "\t" + key, id, checked, {}, false};
}

// The text is recorded in spoken before it goes to the host, whether or not the host manages to
// speak it.
void Say(Engine& e, const std::string& utf8) {
    if (utf8.empty()) return;
    e.aids.spoken.push_back(utf8);
    e.platform.host.Speak(utf8);
}

void Notice(Engine& e, const char* utf8) {
    e.platform.dialogs.MessageBox("Tolvarine", utf8, BoxButtons::Ok, BoxIcon::Information);
}

// Appends one page to the hook's file or pipe. A pipe with no reader, or
// one whose reader does not keep up, loses the page rather than holding the
// game up.
void WriteToTextHook(const PlayerAids& aids, const std::string& utf8) {
    // Opened afresh for each page, so a reader may come and go between pages. With O_NONBLOCK,
    // opening a pipe that has no reader fails at once instead of blocking.
    const int fd = ::open(aids.textHookPath.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string line = utf8 + "\n";
    size_t done = 0;
    // One write may take only part of the line, so it goes on from done. An interrupted call is
    // tried again; any other failure, a full pipe included, drops the rest.
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fd);
}

// Needs the menu built by MakePlayerAidsMenu, since front() on an empty list is undefined.
void Tick(Engine& e, int id, bool on) {
    for (MenuItem& item : e.aids.menu.front().popup) {
        if (item.id == id) item.checked = on;
    }
    ++e.aids.menuVersion;
    ShowMenuBar(e);
}

}  // namespace

void MakePlayerAidsMenu(Engine& e) {
    PlayerAids& a = e.aids;
    // Replaces the whole menu and takes the ticks from the current switches, so building it again
    // keeps their state.
    a.menu = {MenuItem{Utf8ToSjis("プレイヤー"),
                       0,
                       false,
                       {Aid("前のページに戻る", "Shift+B", kAidBack),
                        Aid("クイックセーブ", "Shift+S", kAidQuickSave),
                        Aid("クイックロード", "Shift+L", kAidQuickLoad),
                        Aid("ページの文をコピー", "Shift+C", kAidCopyPage),
                        Aid("文を書き出す", "Shift+H", kAidTextHook, a.textHookOn),
                        Aid("読み上げ", "Shift+V", kAidVoice, a.voiceOn)},
                       true}};
    ++a.menuVersion;
}

// True means the id belongs to this menu, even if the action itself failed; false leaves the id to
// the caller.
bool RunPlayerAid(Engine& e, int id) {
    PlayerAids& a = e.aids;
    switch (id) {
        case kAidBack:
            if (GoBackOnePage(e)) e.requests.loadNotice = true;
            return true;
        case kAidQuickSave: {
            // What getret reads stays the script's own.
            const int32_t shared = e.defs.sharedReturn.value;
            SaveGameAs(e, kQuickSave);
            e.defs.sharedReturn.value = shared;
            return true;
        }
        case kAidQuickLoad: {
            const auto path =
                PathForReading(e.writes, e.gameFolder, SaveFileName(e, kQuickSave, ".dat"));
            std::error_code ec;
            // Looked for first so that a missing quick save gets its own message. With ec given, a
            // file system error counts as missing instead of throwing.
            if (!std::filesystem::exists(path, ec)) {
                Notice(e, "クイックセーブがありません。");
            } else if (LoadGameAs(e, kQuickSave)) {
                e.requests.loadNotice = true;
            }
            return true;
        }
        case kAidCopyPage: {
            // Between pages the current one is empty, so the last committed page is copied
            // instead.
            const Backlog& b = e.play.backlog;
            const std::string page =
                b.CurrentPage().empty() && b.PageCount() > 0 ? b.Pages().back() : b.CurrentPage();
            a.copied = PageTextForReaders(page);
            e.platform.host.SetClipboard(a.copied);
            return true;
        }
        case kAidTextHook:
            if (a.textHookPath.empty()) a.textHookPath = PathForWriting(e.writes, "texthook.txt");
            a.textHookOn = !a.textHookOn;
            Tick(e, id, a.textHookOn);
            return true;
        case kAidVoice:
            a.voiceOn = !a.voiceOn;
            // Speaking an empty text tests whether the service answers. If not, the switch goes
            // back off before Tick, so the menu shows no tick.
            if (a.voiceOn && !e.platform.host.Speak("")) {
                a.voiceOn = false;
                Notice(e, "読み上げのサービス（speech-dispatcher）がありません。");
            }
            // Text already on the page counts as read; only what is added from now on is spoken.
            a.spokenUpTo = e.play.backlog.CurrentPage().size();
            Tick(e, id, a.voiceOn);
            return true;
        default:
            return false;
    }
}

std::string PageTextForReaders(const std::string& sjisPage) {
    // The backlog keeps ruby as "(base/reading)"; readers want
    // "base(reading)". Shift-JIS trail bytes are never '(', '/' or ')'.
    std::string out;
    for (size_t i = 0; i < sjisPage.size(); ++i) {
        if (sjisPage[i] == '(') {
            const size_t slash = sjisPage.find('/', i + 1);
            const size_t close = sjisPage.find(')', i + 1);
            const size_t open = sjisPage.find('(', i + 1);
            // Ruby needs a slash before the closing bracket and no further "(" inside. "A(b/c)D"
            // becomes "Ab(c)D", while "(note) a/b" stays as it is. In "(x(b/c)" the first bracket
            // is copied plainly and the second is converted.
            if (slash != std::string::npos && close != std::string::npos && slash < close &&
                (open == std::string::npos || open > close)) {
                out += sjisPage.substr(i + 1, slash - i - 1) + "(" +
                       sjisPage.substr(slash + 1, close - slash - 1) + ")";
                // The loop's own ++i then steps past the ")".
                i = close;
                continue;
            }
        }
        out += sjisPage[i];
    }
    // Converted once at the end, because the loop copies single bytes and may be halfway through a
    // two-byte character.
    return SjisToUtf8(out);
}

void CommitBacklogPage(Engine& e) {
    Backlog& b = e.play.backlog;
    // The counts before and after show whether CommitPage really added a page; without this check
    // the hook could be sent the previous page a second time.
    const uint64_t before = b.Committed();
    b.CommitPage();
    e.aids.spokenUpTo = 0;
    if (b.Committed() == before || !e.aids.textHookOn) return;
    WriteToTextHook(e.aids, PageTextForReaders(b.Pages().back()));
}

void SpeakNewText(Engine& e) {
    PlayerAids& a = e.aids;
    const std::string& page = e.play.backlog.CurrentPage();
    // An offset beyond the end means the page has been replaced by a shorter one, so reading
    // starts from its beginning.
    if (a.spokenUpTo > page.size()) a.spokenUpTo = 0;
    if (!a.voiceOn || a.spokenUpTo == page.size()) return;
    std::string fresh = PageTextForReaders(page.substr(a.spokenUpTo));
    // The offset counts Shift-JIS bytes of the page, not of the converted text, whose length
    // differs. With 25 of 40 bytes spoken, the last 15 are read and the offset becomes 40.
    a.spokenUpTo = page.size();
    Say(e, fresh);
}

// Leaves spokenUpTo alone, since a choice's text is passed in directly and not taken from the
// page.
void SpeakSelected(Engine& e, const std::string& sjisText) {
    if (e.aids.voiceOn) Say(e, SjisToUtf8(sjisText));
}

}  // namespace tolv
