// The animation library's allocators: the labelled one over the memory manager, the chained
// one over a block source (a recording one here, that can refuse), the in-place one.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <map>

#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

namespace kinetra_allocator_tests
{

using kinetra::memory::ChainedAllocator;
using kinetra::memory::InPlaceAllocator;
using kinetra::memory::KinetraAllocator;

namespace
{
    // The mask works only for a power of two: 64 gives 63, so the low six address bits must be
    // zero.
    bool IsAligned(const void* p, size_t alignment) { return ((uintptr_t)p & (alignment - 1)) == 0; }

    // Blocks of the system heap, counted per label; refuses while refuse is set.
    struct RecordingBlocks
    {
        // Keeps the size of each block by its address, because Release gets no size and must know
        // how much to take off the label.
        static inline std::map<void*, size_t> live;
        static inline std::map<int, size_t> bytesByLabel;
        static inline int allocations = 0;
        static inline bool refuse = false;

        static void* Allocate(size_t size, MemLabelIdentifier label)
        {
            // Counted before the refusal check, so refused requests count as well; a test can then
            // prove that no block was even asked for.
            ++allocations;
            if (refuse)
                return nullptr;
            void* p = nullptr;
            // Blocks are aligned to 16 bytes only, so a request aligned to 64 can make the chain
            // skip bytes inside the payload.
            if (posix_memalign(&p, 16, size) != 0)
                return nullptr;
            live[p] = size;
            bytesByLabel[label] += size;
            return p;
        }
        static void Release(void* block, MemLabelIdentifier label)
        {
            auto found = live.find(block);
            // An address that is not live fails here and never reaches the free, since ASSERT_NE
            // leaves the function. The size comes off the label passed in, so a release under a
            // different label leaves the first label's total above zero.
            ASSERT_NE(found, live.end());
            bytesByLabel[label] -= found->second;
            live.erase(found);
            free(block);
        }
        static void Clear()
        {
            live.clear();
            bytesByLabel.clear();
            allocations = 0;
            refuse = false;
        }
    };
    const ChainedAllocator::BlockSource kRecordingSource = {&RecordingBlocks::Allocate, &RecordingBlocks::Release};

    class ChainedAllocatorTest : public ::testing::Test
    {
    protected:
        void SetUp() override { RecordingBlocks::Clear(); }
        void TearDown() override
        {
            // Runs after the test body has destroyed its chain, so a block still live here is one
            // the destructor did not give back.
            EXPECT_TRUE(RecordingBlocks::live.empty());
            RecordingBlocks::Clear();
        }
    };

    bool InBlock(const ChainedAllocator::BlockHeader* block, const void* p, size_t size)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        // The two ends may be equal: an object that fills the payload to its last byte still lies
        // inside.
        return b >= block->payload && b + size <= block->payload + block->payloadSize;
    }

    int BlockCount(const ChainedAllocator& a)
    {
        int n = 0;
        for (const ChainedAllocator::BlockHeader* b = a.GetFirstBlock(); b != nullptr; b = b->next)
            ++n;
        return n;
    }
}

