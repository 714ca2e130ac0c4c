// The layouts of memory file data: one buffer (owned or borrowed), fixed blocks, and the
// ring of blocks between a writer and a reader thread; buffer entries.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/MemoryFileData.h"
#include "Runtime/Files/Memory/RingBufferMemoryFileData.h"

namespace memory_file_data_tests
{

using threads_test::WaitUntil;
using threads_test::Watchdog;

namespace
{
    // The values repeat every 251 bytes, because 7 and 251 share no factor. Data read from a wrong
    // offset therefore differs unless the offset is out by a multiple of 251. The seed shifts the
    // values: byte 0 is 0 with seed 0 and 3 with seed 3.
    std::string Pattern(size_t size, size_t seed = 0)
    {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>((i * 7 + seed) % 251);
        return text;
    }

    // Shrinks the text to the count Read returned, so a short read shows up as a shorter string
    // and not as trailing zeros.
    std::string ReadAll(MemoryFileData& data)
    {
        std::string text(data.GetSize(), '\0');
        text.resize(data.Read(0, text.size(), text.data()));
        return text;
    }
}

// [SECTION] Single block

TEST(SingleBlockMemoryFileData, BorrowedBytesAreWrittenInPlaceAndNeverGrow)
{
    char buffer[8] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' };
    SingleBlockMemoryFileData* data = MORVA_NEW(SingleBlockMemoryFileData, kMemTest)(kMemTest, buffer, 8, false);
    EXPECT_TRUE(data->IsBorrowed());
    // Offset 5 in 8 borrowed bytes leaves room for 3 of the 10, and the return value reports that
    // part. Offset 8 is the end, so the next write stores nothing.
    EXPECT_EQ(3u, data->Write(5, 10, "XYZ!!!!!!!"));
    EXPECT_EQ(0u, data->Write(8, 1, "!"));
    EXPECT_EQ("abcdeXYZ", std::string(buffer, 8));

    // Growing the length makes an owned copy; the caller's bytes stay as they were.
    data->SetLength(12);
    EXPECT_FALSE(data->IsBorrowed());
    EXPECT_EQ(std::string("abcdeXYZ\0\0\0\0", 12), ReadAll(*data));
    // With an owned copy, a write at the end grows the data from 12 to 14 bytes, which the
    // borrowed buffer refused above.
    EXPECT_EQ(2u, data->Write(12, 2, "++"));
    // Changing the caller's buffer after the copy shows that the two no longer share bytes.
    buffer[0] = '#';
    EXPECT_EQ(std::string("abcdeXYZ\0\0\0\0++", 14), ReadAll(*data));
    data->Release();
}

TEST(SingleBlockMemoryFileData, OwnedBytesGrowCloneAndLock)
{
    void* owned = AllocateWithLabel(4, 16, kMemTest);
    memcpy(owned, "1234", 4);
    // The last argument hands the buffer over, which is why the test does not free it; releasing
    // the data does.
    SingleBlockMemoryFileData* data = MORVA_NEW(SingleBlockMemoryFileData, kMemTest)(kMemTest, owned, 4, true);
    // Starts 6 bytes past the end of the 4 stored ones. The gap, bytes 4 to 9, must read as zeros,
    // giving 4 + 6 + 6 = 16 bytes.
    EXPECT_EQ(6u, data->Write(10, 6, "abcdef"));
    EXPECT_EQ(std::string("1234\0\0\0\0\0\0abcdef", 16), ReadAll(*data));

    MemoryFileData* copy = data->Clone();
    ASSERT_NE(nullptr, copy);
    // The clone starts with a reference count of its own, so it needs its own Release whatever
    // happens to the original.
    EXPECT_EQ(1, copy->GetReferenceCount());
    data->Write(0, 1, "#");
    EXPECT_EQ('1', ReadAll(*copy)[0]);

    void* view = nullptr;
    ASSERT_TRUE(copy->LockData(view));
    EXPECT_EQ(0, memcmp(view, "1234", 4));
    copy->UnlockData(view);
    // An empty file locks successfully with a null view, so callers must judge success by the
    // return value and not by the pointer.
    copy->SetLength(0);
    ASSERT_TRUE(copy->LockData(view));
    EXPECT_EQ(nullptr, view);
    copy->UnlockData(view);
    copy->Release();
    data->Release();
}

// [SECTION] Blocks

TEST(MultiBlocksMemoryFileData, SparseWritesAllocateOnlyTheBlocksTouched)
{
    MultiBlocksMemoryFileData* data = MORVA_NEW(MultiBlocksMemoryFileData, kMemTest)(kMemTest, kMemoryFileBlockSize);
    const std::string text = Pattern(100);
    // Straddles a block boundary: 50 bytes end the block with index 4 and 50 begin the one with
    // index 5. Blocks 0 to 3 stay unallocated and still read as zeros.
    ASSERT_EQ(100u, data->Write(5 * kMemoryFileBlockSize - 50, 100, text.data()));
    EXPECT_EQ(2u, data->CountAllocatedBlocks());
    EXPECT_EQ(5 * kMemoryFileBlockSize + 50, data->GetSize());
    std::string all = ReadAll(*data);
    EXPECT_EQ(std::string(5 * kMemoryFileBlockSize - 50, '\0'), all.substr(0, 5 * kMemoryFileBlockSize - 50));
    EXPECT_EQ(text, all.substr(5 * kMemoryFileBlockSize - 50));

    // Keeps block 0 and one byte of block 1. The two blocks that held data lie beyond the new end
    // and are given back.
    data->SetLength(kMemoryFileBlockSize + 1);
    EXPECT_EQ(0u, data->CountAllocatedBlocks()) << "the kept blocks were never written";
    EXPECT_EQ(std::string(kMemoryFileBlockSize + 1, '\0'), ReadAll(*data));
    // A length set without writes still reads as zeros to its end.
    data->SetLength(3 * kMemoryFileBlockSize);
    EXPECT_EQ(std::string(3 * kMemoryFileBlockSize, '\0'), ReadAll(*data));
    // Position plus size would wrap around 64 bits, so the write has to be refused before any
    // block index is derived from it.
    EXPECT_EQ(0u, data->Write(UINT64_MAX - 10, 100, text.data())) << "no list for such a position";
    data->Release();
}

TEST(MultiBlocksMemoryFileData, RewritingATruncatedFileKeepsItsBlockList)
{
    MultiBlocksMemoryFileData* data = MORVA_NEW(MultiBlocksMemoryFileData, kMemTest)(kMemTest, kMemoryFileBlockSize);
    const std::string text = Pattern(3 * kMemoryFileBlockSize);
    // Three blocks are rewritten 100 times. A list that gained entries on every round would need
    // 300 of them, so an unchanged capacity of 64 shows that truncating reuses the list.
    for (int i = 0; i < 100; ++i)
    {
        data->SetLength(0);
        ASSERT_EQ(text.size(), data->Write(0, text.size(), text.data()));
    }
    EXPECT_EQ(64u, data->GetBlockListCapacity());
    EXPECT_EQ(text, ReadAll(*data));
    data->Release();
}

TEST(MultiBlocksMemoryFileData, ContiguousViewAndIndependentClone)
{
    MultiBlocksMemoryFileData* data = MORVA_NEW(MultiBlocksMemoryFileData, kMemTest)(kMemTest, kMemoryFileBlockSize);
    const std::string small = Pattern(100, 1);
    data->Write(0, small.size(), small.data());
    void* view = nullptr;
    ASSERT_TRUE(data->LockData(view));
    EXPECT_EQ(small, std::string(static_cast<char*>(view), small.size()));
    data->UnlockData(view);

    // Three full blocks and 17 bytes of a fourth: the view has to present separate blocks as one
    // contiguous range, unlike the small file above, which fits in one block.
    const std::string large = Pattern(3 * kMemoryFileBlockSize + 17, 2);
    data->Write(0, large.size(), large.data());
    ASSERT_TRUE(data->LockData(view));
    EXPECT_EQ(large, std::string(static_cast<char*>(view), large.size()));
    data->UnlockData(view);

    MemoryFileData* copy = data->Clone();
    ASSERT_NE(nullptr, copy);
    // Overwrites the start of the second block after cloning; the clone still has to hold the old
    // bytes, so it cannot share that block with later writes.
    data->Write(kMemoryFileBlockSize, 4, "####");
    EXPECT_EQ(large, ReadAll(*copy));
    copy->Release();

    MultiBlocksMemoryFileData* unwritten = MORVA_NEW(MultiBlocksMemoryFileData, kMemTest)(kMemTest, kMemoryFileBlockSize);
    // The length is 10 but no block was written. The view must still point at ten zero bytes,
    // since a caller will read as many as the size promises.
    unwritten->SetLength(10);
    ASSERT_TRUE(unwritten->LockData(view));
    ASSERT_NE(nullptr, view) << "a view of a length set without writes";
    EXPECT_EQ(std::string(10, '\0'), std::string(static_cast<char*>(view), 10));
    unwritten->UnlockData(view);
    unwritten->Release();
    data->Release();
}

// [SECTION] Buffer entries

TEST(CreateBufferFileEntry, ReadsTheCallersBytesAndFreesAnOwnedBufferOnClose)
{
    char bytes[] = "borrowed";
    {
        // The size of 8 leaves out the terminator. Passing false keeps ownership with the caller,
        // so the array has to outlive the accessor, which the inner scope ensures.
        FileSystemEntry entry = CreateBufferFileEntry(kMemTest, kFileOpenRead, bytes, 8, false);
        FileAccessor file;
        ASSERT_TRUE(file.Open(entry, kFileOpenRead));
        char text[8];
        uint64_t read = 0;
        ASSERT_TRUE(file.Read(8, text, &read));
        EXPECT_EQ("borrowed", std::string(text, read));
        uint64_t written = 0;
        EXPECT_FALSE(file.Write(1, "x", &written)) << "opened for reading";
        EXPECT_TRUE(file.Close());
    }
    void* owned = AllocateWithLabel(5, 16, kMemTest);
    memcpy(owned, "owned", 5);
    // Passing true gives the buffer to the entry, so the test must not free it itself.
    FileSystemEntry entry = CreateBufferFileEntry(kMemTest, kFileOpenReadWrite, owned, 5, true);
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kFileOpenReadWrite));
    uint64_t written = 0;
    // Writing 3 bytes at the end of 5 makes the owned buffer grow to 8, so a buffer entry opened
    // for writing is not bound to its first size.
    ASSERT_TRUE(file.WriteAt(5, 3, "!!!", &written));
    EXPECT_EQ(8u, file.GetSize());
    EXPECT_TRUE(file.Close());  // ASan reports the buffer if it leaks
}

