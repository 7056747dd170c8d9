#pragma once
// Threads that cannot be made, as when the process has reached its thread limit: while a
// RefusedThreads lives, every std::thread the calling thread tries to make is refused (it throws
// std::system_error, "Resource temporarily unavailable"), after the first `allowed`. Threads made
// from other threads, or by Qt (whose painting waits for threads of its own), are not refused.
// The test program's pthread_create does the refusing and hands every other call to the C
// library's (or a sanitizer's) own.
namespace zbtest {

class RefusedThreads {
public:
    explicit RefusedThreads(int allowed = 0);
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;

    // Threads refused so far.
    int Refused() const;

    // The refusal reaches std::thread in this program (false in a build where pthread_create
    // cannot be replaced, such as a static one): a test that needs it skips otherwise.
    static bool Available();
};

}  // namespace zbtest
