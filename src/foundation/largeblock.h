#pragma once
// Memory for large, long-lived tables (the rows of a loaded catalogue). Blocks are whole
// multiples of 2 MiB, aligned to 2 MiB, and the system is asked to back them with huge pages
// where it offers them: loading a big file then touches a few hundred pages instead of tens of
// thousands, and page faults no longer dominate a first load. Small requests are not worth it:
// use the ordinary heap for them.
#include <cstddef>
#include <new>

namespace zb {

inline constexpr std::size_t kLargeBlockUnit = std::size_t{2} << 20;

// At least bytes of memory (rounded up to whole units), taken straight from the system (not
// from the heap); throws std::bad_alloc. Freed with the same byte count.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

// An allocator for a container reserved once to a large size (a vector that is reserved and
// never grows, or chunks of rows).
template <typename T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace zb