TEST_F(ChainedAllocatorTest, ALargeRequestGetsABlockOfItsOwnSizeAndTheNextSmallOneANormalBlock)
{
    ChainedAllocator chain(ChainedAllocator::kDefaultBlockSize, kMemAnimation, kRecordingSource);
    void* small = chain.Allocate(16, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(chain.GetFirstBlock()->payloadSize, 4096u);

    // 5000 bytes do not fit a 4096-byte block, so this one is made to measure, linked behind the
    // first and made current.
    void* large = chain.Allocate(5000, 16);
    ASSERT_NE(large, nullptr);
    const ChainedAllocator::BlockHeader* largeBlock = chain.GetCurrentBlock();
    EXPECT_EQ(largeBlock->payloadSize, 5000u);
    EXPECT_EQ(chain.GetFirstBlock()->next, largeBlock);
    EXPECT_TRUE(InBlock(largeBlock, large, 5000));

    // The large block is full, so 8 bytes open a third one. The first block still has 4080 free
    // bytes, but the chain does not go back to it.
    void* next = chain.Allocate(8, 8);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(largeBlock->next, chain.GetCurrentBlock());
    EXPECT_EQ(chain.GetCurrentBlock()->payloadSize, 4096u);
    EXPECT_TRUE(InBlock(chain.GetCurrentBlock(), next, 8));
    EXPECT_EQ(BlockCount(chain), 3);
}

TEST_F(ChainedAllocatorTest, AlignmentHoldsInEveryBlockAndTheRestOfABlockIsUsedFirst)
{
    ChainedAllocator chain(256, kMemAnimation, kRecordingSource);
    const ChainedAllocator::BlockHeader* previous = nullptr;
    int blocksSeen = 0;
    for (int i = 0; i < 40; ++i)
    {
        // The plain sizes run from 24 to 63; i = 6, 13, 20, 27 and 34 ask for 300 bytes, more than
        // the block size of 256.
        const size_t size = i % 7 == 6 ? 300 : 24 + (size_t)i;  // now and then a block of its own
        void* p = chain.Allocate(size, 64);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, 64)) << i;
        EXPECT_TRUE(InBlock(chain.GetCurrentBlock(), p, size)) << i;
        // Adds 1 whenever the current block changed. The sum matches the length of the chain only
        // if no block is linked without being used and none is entered twice.
        blocksSeen += chain.GetCurrentBlock() != previous;
        previous = chain.GetCurrentBlock();
    }
    EXPECT_EQ(blocksSeen, BlockCount(chain));
    EXPECT_GT(blocksSeen, 5);
    // Small alignments pack: three 4-byte requests are 4 bytes apart.
    char* a = static_cast<char*>(chain.Allocate(4, 4));
    char* b = static_cast<char*>(chain.Allocate(4, 4));
    // A distance of exactly 4 leaves no room for a header in front of each object.
    EXPECT_EQ(b - a, 4);
}

TEST_F(ChainedAllocatorTest, DeallocateLeavesTheCursorAndResetGivesEveryBlockBack)
{
    {
        ChainedAllocator chain(ChainedAllocator::kDefaultBlockSize, kMemAnimation, kRecordingSource);
        void* p = chain.Allocate(100, 16);
        chain.Allocate(5000, 16);
        chain.Allocate(100, 16);
        EXPECT_EQ(BlockCount(chain), 3);
        // The recorded sizes include the block headers, so the total lies above the 13192 payload
        // bytes of two normal blocks and the large one.
        EXPECT_GT(RecordingBlocks::bytesByLabel[kMemAnimation], 4096u * 2 + 5000u);

        // Giving back a single object frees nothing: the cursor stays where it was and all three
        // blocks remain live until Reset.
        const uint8_t* cursor = chain.GetCursor();
        chain.Deallocate(p);
        EXPECT_EQ(chain.GetCursor(), cursor);
        EXPECT_EQ(RecordingBlocks::live.size(), 3u);

        chain.Reset();
        EXPECT_EQ(chain.GetFirstBlock(), nullptr);
        EXPECT_EQ(chain.GetCurrentBlock(), nullptr);
        EXPECT_EQ(chain.GetCursor(), nullptr);
        EXPECT_EQ(RecordingBlocks::bytesByLabel[kMemAnimation], 0u);

        // Usable again after a reset; the destructor resets too.
        EXPECT_NE(chain.Allocate(10, 4), nullptr);
        EXPECT_EQ(RecordingBlocks::live.size(), 1u);
    }
    EXPECT_EQ(RecordingBlocks::bytesByLabel[kMemAnimation], 0u);
}

