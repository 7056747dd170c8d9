#include "recordpool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A record filled with a pattern of its own: any overlap with another live record shows as a
// changed pattern.
struct Held {
    unsigned char* bytes;
    std::size_t size;
    unsigned char mark;
};

bool Intact(const Held& h) {
    for (std::size_t i = 0; i < h.size; ++i)
        if (h.bytes[i] != static_cast<unsigned char>(h.mark + i)) return false;
    return true;
}

Held Take(std::size_t size, unsigned char mark) {
    auto* bytes = static_cast<unsigned char*>(zb::AllocateRecord(size));
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(mark + i);
    return {bytes, size, mark};
}

// Sizes of the records the list holds and around them, the heap's share (past 1 KiB) too.
const std::vector<std::size_t> kSizes = {1, 8, 15, 16, 17, 112, 184, 200, 216, 232, 360, 1023, 1024, 1025, 4000};

TEST(RecordPool, LiveRecordsNeverOverlapAndKeepTheirAlignment) {
    std::vector<Held> held;
    unsigned char mark = 1;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size : kSizes) {
            for (int k = 0; k < 50; ++k) held.push_back(Take(size, mark++));
        }
        // Every third record goes back, then new ones of other sizes take the freed room.
        std::vector<Held> kept;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (i % 3 == 0) {
                ASSERT_TRUE(Intact(held[i])) << "size " << held[i].size;
                zb::FreeRecord(held[i].bytes, held[i].size);
            } else {
                kept.push_back(held[i]);
            }
        }
        held = std::move(kept);
    }
    for (const Held& h : held) {
        EXPECT_TRUE(Intact(h)) << "size " << h.size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h.bytes) % alignof(std::max_align_t), 0u);
        zb::FreeRecord(h.bytes, h.size);
    }
}

// Workers make and drop copies of records while the main thread does: each thread's records
// stay its own.
TEST(RecordPool, ThreadsShareThePool) {
    constexpr int kThreads = 4;
    std::vector<int> broken(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &broken] {
            std::vector<Held> held;
            for (int i = 0; i < 4000; ++i) {
                held.push_back(Take(kSizes[static_cast<std::size_t>(i) % kSizes.size()],
                                    static_cast<unsigned char>(t * 64 + i)));
                if (i % 2 == 1) {
                    const Held h = held[held.size() / 2];
                    held.erase(held.begin() + static_cast<std::ptrdiff_t>(held.size() / 2));
                    if (!Intact(h)) ++broken[static_cast<std::size_t>(t)];
                    zb::FreeRecord(h.bytes, h.size);
                }
            }
            for (const Held& h : held) {
                if (!Intact(h)) ++broken[static_cast<std::size_t>(t)];
                zb::FreeRecord(h.bytes, h.size);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(broken, std::vector<int>(kThreads, 0));
}

// A class based on PooledRecord: new and delete go through the pool, also for a derived
// class deleted through its base.
struct Base : zb::PooledRecord {
    virtual ~Base() = default;
    std::uint64_t value = 1;
};
struct Derived final : Base {
    std::uint64_t more[20] = {};
};

TEST(RecordPool, PooledClassesAreMadeAndDeleted) {
    std::vector<std::unique_ptr<Base>> records;
    for (int i = 0; i < 1000; ++i) {
        if (i % 2 == 0) {
            records.push_back(std::make_unique<Base>());
        } else {
            auto derived = std::make_unique<Derived>();
            derived->more[19] = static_cast<std::uint64_t>(i);
            records.push_back(std::move(derived));
        }
        records.back()->value = static_cast<std::uint64_t>(i);
    }
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(records[static_cast<std::size_t>(i)]->value, static_cast<std::uint64_t>(i));
        if (i % 2 == 1) {
            EXPECT_EQ(static_cast<Derived&>(*records[static_cast<std::size_t>(i)]).more[19], static_cast<std::uint64_t>(i));
        }
    }
    records.clear();

#if defined(ZB_RECORDS_ON_HEAP)
    GTEST_SKIP() << "Under the address sanitizer records come from the heap, which promises no reuse";
#else
    // What the pool promises and the heap would not: a record freed (through its base, so with
    // its own size) is given out again for the next record of that size, both ways between new
    // and the pool's functions.
    Base* freed = new Derived;
    void* const place = freed;
    delete freed;
    void* const again = zb::AllocateRecord(sizeof(Derived));
    EXPECT_EQ(again, place);
    zb::FreeRecord(again, sizeof(Derived));
    const auto made = std::make_unique<Derived>();
    EXPECT_EQ(static_cast<void*>(made.get()), again);
#endif
}

}  // namespace
