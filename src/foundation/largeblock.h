#pragma once
// Memory for large, long-lived tables (the rows of a loaded catalogue). Blocks are whole
// multiples of 2 MiB, aligned to 2 MiB, and the system is asked to back them with huge pages
// where it offers them: loading a big file then touches a few hundred pages instead of tens of
// thousands, and page faults no longer dominate a first load. Small requests are not worth it:
// use the ordinary heap for them.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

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

// The heap's allocator, except that a vector's resize leaves new elements default-initialised
// (trivial ones unwritten): a large array filled afterwards, perhaps by several threads, is
// not written twice, and its pages are first touched by the threads that fill them.
template <typename T>
struct NoInitAllocator : std::allocator<T> {
    NoInitAllocator() = default;
    template <typename U>
    NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
    template <typename U>
    struct rebind {
        using other = NoInitAllocator<U>;
    };
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

}  // namespace zb
