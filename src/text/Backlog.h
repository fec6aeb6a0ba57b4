#pragma once
// The backlog: the text of the pages the player has read, and the tag log.
// The display statements append each character they draw; a page wait,
// textclear, textcommit and the like commit the page.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace tolv {

class Backlog {
  public:
    static constexpr size_t kPageBytes = 4999;  // room is kept for the NUL that ends a page

    // AppendBacklog: one byte of the current page, while recording.
    void Append(char byte);
    // CommitPage: the current page joins the pages (unless it is empty or
    // was committed already); the oldest page and tag go past the limit.
    void CommitPage();
    // ClearBacklog: no pages, no tags, an empty current page, then a commit.
    void Clear();
    void AddTag(std::string tag) { tags_.push_back(std::move(tag)); }
    // k = 0 the current page, 1 the newest committed, beyond the count the
    // oldest (empty when there are none); nullopt for k < 0.
    std::optional<std::string> Page(int k) const;
    // The tag log counted the same way; k = 0 gives an empty text.
    std::optional<std::string> Tag(int k) const;
    // BacklogHolds: at least n pages.
    bool Holds(int n) const { return n <= static_cast<int>(pages_.size()); }

    bool recording = false;  // lookbackon / lookbackoff
    int pageLimit = 16;      // maxkaisoupage, given at each start of a play

    // A loaded game's pages and tags, oldest first, after a Clear.
    void Restore(std::deque<std::string> pages, std::deque<std::string> tags);
    const std::deque<std::string>& Pages() const { return pages_; }
    const std::deque<std::string>& Tags() const { return tags_; }
    size_t PageCount() const { return pages_.size(); }
    size_t TagCount() const { return tags_.size(); }
    const std::string& CurrentPage() const { return current_; }
    // How many pages were committed since the play began, those dropped
    // past the limit too.
    uint64_t Committed() const { return committed_; }

  private:
    std::deque<std::string> pages_;  // oldest first
    std::deque<std::string> tags_;
    std::string current_;
    bool closed_ = false;
    uint64_t committed_ = 0;
};

}  // namespace tolv
