#include "memory_limit.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before memory runs out; negative: it never does. Constant-initialised, so
// reading it needs no allocation, even before main.
thread_local long t_allocationsLeft = -1;
// Memory comes back after the one allocation that failed.
thread_local bool t_once = false;
thread_local bool t_ranOut = false;

bool OutOfMemory() {
    if (t_allocationsLeft < 0) return false;
    if (t_allocationsLeft == 0) {
        if (t_once) t_allocationsLeft = -1;
        t_ranOut = true;
        return true;
    }
    --t_allocationsLeft;
    return false;
}

void* Allocate(std::size_t size) {
    if (OutOfMemory()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// g++ sees malloc in the inlined operator new and free in operator delete and takes them for a
// mismatch; they are a pair here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// zb::AllocateRecord(std::size_t), renamed by the linker's --wrap.
extern "C" void* __real__ZN2zb14AllocateRecordEm(std::size_t bytes);
extern "C" void* __wrap__ZN2zb14AllocateRecordEm(std::size_t bytes) {
    if (OutOfMemory()) throw std::bad_alloc();
    return __real__ZN2zb14AllocateRecordEm(bytes);
}

namespace zbtest {

void LimitMemory(long allocations, bool once) {
    t_allocationsLeft = allocations;
    t_once = once;
    t_ranOut = false;
}

void UnlimitMemory() {
    t_allocationsLeft = -1;
    t_once = false;
}

bool MemoryRanOut() { return t_ranOut; }

bool MemoryLimitWorks() {
    const MemoryLimit none(0);
    try {
        // Called, not a new-expression, which the compiler may leave out.
        void* volatile block = ::operator new(16);
        ::operator delete(block);
    } catch (const std::bad_alloc&) {
        return true;
    }
    return false;
}

}  // namespace zbtest
