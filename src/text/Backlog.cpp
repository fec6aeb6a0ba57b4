#include "text/Backlog.h"

namespace tolv {
namespace {

// A page's text ends at its first NUL byte.
std::string UpToNul(const std::string& s) {
    return s.substr(0, s.find('\0'));
}

// Entry k counted from the newest (1); past the oldest, the oldest.
template <typename List>
std::string FromNewest(const List& list, int k) {
    if (list.empty()) return {};
    const size_t back = std::min(static_cast<size_t>(k), list.size());
    return list[list.size() - back];
}

}  // namespace

void Backlog::Append(char byte) {
    if (!recording) return;
    if (current_.size() < kPageBytes) current_.push_back(byte);
    closed_ = false;
}

void Backlog::CommitPage() {
    if (!recording || closed_) return;
    closed_ = true;
    std::string text = UpToNul(current_);
    current_.clear();
    if (!text.empty()) {
        pages_.push_back(std::move(text));
        ++committed_;
    }
    // A negative limit with no page left has nothing more to drop.
    if (!pages_.empty() && static_cast<int>(pages_.size()) > pageLimit) {
        pages_.pop_front();
        if (!tags_.empty()) tags_.pop_front();
    }
}

void Backlog::Clear() {
    pages_.clear();
    tags_.clear();
    current_.clear();
    closed_ = false;
    CommitPage();
}

void Backlog::Restore(std::deque<std::string> pages, std::deque<std::string> tags) {
    Clear();
    pages_ = std::move(pages);
    tags_ = std::move(tags);
}

std::optional<std::string> Backlog::Page(int k) const {
    if (k < 0) return std::nullopt;
    if (k == 0) return UpToNul(current_);
    return FromNewest(pages_, k);
}

std::optional<std::string> Backlog::Tag(int k) const {
    if (k < 0) return std::nullopt;
    if (k == 0) return std::string();
    return FromNewest(tags_, k);
}

}  // namespace tolv
