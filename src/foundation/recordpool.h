#pragma once
// Memory for the small records a star list holds by the hundred thousand (systems, components,
// name sets, locations, photometry, estimators). They are cut from large blocks
// (largeblock.h), which the system backs with huge pages where it can: a fresh process that
// opens a large list then faults in a few hundred pages instead of tens of thousands, and the
// records carry no heap header. A freed record's memory is kept for the next record of its
// size; the blocks stay for the life of the process. Any thread may allocate and free.
// Under the address sanitizer the records come from the ordinary heap, so that it still
// checks every one of them.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZB_RECORDS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZB_RECORDS_ON_HEAP 1
#endif
#endif

namespace zb {

// bytes > 0; the same count frees it.
void* AllocateRecord(std::size_t bytes);
void FreeRecord(void* record, std::size_t bytes) noexcept;

// Base of a record class whose objects new and delete take from the pool. As with any class,
// deleting through a base pointer needs a virtual destructor (which passes the right size).
struct PooledRecord {
    static void* operator new(std::size_t bytes) { return AllocateRecord(bytes); }
    static void operator delete(void* record, std::size_t bytes) noexcept { FreeRecord(record, bytes); }
};

}  // namespace zb