TEST_F(ChainedAllocatorTest, AFailedBlockAnswersNullAndChangesNothing)
{
    ChainedAllocator chain(ChainedAllocator::kDefaultBlockSize, kMemAnimation, kRecordingSource);
    RecordingBlocks::refuse = true;
    EXPECT_EQ(chain.Allocate(16, 16), nullptr);
    EXPECT_EQ(chain.GetFirstBlock(), nullptr);
    EXPECT_EQ(chain.GetCursor(), nullptr);

    RecordingBlocks::refuse = false;
    // Leaves 96 of the 4096 bytes: too few for the 200 requested next, enough for the 16 requested
    // after that.
    ASSERT_NE(chain.Allocate(4000, 16), nullptr);
    const ChainedAllocator::BlockHeader* current = chain.GetCurrentBlock();
    const uint8_t* cursor = chain.GetCursor();
    RecordingBlocks::refuse = true;
    EXPECT_EQ(chain.Allocate(200, 16), nullptr);  // needs a second block
    // The call's outcome is read from the chain itself: a refused reservation must leave the
    // current block, the cursor and the link as they were.
    chain.Reserve(64);
    EXPECT_EQ(chain.GetCurrentBlock(), current);
    EXPECT_EQ(chain.GetCursor(), cursor);
    EXPECT_EQ(current->next, nullptr);
    // What still fits the current block needs no new one.
    EXPECT_NE(chain.Allocate(16, 16), nullptr);
    // A size no block can hold fails without asking for one.
    RecordingBlocks::refuse = false;
    // Adding 63 for the alignment to SIZE_MAX - 8 would wrap to a small number. Refusal is off
    // here, so the null has to come from the chain's own size check, and the unchanged counter
    // shows that the source was not called.
    const int asked = RecordingBlocks::allocations;
    EXPECT_EQ(chain.Allocate(SIZE_MAX - 8, 64), nullptr);
    EXPECT_EQ(RecordingBlocks::allocations, asked);
}

TEST_F(ChainedAllocatorTest, AReservedBlockHoldsExactlyTheReservedTotal)
{
    ChainedAllocator chain(ChainedAllocator::kDefaultBlockSize, kMemAnimation, kRecordingSource);
    // An empty reservation asks the source for nothing, so the chain stays without a block.
    chain.Reserve(0);
    EXPECT_EQ(chain.GetFirstBlock(), nullptr);
    EXPECT_EQ(RecordingBlocks::allocations, 0);

    chain.Reserve(100);
    const ChainedAllocator::BlockHeader* reserved = chain.GetFirstBlock();
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(reserved->payloadSize, 100u);
    // The payload of 100 is rounded up to 112, a multiple of 16, and the header takes 32 more: 144
    // bytes in one request.
    EXPECT_EQ(RecordingBlocks::live.begin()->second, 112u + 32u);
    EXPECT_EQ(reserved->payload, reinterpret_cast<const uint8_t*>(reserved) + 32);
    // 48 + 16 + 36 = 100 bytes, in order and one block.
    uint8_t* a = static_cast<uint8_t*>(chain.Allocate(48, 16));
    uint8_t* b = static_cast<uint8_t*>(chain.Allocate(16, 16));
    uint8_t* c = static_cast<uint8_t*>(chain.Allocate(36, 4));
    EXPECT_EQ(a, reserved->payload);
    EXPECT_EQ(b, a + 48);
    EXPECT_EQ(c, a + 64);
    EXPECT_EQ(BlockCount(chain), 1);
    // One byte more opens a normal block.
    EXPECT_NE(chain.Allocate(1, 1), nullptr);
    // The 12 bytes of rounding are not handed out: the payload ends at 100, so byte 101 needs a
    // new block.
    EXPECT_EQ(BlockCount(chain), 2);
    EXPECT_EQ(chain.GetCurrentBlock()->payloadSize, 4096u);

    // A reservation on a chain that has blocks is linked after the current one.
    const ChainedAllocator::BlockHeader* before = chain.GetCurrentBlock();
    // The current block still has 4095 free bytes, yet the reservation gets a block of its own,
    // with exactly 40 bytes.
    chain.Reserve(40);
    EXPECT_EQ(before->next, chain.GetCurrentBlock());
    EXPECT_EQ(chain.GetCurrentBlock()->payloadSize, 40u);
}

