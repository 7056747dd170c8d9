/*
 * Takes large blocks straight from the system in whole 2 MiB units. On Linux it maps one unit
 * extra and trims the ends to reach alignment; elsewhere it uses aligned_alloc. Freeing recomputes
 * the rounded size from the caller's byte count, so that count must match the allocation's.
 */
#include "largeblock.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zb {

namespace {

std::size_t WholeUnits(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    // Zero bytes becomes one, so even an empty request gets a whole unit, and 3 MiB rounds to 4
    // MiB. The bound keeps the rounding and the extra mapped unit from wrapping around.
    if (bytes > static_cast<std::size_t>(-1) / 2 - kLargeBlockUnit) throw std::bad_alloc();
    return (bytes + kLargeBlockUnit - 1) / kLargeBlockUnit * kLargeBlockUnit;
}

}  // namespace

#if defined(__linux__)

void* AllocateLargeBlock(std::size_t bytes) {
    const std::size_t size = WholeUnits(bytes);
    // One unit more than needed, then the unaligned ends go back: huge pages need alignment.
    void* raw = ::mmap(nullptr, size + kLargeBlockUnit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargeBlockUnit - 1) / kLargeBlockUnit * kLargeBlockUnit;
    if (aligned > start) ::munmap(raw, aligned - start);
    // Example: a 4 MiB block mapped at 1 MiB spans 1 to 7 MiB; aligned is 2 MiB, and the 1 MiB
    // head and the 6 to 7 MiB tail are unmapped.
    const std::uintptr_t tail = start + size + kLargeBlockUnit - (aligned + size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the block works the same, with more page faults.
    (void)::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
    if (block != nullptr) ::munmap(block, WholeUnits(bytes));
}

#else

void* AllocateLargeBlock(std::size_t bytes) {
    void* block = std::aligned_alloc(kLargeBlockUnit, WholeUnits(bytes));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void FreeLargeBlock(void* block, std::size_t) noexcept { std::free(block); }

#endif

}  // namespace zb
