/*
 * Keeps a stack of save points as bytes so the game can step back a page at a time. Recording
 * pushes at the back, going back pops and loads from there, and a running byte total decides when
 * the oldest pages are dropped.
 */
#include "engine/persist/PageHistory.h"

#include "engine/Engine.h"
#include "engine/persist/SaveFiles.h"

namespace tolv {

size_t PageHistory::Page::Bytes() const {
    return save.capacity() + (backgroundCopy ? backgroundCopy->pixels.capacity() : 0);
}

void PageHistory::Push(Page page) {
    bytes += page.Bytes();
    pages.push_back(std::move(page));
    // Both conditions must hold: the newest kPages pages stay even over the budget, and more stay
    // while they fit.
    while (pages.size() > kPages && bytes > kBudgetBytes) {
        bytes -= pages.front().Bytes();
        pages.pop_front();
    }
}

void PageHistory::Clear() {
    pages.clear();
    bytes = 0;
}

void KeepPageForGoingBack(Engine& e) {
    PageHistory& h = e.play.pages;
    const uint64_t committed = e.play.backlog.Committed();
    // Statements at the top of a page record again and again: only a save
    // point whose page was read and committed since is a page to go back to.
    const bool pageRead = committed != h.committedAtRecord;
    h.committedAtRecord = committed;
    const bool cut = h.cut;
    // A cut lasts for one call, even when that call would have kept nothing anyway.
    h.cut = false;
    if (h.loading || !pageRead || cut) return;
    PageHistory::Page page;
    page.save = SavePointBytes(e);
    if (page.save.empty()) return;
    page.save.shrink_to_fit();
    if (e.play.scene.backgroundName == "*bgcpy") page.backgroundCopy = e.screen.background;
    h.Push(std::move(page));
}

bool GoBackOnePage(Engine& e) {
    PageHistory& h = e.play.pages;
    if (h.pages.empty()) return false;
    PageHistory::Page page = std::move(h.pages.back());
    h.pages.pop_back();
    h.bytes -= page.Bytes();
    // While set, a KeepPageForGoingBack call made during the load pushes nothing.
    h.loading = true;
    const bool loaded =
        LoadSaveBytes(e, page.save, page.backgroundCopy ? &*page.backgroundCopy : nullptr);
    h.loading = false;
    h.committedAtRecord = e.play.backlog.Committed();
    return loaded;
}

void CutPagesHere(Engine& e) {
    ForgetPages(e);
    e.play.pages.cut = true;
}

void ForgetPages(Engine& e) {
    e.play.pages.Clear();
    // Until another commit changes the count, the next save point records no page.
    e.play.pages.committedAtRecord = e.play.backlog.Committed();
}

}  // namespace tolv
