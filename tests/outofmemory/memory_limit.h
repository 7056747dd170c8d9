#pragma once
// The allocator of the out-of-memory test programs. Each such program links memory_limit.cpp,
// which replaces the global operator new (and, through the linker's --wrap, the record pool's
// allocation, which does not go through it), so it runs as a program of its own.
//
// Memory "runs out" on the thread that limits it, from the n-th allocation after the limit is
// set: that allocation and every later one fail (operator new throws std::bad_alloc, the
// nothrow forms give null) until memory is given back, or only that one when it fails once.
// Other threads allocate as ever; a thread that ends with its limit set takes it with it.
namespace zbtest {

// Memory runs out after `allocations` more allocations of this thread (0: at the next one).
void LimitMemory(long allocations, bool once = false);
void UnlimitMemory();
// Since memory was last limited on this thread, an allocation has failed.
bool MemoryRanOut();

// The limit reaches operator new: false where a sanitizer's runtime keeps an operator new of its
// own, and tests of running out of memory must skip.
bool MemoryLimitWorks();

// Memory runs out after `allocations` more allocations while one lives.
class MemoryLimit {
public:
    explicit MemoryLimit(long allocations, bool once = false) { LimitMemory(allocations, once); }
    ~MemoryLimit() { UnlimitMemory(); }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
};

}  // namespace zbtest
