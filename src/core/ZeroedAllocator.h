#pragma once
// ZeroedAllocator: memory from calloc, whose large blocks the system hands
// out as zero pages that cost nothing until they are touched; elements made
// without a value are not written, so a new bitmap is black without a pass
// over it, and a buffer the run never draws on is never paged in.
//
// Only fresh memory is zero: a vector that gives up elements and then grows
// again within its capacity would show the old bytes, so the vectors that use
// this allocator are cleared with assign(n, 0) when their memory is reused.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace tolv {

template <class T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() = default;
    template <class U>
    constexpr ZeroedAllocator(const ZeroedAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t /*n*/) noexcept { std::free(p); }

    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            ::new (static_cast<void*>(p)) U;  // left as calloc gave it: zero
        } else {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    }

    template <class U>
    bool operator==(const ZeroedAllocator<U>& /*other*/) const noexcept {
        return true;
    }
};

}  // namespace tolv
