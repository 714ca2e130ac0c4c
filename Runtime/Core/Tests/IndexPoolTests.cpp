/*
 * Checks a pool that hands out slot numbers and keeps the arrays and bit sets registered with it
 * in step. A caller registers the address of its own pointer; the pool allocates the storage
 * behind it, updates the pointer on growth and sets it to null on unregistering. Handing out a
 * slot writes the defaults into it, and freeing it writes the cleared values and zero bits. Bit
 * sets join the pool when built and leave it when destroyed. Some tests also record the memory
 * calls to check sizes, labels and frees.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <memory>
#include <vector>

#include "Runtime/Core/Memory/IndexPool.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"
#include "Runtime/Core/Tests/PoolTestSupport.h"

namespace index_pool_tests
{

using pool_test::MemoryCall;
using pool_test::PoolMemoryRecorder;

namespace
{
    // Neither id is zero and the two differ, so a slot the pool failed to write cannot pass merely
    // because its memory was zero.
    const int32_t kDefaultId = 7;
    const int32_t kClearedId = -1;
    const float kDefaultWeight = 1.5f;
    const float kClearedWeight = 0.0f;

    // A pool as its users keep one: two attached arrays, a bit set counting its own bits
    // (default on) and one counted by the pool (default off).
    class IndexPoolTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            pool.RegisterArray(&ids, &kDefaultId, &kClearedId);
            pool.RegisterArray(&weights, &kDefaultWeight, &kClearedWeight);
        }
        void TearDown() override
        {
            pool.UnregisterArray(&ids);
            pool.UnregisterArray(&weights);
        }
        void ExpectHandedOut(int slot)
        {
            EXPECT_EQ(ids[slot], kDefaultId) << "slot " << slot;
            EXPECT_EQ(weights[slot], kDefaultWeight) << "slot " << slot;
            EXPECT_TRUE(visible.Test(slot)) << "slot " << slot;
            EXPECT_FALSE(dirty.Test(slot)) << "slot " << slot;
        }

        // Declared before the bit sets, since members are built in this order and destroyed in
        // reverse: a bit set needs the pool alive both when it joins and when it leaves.
        IndexPool pool;
        IndexPoolBitSet visible{ pool, true };
        IndexPoolSharedCountBitSet dirty{ pool, false };
        // Null until the first slot is allocated. Growth can move the storage, so the tests index
        // through these members and keep no copies of them.
        int32_t* ids = nullptr;
        float* weights = nullptr;
    };
}

TEST_F(IndexPoolTest, FirstSlotsDoubleTheStorage)
{
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(visible.GetWords(), nullptr);
    const int expectedCapacity[] = { 1, 2, 4 };
    for (int i = 0; i < 3; ++i)
    {
        // Capacity may run ahead of the slot count: the third slot doubles the storage from 2 to 4
        // and leaves one place unused.
        EXPECT_EQ(pool.AllocateIndex(), i);
        EXPECT_EQ(pool.GetCapacity(), expectedCapacity[i]);
        EXPECT_EQ(pool.GetSlotCount(), i + 1);
    }
    for (int i = 0; i < 3; ++i)
        ExpectHandedOut(i);
    EXPECT_EQ(visible.GetCount(), 3);
    EXPECT_EQ(pool.GetSharedBitCount(), 0);
}

TEST_F(IndexPoolTest, FreedSlotComesBackWithDefaultsRestored)
{
    for (int i = 0; i < 3; ++i)
        pool.AllocateIndex();
    // These values are neither default nor cleared, so both the free and the later hand-out must
    // really write the slot.
    ids[1] = 42;
    weights[1] = 9.0f;
    dirty.Set(1, true);
    dirty.Set(2, true);
    EXPECT_EQ(pool.GetSharedBitCount(), 2);

    pool.FreeIndex(1);
    EXPECT_EQ(ids[1], kClearedId);
    EXPECT_EQ(weights[1], kClearedWeight);
    // Freeing clears the bit whatever the default of the set is. The shared count drops only from
    // 2 to 1, because slot 2 keeps its dirty bit.
    EXPECT_FALSE(visible.Test(1));
    EXPECT_FALSE(dirty.Test(1));
    EXPECT_EQ(visible.GetCount(), 2);
    EXPECT_EQ(pool.GetSharedBitCount(), 1);
    ExpectHandedOut(0);

    EXPECT_EQ(pool.AllocateIndex(), 1);
    ExpectHandedOut(1);
    EXPECT_EQ(visible.GetCount(), 3);
    // The slot came from the released ones, so neither the slot count nor the capacity grew.
    EXPECT_EQ(pool.GetSlotCount(), 3);
    EXPECT_EQ(pool.GetCapacity(), 4);
}

TEST_F(IndexPoolTest, ReleasedSlotsAreReusedLastInFirstOut)
{
    for (int i = 0; i < 6; ++i)
        pool.AllocateIndex();
    pool.FreeIndex(3);
    pool.FreeIndex(5);
    pool.FreeIndex(0);
    EXPECT_EQ(visible.GetCount(), 3);
    EXPECT_EQ(pool.AllocateIndex(), 0);
    EXPECT_EQ(pool.AllocateIndex(), 5);
    EXPECT_EQ(pool.AllocateIndex(), 3);
    // With the released slots used up, the next index is the first that was never handed out.
    EXPECT_EQ(pool.AllocateIndex(), 6);
    EXPECT_EQ(visible.GetCount(), 7);
}

TEST_F(IndexPoolTest, BitsPastTheFirstWordAndSetBitsKeepTheirCount)
{
    for (int i = 0; i < 40; ++i)
        pool.AllocateIndex();
    EXPECT_EQ(pool.GetCapacity(), 64);
    // Forty slots fill the 32 bits of word 0 and the low 8 bits of word 1.
    EXPECT_EQ(visible.GetWords()[0], 0xFFFFFFFFu);
    EXPECT_EQ(visible.GetWords()[1], 0xFFu);
    EXPECT_EQ(visible.GetCount(), 40);

    pool.FreeIndex(33);
    // Slot 33 is bit 1 of word 1, and 0xFF without 0x02 is 0xFD.
    EXPECT_EQ(visible.GetWords()[1], 0xFDu);
    visible.Set(33, true);  // setting and clearing keep the count in step, twice is once
    visible.Set(33, true);
    EXPECT_EQ(visible.GetCount(), 40);
    visible.Set(0, false);
    visible.Set(0, false);
    EXPECT_EQ(visible.GetCount(), 39);
    EXPECT_EQ(visible.GetWords()[0], 0xFFFFFFFEu);
    visible.Set(64, true);  // past the storage: ignored
    EXPECT_EQ(visible.GetCount(), 39);
}

TEST_F(IndexPoolTest, SlotsNeverHandedOutCannotBeFreed)
{
    memory_test::OutputCapture quiet;  // the assertion, where assertions are on
    for (int i = 0; i < 3; ++i)
        pool.AllocateIndex();
    // Had slot 3 been taken back here, it could be handed out twice, once as released and once as
    // new. The allocations below must give 3 and then 4.
    pool.FreeIndex(3);   // within the capacity, never handed out
    pool.FreeIndex(100);
    pool.FreeIndex(-1);
    EXPECT_EQ(visible.GetCount(), 3);
    EXPECT_EQ(pool.AllocateIndex(), 3);
    ExpectHandedOut(3);
    EXPECT_EQ(pool.AllocateIndex(), 4);
}

namespace
{
    // Twelve bytes, unlike the four-byte words of a bit set, so each recorded size tells which
    // storage it belongs to.
    struct Triple
    {
        int32_t a, b, c;
    };
}

// Attached arrays grow at every doubling; bit sets only when their word count changes.
TEST(IndexPool, GrowthReallocatesBitSetsOnlyWhenTheirWordCountChanges)
{
    // Built first and so destroyed last: it is still there when the bit set and the pool go away.
    PoolMemoryRecorder memory;
    IndexPool pool;
    IndexPoolBitSet bits(pool, true);
    Triple* triples = nullptr;
    const Triple defaultTriple = { 1, 2, 3 };
    const Triple clearedTriple = { 0, 0, 0 };
    pool.RegisterArray(&triples, &defaultTriple, &clearedTriple);

    std::vector<size_t> sizesAtGrowth;  // reallocation sizes, in order
    // Appends the sizes recorded since the last call, then empties the log so that the next call
    // sees only newer ones.
    auto takeSizes = [&] {
        for (const MemoryCall& c : memory.Calls(MemoryCall::kReallocate))
        {
            sizesAtGrowth.push_back(c.size);
            EXPECT_EQ(c.alignment, 16u);
            EXPECT_EQ(c.label, kMemDefault);
        }
        memory.calls.clear();
    };

    for (int i = 0; i < 32; ++i)
        pool.AllocateIndex();
    takeSizes();
    // Capacity 1: a word and an element; then the array alone up to 32 slots.
    EXPECT_EQ(sizesAtGrowth, (std::vector<size_t>{ 4, 12, 24, 48, 96, 192, 384 }));
    triples[31].b = 99;

    sizesAtGrowth.clear();
    pool.AllocateIndex();
    takeSizes();
    EXPECT_EQ(pool.GetCapacity(), 64);
    // The 33rd slot doubles the capacity to 64: two words of 4 bytes for the bit set, then 64
    // elements of 12 bytes for the array.
    EXPECT_EQ(sizesAtGrowth, (std::vector<size_t>{ 8, 768 }));
    EXPECT_EQ(triples[31].b, 99);  // kept across the move
    EXPECT_EQ(triples[32].c, 3);
    EXPECT_EQ(bits.GetWords()[0], 0xFFFFFFFFu);
    EXPECT_EQ(bits.GetWords()[1], 1u);  // the new word starts clear
    EXPECT_EQ(bits.GetCount(), 33);

    pool.UnregisterArray(&triples);
}

TEST(IndexPool, UnregisteringFreesTheStorageAndKeepsTheOthers)
{
    PoolMemoryRecorder memory;
    IndexPool pool;
    int32_t* a = nullptr;
    int32_t* b = nullptr;
    int32_t* c = nullptr;
    const int32_t values[] = { 10, 20, 30 };
    const int32_t cleared = 0;
    pool.RegisterArray(&a, &values[0], &cleared);
    pool.RegisterArray(&b, &values[1], &cleared);
    pool.RegisterArray(&c, &values[2], &cleared);
    pool.AllocateIndex();
    pool.AllocateIndex();

    // Unregistering sets the pointer to null, so the address is kept here to compare with the
    // recorded free.
    int32_t* oldA = a;
    memory.calls.clear();
    // The first of three registrations goes, and the distinct defaults 20 and 30 would reveal a
    // mix-up among the two that stay.
    pool.UnregisterArray(&a);
    EXPECT_EQ(a, nullptr);
    ASSERT_EQ(memory.Calls(MemoryCall::kFree).size(), 1u);
    EXPECT_EQ(memory.Calls(MemoryCall::kFree)[0].pointer, oldA);
    EXPECT_EQ(memory.Calls(MemoryCall::kFree)[0].label, kMemDefault);

    int32_t* unknown = nullptr;
    pool.UnregisterArray(&unknown);  // ignored
    pool.UnregisterArray(&a);        // already gone
    EXPECT_EQ(memory.Calls(MemoryCall::kFree).size(), 1u);

    // The remaining registrations follow growth and hand-out.
    for (int i = 0; i < 3; ++i)
        pool.AllocateIndex();
    EXPECT_EQ(pool.GetCapacity(), 8);
    // Slots 0 and 1 were handed out before the removal and the other three after it, while the
    // capacity grew from 2 to 8.
    for (int slot = 0; slot < 5; ++slot)
    {
        EXPECT_EQ(b[slot], 20);
        EXPECT_EQ(c[slot], 30);
    }
    pool.UnregisterArray(&b);
    pool.UnregisterArray(&c);
}

TEST(IndexPool, DestroyedBitSetsLeaveThePool)
{
    PoolMemoryRecorder memory;
    IndexPool pool;
    IndexPoolBitSet kept(pool, true);
    const uint32_t* ownWords = nullptr;
    {
        IndexPoolBitSet own(pool, true);
        IndexPoolSharedCountBitSet shared(pool, true);
        for (int i = 0; i < 5; ++i)
            pool.AllocateIndex();
        EXPECT_EQ(own.GetCount(), 5);
        EXPECT_EQ(pool.GetSharedBitCount(), 5);
        // Saved while the bit set still exists. The log is emptied afterwards, so the two frees
        // counted below come from the two destructors.
        ownWords = own.GetWords();
        memory.calls.clear();
    }
    EXPECT_TRUE(memory.WasFreed(ownWords));
    EXPECT_EQ(memory.Calls(MemoryCall::kFree).size(), 2u);
    // The shared count no longer counts the bits of a bit set that is gone.
    EXPECT_EQ(pool.GetSharedBitCount(), 0);

    // Growth and hand-out touch only what is still registered.
    for (int i = 0; i < 60; ++i)
        pool.AllocateIndex();
    // Five slots and sixty more. Growing past 32 and then 64 slots changes the word count twice
    // with the two bit sets gone.
    EXPECT_EQ(kept.GetCount(), 65);
}

TEST(IndexPool, LateRegistrationGetsStorageForTheExistingSlots)
{
    IndexPool pool;
    for (int i = 0; i < 3; ++i)
        pool.AllocateIndex();
    int32_t* late = nullptr;
    const int32_t defaultValue = 5;
    const int32_t cleared = -1;
    pool.RegisterArray(&late, &defaultValue, &cleared);
    IndexPoolBitSet lateBits(pool, true);
    ASSERT_NE(late, nullptr);
    ASSERT_NE(lateBits.GetWords(), nullptr);
    // Three slots are out and the capacity is 4. Late storage covers all four but starts cleared,
    // so slots handed out earlier do not receive the default.
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ(late[slot], cleared);
        EXPECT_FALSE(lateBits.Test(slot));
    }
    // Slot 3 fits the present capacity, so its default comes from the hand-out alone, without any
    // growth.
    EXPECT_EQ(pool.AllocateIndex(), 3);
    EXPECT_EQ(late[3], defaultValue);
    EXPECT_TRUE(lateBits.Test(3));
    EXPECT_EQ(lateBits.GetCount(), 1);
    pool.UnregisterArray(&late);
}

TEST(IndexPool, FillInvalidIndicesWritesExactlyTheCount)
{
    // The two entries behind the count keep their values, which would show a fill that ran on in
    // larger blocks.
    int32_t table[7] = { 1, 2, 3, 4, 5, 6, 7 };
    FillInvalidIndices(table, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table[i], -1);
    EXPECT_EQ(table[5], 6);
    EXPECT_EQ(table[6], 7);
}

}  // namespace index_pool_tests
