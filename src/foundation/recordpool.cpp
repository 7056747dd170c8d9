#include "recordpool.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <new>

#include "largeblock.h"

namespace zb {

namespace {

// Sizes are rounded up to whole grains, which keeps every record aligned for any type.
constexpr std::size_t kGrain = alignof(std::max_align_t);
// Larger records are rare enough for the heap.
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kLargestBlock = std::size_t{32} << 20;

class Pool {
public:
    void* Allocate(std::size_t bytes) {
        const std::size_t index = (bytes + kGrain - 1) / kGrain - 1;
        std::lock_guard<std::mutex> lock(mutex_);
        if (FreeNode* node = free_[index]) {
            free_[index] = node->next;
            return node;
        }
        const std::size_t size = (index + 1) * kGrain;
        if (left_ < size) TakeBlock();
        void* record = next_;
        next_ += size;
        left_ -= size;
        return record;
    }

    void Free(void* record, std::size_t bytes) noexcept {
        const std::size_t index = (bytes + kGrain - 1) / kGrain - 1;
        auto* node = static_cast<FreeNode*>(record);
        std::lock_guard<std::mutex> lock(mutex_);
        node->next = free_[index];
        free_[index] = node;
    }

private:
    struct FreeNode {
        FreeNode* next;
    };

    // Blocks double up to kLargestBlock, so a small list takes little; what is left at the end
    // of a block (less than one record) is not used.
    void TakeBlock() {
        next_ = static_cast<char*>(AllocateLargeBlock(blockSize_));
        left_ = blockSize_;
        blockSize_ = std::min(blockSize_ * 2, kLargestBlock);
    }

    std::mutex mutex_;
    std::array<FreeNode*, kLargestPooled / kGrain> free_{};
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t blockSize_ = kLargeBlockUnit;
};

[[maybe_unused]] Pool& ThePool() {
    // Never destroyed: records may be freed by static destructors of any unit.
    static Pool* const pool = new Pool;
    return *pool;
}

}  // namespace

#if defined(ZB_RECORDS_ON_HEAP)

void* AllocateRecord(std::size_t bytes) { return ::operator new(bytes); }

void FreeRecord(void* record, std::size_t) noexcept { ::operator delete(record); }

#else

void* AllocateRecord(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargestPooled) return ::operator new(bytes == 0 ? 1 : bytes);
    return ThePool().Allocate(bytes);
}

void FreeRecord(void* record, std::size_t bytes) noexcept {
    if (record == nullptr) return;
    if (bytes == 0 || bytes > kLargestPooled) {
        ::operator delete(record);
        return;
    }
    ThePool().Free(record, bytes);
}

#endif

}  // namespace zb
