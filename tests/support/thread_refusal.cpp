#include "thread_refusal.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// Per thread, so that threads other tests or libraries make meanwhile are never refused.
thread_local bool refusing = false;
thread_local int allowedLeft = 0;
thread_local int refused = 0;

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

PthreadCreate RealPthreadCreate() {
    // The next definition after this program's: the C library's, or a sanitizer's that wraps it.
    static const PthreadCreate real = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    return real;
}

// The call comes from the C++ library: a std::thread being made.
bool FromStdThread(const void* caller) {
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libstdc++") != nullptr;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    if (refusing && FromStdThread(__builtin_return_address(0))) {
        if (allowedLeft == 0) {
            ++refused;
            return EAGAIN;  // what the C library answers at the thread limit
        }
        --allowedLeft;
    }
    const PthreadCreate real = RealPthreadCreate();
    if (real == nullptr) return ENOSYS;
    return real(thread, attributes, start, argument);
}

namespace zbtest {

RefusedThreads::RefusedThreads(int allowed) {
    refusing = true;
    allowedLeft = allowed < 0 ? 0 : allowed;
    refused = 0;
}

RefusedThreads::~RefusedThreads() {
    refusing = false;
    allowedLeft = 0;
}

int RefusedThreads::Refused() const { return refused; }

bool RefusedThreads::Available() {
    RefusedThreads refuse;
    try {
        std::thread probe([] {});
        probe.join();
        return false;
    } catch (const std::system_error&) {
        return refuse.Refused() == 1;
    }
}

}  // namespace zbtest