// [SECTION] Ring buffer: one writer thread, one reader thread

namespace
{
    // Gives each test a fresh ring. TearDown releases it, so a test must join its threads before
    // it returns. Many tests block a thread on purpose, and a missed wake-up would hang in join;
    // the watchdog covers that.
    class RingBufferTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ring = MORVA_NEW(RingBufferMemoryFileData, kMemTest)(kMemTest); }
        void TearDown() override { ring->Release(); }

        // The position stays 0 on every call, yet successive calls add to the stream: the ring
        // appends what it is given.
        uint64_t WriteText(const std::string& text) { return ring->Write(0, text.size(), text.data()); }

        RingBufferMemoryFileData* ring = nullptr;
        Watchdog watchdog{ "ring buffer test", 60 };
    };

    const uint64_t kBlock = RingBufferMemoryFileData::kBlockSize;
}

TEST_F(RingBufferTest, AReadOfUnwrittenBytesWaitsUntilABlockFills)
{
    const std::string text = Pattern(kBlock + 100);
    std::atomic<bool> returned{ false };
    std::string seen(100, '\0');
    uint64_t read = 0;
    std::thread reader([&] {
        // Asks for the last 50 bytes of the first block and the first 50 of the second, so the
        // read depends on both becoming readable.
        read = ring->Read(kBlock - 50, 100, seen.data());
        returned = true;
    });
    // 40 of the wanted bytes are now stored, but bytes become readable by whole blocks, so the
    // reader must not see them yet.
    EXPECT_EQ(kBlock - 10, WriteText(text.substr(0, kBlock - 10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned.load()) << "the block is not full yet";
    // 10 bytes complete the first block and 100 go into the second, which stays partial.
    EXPECT_EQ(110u, WriteText(text.substr(kBlock - 10)));
    // The first block is complete; the reader has its 50 bytes and waits for the rest.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned.load()) << "the second block is not full either";
    // Finishing makes the partial last block readable, and this is what lets the read complete
    // with its full 100 bytes.
    ring->FinishWriting();
    reader.join();
    EXPECT_EQ(100u, read);
    EXPECT_EQ(text.substr(kBlock - 50, 100), seen);
    EXPECT_EQ(kBlock + 100, ring->GetSize());
}

TEST_F(RingBufferTest, FinishWritingEndsAWaitingReadShort)
{
    std::string seen(1000, '\0');
    // Starts at a value that the read cannot return here, so the 10 below is known to come from
    // Read.
    uint64_t read = 7;
    std::thread reader([&] { read = ring->Read(0, 1000, seen.data()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteText("ten bytes!");
    // Ten bytes do not fill a block, so without this call the reader would wait on. It wakes with
    // the 10 bytes there are instead of the 1000 asked for.
    ring->FinishWriting();
    reader.join();
    EXPECT_EQ(10u, read);
    EXPECT_EQ("ten bytes!", seen.substr(0, 10));
    EXPECT_EQ(0u, WriteText("more")) << "finished";
}

TEST_F(RingBufferTest, StoppingTheWaitReleasesWriterAndReaderAtOnce)
{
    ring->SetGrowable(false);
    ring->SetMaxBlocks(0);  // never lowered: still 4
    // One byte more than the four blocks hold, so the writer has to wait for a fifth block with
    // everything else stored.
    const std::string text = Pattern(4 * kBlock + 1);
    uint64_t written = 0, read = 0;
    std::atomic<bool> writerDone{ false };
    std::thread writer([&] {
        written = WriteText(text);  // the fifth block never comes
        writerDone = true;
    });
    std::string seen(10, '\0');
    std::thread reader([&] { read = ring->Read(4 * kBlock, 10, seen.data()); });
    // Four full blocks mean that the writer has reached its last byte; the short sleep then gives
    // it the chance to return wrongly.
    ASSERT_TRUE(WaitUntil([&] { return ring->GetSize() == 4 * kBlock; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writerDone.load());
    // One call frees both sides: the writer returns the count stored so far, and the reader, whose
    // position holds no data, returns 0.
    ring->SetWaiting(false);
    writer.join();
    reader.join();
    EXPECT_EQ(4 * kBlock, written);
    EXPECT_EQ(0u, read);
    EXPECT_EQ(4u, ring->GetAllocatedBlockCount());
    EXPECT_EQ(0u, WriteText("x")) << "waits return at once while stopped";
    ring->SetWaiting(true);
}

TEST_F(RingBufferTest, ReleasingInsideTheFirstBlockFreesNothing)
{
    const std::string text = Pattern(2 * kBlock);
    ASSERT_EQ(2 * kBlock, WriteText(text));
    // Blocks are released whole. Byte kBlock - 1 is still needed, so the first block stays, and
    // even byte 0 remains readable.
    ring->ReleaseUpTo(kBlock - 1);
    char byte = 0;
    EXPECT_EQ(1u, ring->Read(0, 1, &byte));
    EXPECT_EQ(text[0], byte);
    ring->ReleaseUpTo(kBlock);
    // A read before the released position returns 0 at once; waiting would not help, as those
    // bytes do not come back.
    EXPECT_EQ(0u, ring->Read(0, 1, &byte)) << "before the released bytes";
    EXPECT_EQ(1u, ring->Read(kBlock, 1, &byte));
    EXPECT_EQ(text[kBlock], byte);
    // The size counts what was written and does not shrink on release, so stream positions stay
    // valid.
    EXPECT_EQ(2 * kBlock, ring->GetSize());
    void* view = nullptr;
    // The ring offers neither a contiguous view nor a clone, so callers must handle both refusals.
    EXPECT_FALSE(ring->LockData(view));
    EXPECT_EQ(nullptr, ring->Clone());
}

TEST_F(RingBufferTest, ANonGrowableRingBlocksItsWriterUntilTheReaderReleases)
{
    ring->SetGrowable(false);
    const size_t total = 12 * kBlock + 123;
    const std::string text = Pattern(total, 3);
    std::atomic<uint64_t> written{ 0 };
    std::thread writer([&] {
        written = WriteText(text);
        ring->FinishWriting();
    });
    // The size stops at four blocks although the writer has more than twelve to store.
    ASSERT_TRUE(WaitUntil([&] { return ring->GetSize() == 4 * kBlock; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(4 * kBlock, ring->GetSize()) << "the writer waits for a free block";
    // WriteText returns after the whole text is stored, so the count is still 0 while the writer
    // waits inside the call.
    EXPECT_EQ(0u, written.load());

    std::string seen;
    std::vector<char> chunk(10000);
    for (;;)
    {
        const uint64_t n = ring->Read(seen.size(), chunk.size(), chunk.data());
        // Read waits while more data may come, so 0 means that the writer has finished and
        // everything was read.
        if (n == 0)
            break;
        seen.append(chunk.data(), n);
        // Gives consumed blocks back to the writer. Without this the writer would wait for a free
        // block and the reader for new data, and neither would go on. It comes after the append,
        // once the bytes are copied out.
        ring->ReleaseUpTo(seen.size());
    }
    writer.join();
    EXPECT_EQ(total, written.load());
    EXPECT_EQ(text, seen);
    EXPECT_LE(ring->GetAllocatedBlockCount(), 4u);
}

TEST_F(RingBufferTest, ARingThatStopsGrowingGivesBackTheBlocksBeyondItsMaximum)
{
    const std::string text = Pattern(10 * kBlock, 4);
    // A growable ring takes all ten blocks without a reader, so this write runs on the test's own
    // thread.
    ASSERT_EQ(10 * kBlock, WriteText(text));
    EXPECT_EQ(10u, ring->GetAllocatedBlockCount());
    ring->SetMaxBlocks(6);
    ring->SetGrowable(false);
    // Seven of the ten blocks still hold unreleased data. That is above the maximum of 6, so all
    // three released blocks are freed and none is kept.
    ring->ReleaseUpTo(3 * kBlock);
    EXPECT_EQ(7u, ring->GetAllocatedBlockCount()) << "released blocks beyond the maximum are freed";
    // Releasing the other seven frees one more and keeps six empty ones.
    ring->ReleaseUpTo(10 * kBlock);
    EXPECT_EQ(6u, ring->GetAllocatedBlockCount()) << "down to the maximum, the rest kept for reuse";
    // Six blocks of new data fit exactly into the kept ones, so the ring neither waits nor
    // allocates.
    EXPECT_EQ(6 * kBlock, WriteText(text.substr(0, 6 * kBlock)));
    EXPECT_EQ(6u, ring->GetAllocatedBlockCount());
}

TEST_F(RingBufferTest, WaitingForMoreDataEndsWithDataTheFinishOrAStop)
{
    // -1 stands for a wait that has not returned, which keeps it apart from the 0 of a wait that
    // returned false.
    std::atomic<int> answer{ -1 };
    std::thread waiter([&] { answer = ring->WaitForMoreThan(0) ? 1 : 0; });
    WriteText(Pattern(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(-1, answer.load()) << "a partial block is not readable yet";
    // Brings the total to kBlock + 100. The first block is full, so kBlock bytes are readable and
    // the wait for more than 0 ends with true.
    WriteText(Pattern(kBlock));
    waiter.join();
    EXPECT_EQ(1, answer.load());
    EXPECT_TRUE(ring->WaitForMoreThan(kBlock - 1)) << "already there: at once";

    // The total is exactly kBlock + 100, which is not more than that, so the finish has to end
    // this wait with false.
    std::thread finishWaiter([&] { answer = ring->WaitForMoreThan(kBlock + 100) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ring->FinishWriting();
    finishWaiter.join();
    EXPECT_EQ(0, answer.load()) << "finished with no more than asked";
    // Before the finish just kBlock bytes were readable; now the 100 of the partial block count as
    // well.
    EXPECT_TRUE(ring->WaitForMoreThan(kBlock)) << "the last partial block became readable";
}

TEST_F(RingBufferTest, StoppingTheWaitEndsAWaitForData)
{
    std::atomic<int> answer{ -1 };
    std::thread waiter([&] { answer = ring->WaitForMoreThan(0) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Waiting stays off until it is set again, so the answer is false whether the thread was
    // already waiting or calls later.
    ring->SetWaiting(false);
    waiter.join();
    EXPECT_EQ(0, answer.load());
    EXPECT_FALSE(ring->WaitForMoreThan(0)) << "and later waits return at once";
    ring->SetWaiting(true);
}

}  // namespace memory_file_data_tests
