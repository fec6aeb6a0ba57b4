#pragma once
// Going back a page: the save points of the pages read last, kept in memory
// as the bytes a save would write when the page was left, so that going back
// is exactly a load of that page's save point. Nothing of it reaches the
// slots or the global data; a restart, a definereset, a load and saveoff
// forget it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "core/Surface.h"

namespace tolv {

class Engine;

struct PageHistory {
    // At least this many pages are kept, and more while they fit the budget.
    static constexpr size_t kPages = 100;
    static constexpr size_t kBudgetBytes = size_t{64} << 20;

    struct Page {
        std::string save;                       // the save point's bytes
        std::optional<Surface> backgroundCopy;  // what a *bgcpy background showed
        size_t Bytes() const;
    };
    std::deque<Page> pages;  // oldest first
    size_t bytes = 0;
    uint64_t committedAtRecord = 0;  // the backlog's count when the save point was recorded
    bool loading = false;            // a load records its own save point: not a page left
    bool cut = false;                // saveoff: the save point now is out of reach too

    void Push(Page page);
    void Clear();
};

// Called as a new save point is recorded: the page being left joins the
// history when the player read a page on it.
void KeepPageForGoingBack(Engine& e);
// Goes back one page: loads the last page kept and takes it off. False when
// there is none (the start of play, or after a load, a definereset or
// saveoff).
bool GoBackOnePage(Engine& e);
// Forgets every page kept.
void ForgetPages(Engine& e);
// saveoff: forgets every page kept and the page read now as well.
void CutPagesHere(Engine& e);

}  // namespace tolv
