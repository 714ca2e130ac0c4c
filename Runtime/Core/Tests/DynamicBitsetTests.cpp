// The growable bit set: what survives a resize and what the fill value reaches.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Utilities/DynamicBitset.h"

namespace dynamic_bitset_tests
{

namespace
{
    void SetAll(DynamicBitset& bits)
    {
        for (size_t i = 0; i < bits.GetBitCount(); ++i)
            bits.Set(i);
    }
}

TEST(DynamicBitset, StartsEmpty)
{
    DynamicBitset bits(kMemBaseObject);
    EXPECT_EQ(bits.GetBitCount(), 0u);
    EXPECT_EQ(bits.GetWordCount(), 0u);
    EXPECT_EQ(bits.GetWords(), nullptr);
    EXPECT_EQ(bits.GetMemoryLabel(), kMemBaseObject);
}

TEST(DynamicBitset, ShrinkKeepsLowBitsAndClearsTheRestOfTheLastWord)
{
    DynamicBitset bits;
    bits.Resize(40);
    SetAll(bits);
    // Bits 32 to 39 are the low eight of the second word, hence 0xff with nothing above them.
    ASSERT_EQ(bits.GetWords()[1], 0xffu);

    // 33 bits still need two words, so no word is dropped and bits 33 to 39 have to be cleared in
    // place.
    bits.Resize(33);
    EXPECT_EQ(bits.GetBitCount(), 33u);
    ASSERT_EQ(bits.GetWordCount(), 2u);
    EXPECT_EQ(bits.GetWords()[0], 0xffffffffu);
    EXPECT_EQ(bits.GetWords()[1], 0x1u);  // bit 32 kept, 33-63 clear
    for (size_t i = 0; i < 33; ++i)
        EXPECT_TRUE(bits.Test(i)) << i;
}

TEST(DynamicBitset, GrowingWithFillSetsOnlyTheNewBits)
{
    struct Case { size_t from, to; };
    const Case cases[] = {
        {0, 10},    // from nothing
        {5, 20},    // inside the first word
        {33, 40},   // inside the last old word
        {20, 70},   // into new words
        {32, 64},   // from a word boundary
    };
    for (const Case& c : cases)
    {
        DynamicBitset bits;
        bits.Resize(c.from);
        // An alternating pattern shows that old bits keep their values, set or clear.
        for (size_t i = 0; i < c.from; i += 2)
            bits.Set(i);

        bits.Resize(c.to, true);
        ASSERT_EQ(bits.GetBitCount(), c.to);
        // Rounds up to whole 32-bit words: 40 bits give 71 / 32 = 2, and 70 bits give 101 / 32 =
        // 3.
        ASSERT_EQ(bits.GetWordCount(), (c.to + 31) / 32);
        for (size_t i = 0; i < c.to; ++i)
        {
            // Old bits follow the even pattern and new ones are all set. From 5 to 20, bits 0, 2
            // and 4 stay set, 1 and 3 stay clear, and 5 to 19 become set.
            const bool expected = i >= c.from || i % 2 == 0;
            EXPECT_EQ(bits.Test(i), expected) << c.from << " -> " << c.to << ", bit " << i;
        }
        const size_t tail = c.to % 32;
        // Bits past the count must stay clear even with a true fill. For 70 bits the tail is 6, so
        // the third word shifted right by 6 must be 0. A tail of 0 means the last word is fully
        // used and has nothing to check.
        if (tail != 0)
        {
            EXPECT_EQ(bits.GetWords()[bits.GetWordCount() - 1] >> tail, 0u) << c.from << " -> " << c.to;
        }
    }
}

// New bits 33 to 63 share a word with old bit 32, while 64 to 99 lie in added words; both kinds
// must read clear.
TEST(DynamicBitset, GrowingWithoutFillLeavesNewBitsClear)
{
    DynamicBitset bits;
    bits.Resize(33);
    SetAll(bits);
    bits.Resize(100);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(bits.Test(i), i < 33) << i;
}

// Both sizes take two words, so bits 40 to 63 stay inside the storage throughout. Unless the
// shrink clears them, growing back would show their old values.
TEST(DynamicBitset, ShrinkThenGrowDoesNotResurrectBits)
{
    DynamicBitset bits;
    bits.Resize(64);
    SetAll(bits);
    bits.Resize(40);
    bits.Resize(64);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(bits.Test(i), i < 40) << i;
}

TEST(DynamicBitset, SameCountKeepsTheWordsAndZeroFreesThem)
{
    DynamicBitset bits(kMemBaseObject);
    bits.Resize(50);
    bits.Set(3);
    const uint32_t* words = bits.GetWords();
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemBaseObject);
    ASSERT_NE(allocator, nullptr);
    EXPECT_TRUE(allocator->Owns(words));

    // With an unchanged count there are no new bits, so the fill value reaches nothing and bit 4
    // stays clear.
    bits.Resize(50, true);
    EXPECT_EQ(bits.GetWords(), words);
    EXPECT_TRUE(bits.Test(3));
    EXPECT_FALSE(bits.Test(4));

    bits.Resize(0);
    EXPECT_EQ(bits.GetWords(), nullptr);
    EXPECT_EQ(bits.GetWordCount(), 0u);
}

TEST(DynamicBitset, SetAndResetSingleBits)
{
    DynamicBitset bits;
    bits.Resize(70);
    bits.Set(69);
    bits.Set(31, true);
    EXPECT_TRUE(bits.Test(69));
    EXPECT_TRUE(bits.Test(31));
    // Bit 69 is bit 5 of word 2, since 69 = 2 * 32 + 5, and 1 << 5 is 0x20.
    EXPECT_EQ(bits.GetWords()[2], 0x20u);
    bits.Reset(69);
    bits.Set(31, false);
    EXPECT_FALSE(bits.Test(69));
    EXPECT_FALSE(bits.Test(31));
}

}  // namespace dynamic_bitset_tests
