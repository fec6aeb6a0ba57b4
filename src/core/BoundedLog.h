#pragma once
// A record that keeps only its newest entries, so that a run that shows
// boxes or text in a loop does not fill memory; it counts what it let go.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <utility>

namespace tolv {

template <typename T>
class BoundedLog {
  public:
    static constexpr size_t kDefaultCapacity = 10000;
    explicit BoundedLog(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    void push_back(T value) {
        if (capacity_ == 0) {
            ++dropped_;
            return;
        }
        if (entries_.size() == capacity_) {
            entries_.pop_front();
            ++dropped_;
        }
        entries_.push_back(std::move(value));
    }
    template <typename... Args>
    void emplace_back(Args&&... args) {
        push_back(T(std::forward<Args>(args)...));
    }
    void clear() {
        entries_.clear();
        dropped_ = 0;
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const T& operator[](size_t i) const { return entries_[i]; }
    const T& back() const { return entries_.back(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // Entries let go to keep within the capacity.
    size_t dropped() const { return dropped_; }

    template <typename Range>
    bool operator==(const Range& other) const {
        return std::equal(entries_.begin(), entries_.end(), other.begin(), other.end());
    }

  private:
    std::deque<T> entries_;
    size_t capacity_;
    size_t dropped_ = 0;
};

}  // namespace tolv