TEST(ChainedAllocatorOnTheMemoryManager, BlocksComeFromTheLabelAndAFailureIsReportedThere)
{
    // Without a block source argument the chain takes its blocks from the memory manager.
    ChainedAllocator chain(ChainedAllocator::kDefaultBlockSize, kMemAnimation);
    void* p = chain.Allocate(32, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 64));
    // Asks about the block header, not about p: the header is the start of the memory the manager
    // handed out, while p lies inside it.
    EXPECT_NE(GetMemoryManager().FindOwningAllocator(chain.GetFirstBlock()), nullptr);
    const uint8_t* cursor = chain.GetCursor();
    {
        memory_test::OutputCapture capture;
        // Passes the block arithmetic, then the memory manager refuses it as an overflow.
        EXPECT_EQ(chain.Allocate(SIZE_MAX - 40000, 16), nullptr);
        ASSERT_EQ(capture.logs.size(), 1u);
        EXPECT_EQ(capture.logs[0].message, "Overflow in memory allocator.");
    }
    // The failed request must leave the chain as it was, here too: same cursor and no second
    // block.
    EXPECT_EQ(chain.GetCursor(), cursor);
    EXPECT_EQ(chain.GetFirstBlock()->next, nullptr);
}

TEST(KinetraAllocatorTest, ForwardsToTheMemoryManagerInItsLabel)
{
    KinetraAllocator allocator(kMemAnimation);
    KinetraAllocator copy = allocator;
    void* p = allocator.Allocate(100, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 64));
    EXPECT_NE(GetMemoryManager().FindOwningAllocator(p), nullptr);
    copy.Deallocate(p);  // the same label: interchangeable
    // Null must be accepted, as with free.
    allocator.Deallocate(nullptr);
}

TEST(InPlaceAllocatorTest, AnExactBufferServesTheLastObjectAndRefusesOneByteMore)
{
    // The buffer itself starts on a 16-byte boundary; otherwise the offsets expected below would
    // depend on where the stack puts it.
    alignas(16) uint8_t buffer[48];
    InPlaceAllocator place(buffer, sizeof(buffer));
    EXPECT_EQ(place.Allocate(8, 8), buffer);
    EXPECT_EQ(place.Allocate(4, 4), buffer + 8);
    EXPECT_EQ(place.Allocate(16, 16), buffer + 16);  // 12..16 skipped
    EXPECT_EQ(place.Allocate(16, 4), buffer + 32);
    // Skipped bytes count as used: 8 + 4 + 4 skipped + 16 + 16 = 48, the whole buffer.
    EXPECT_EQ(place.GetUsedBytes(), 48u);
    EXPECT_EQ(place.Allocate(1, 1), nullptr);
    EXPECT_EQ(place.GetUsedBytes(), 48u);
    EXPECT_EQ(place.Allocate(0, 1), buffer + 48);  // nothing more is still room

    InPlaceAllocator tight(buffer, 20);
    ASSERT_NE(tight.Allocate(2, 1), nullptr);
    // From offset 2 the next 16-byte boundary is 16, and 16 + 8 = 24 is past the end at 20. The
    // refusal must not keep the skipped bytes, so 2 stay used.
    EXPECT_EQ(tight.Allocate(8, 16), nullptr);  // aligned to 16, 8 more bytes pass the end
    EXPECT_EQ(tight.GetUsedBytes(), 2u);
    // An end computed as 2 + SIZE_MAX would wrap to 1 and seem to fit.
    EXPECT_EQ(tight.Allocate(SIZE_MAX, 1), nullptr);
    // Takes all that is left, 2 + 18 = 20, which proves that both refusals left the cursor alone.
    EXPECT_EQ(tight.Allocate(18, 1), buffer + 2);
}

}  // namespace kinetra_allocator_tests
