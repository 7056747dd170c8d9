/*
 * Checks the large-block allocator for sizes below one unit, at one unit and just past it. For
 * each size the block must be aligned to kLargeBlockUnit and every requested byte must be
 * writable. The allocator template must also let a std::vector grow from one block into another.
 */
#include "largeblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(LargeBlock, WholeAlignedUnitsThatCanBeWritten) {
    for (const std::size_t bytes : {std::size_t{1}, zb::kLargeBlockUnit, zb::kLargeBlockUnit + 1}) {
        SCOPED_TRACE(bytes);
        void* block = zb::AllocateLargeBlock(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % zb::kLargeBlockUnit, 0u);
        // Every byte asked for is usable, the last one as well.
        auto* bytesOf = static_cast<unsigned char*>(block);
        std::memset(bytesOf, 0xA5, bytes);
        EXPECT_EQ(bytesOf[bytes - 1], 0xA5);
        zb::FreeLargeBlock(block, bytes);
    }
}

TEST(LargeBlock, AllocatorBacksAVector) {
    std::vector<std::uint64_t, zb::LargeBlockAllocator<std::uint64_t>> values;
    // Reserving 300000 eight-byte values asks for 2,400,000 bytes at once, so the loop below runs
    // without regrowing.
    values.reserve(300000);
    for (std::uint64_t i = 0; i < 300000; ++i) values.push_back(i * i);
    values.push_back(7);  // grows past the reserve: a second block
    EXPECT_EQ(values[299999], 299999ull * 299999ull);
    EXPECT_EQ(values.back(), 7u);
    EXPECT_EQ(values.size(), 300001u);
}

}  // namespace
