/*
 * Exercises File, an object holding at most one open file, against files on disk and against
 * fault-injecting handlers mounted over a sub-folder. The flow is the same throughout: create a
 * file or folder, open it by path, then check both the returned answer and the state the object
 * reports afterwards, mainly its position and whether it is open. A fault-injecting handler acts
 * only on paths below the folder it was built with, so it is mounted and told what to fail before
 * the Open that should meet the fault. The retry tests share one such handler, made in SetUp, and
 * read its count of open calls.
 */
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

#include <chrono>

#include "Runtime/Files/File.h"
#include "Runtime/Files/FileOperations.h"

namespace file_tests
{

using namespace filetest;

namespace
{
    class FileObject : public FileOperationsFixture {};

    // A handler serving <root>/slow/ whose opens fail a chosen number of times first.
    class SlowOpenFile : public FileOperationsFixture
    {
    protected:
        void SetUp() override
        {
            FileOperationsFixture::SetUp();
            // The fixture owns the handler, so it outlives SetUp and a test can still set its
            // faults and read its call counts.
            m_Handler = std::make_unique<FaultInjectingHandler>(Path("slow/"));
            Mount(*m_Handler);
            MakeFile("slow/f", "data");
        }
        std::unique_ptr<FaultInjectingHandler> m_Handler;
    };
}

TEST_F(FileObject, ReadsAndWritesMoveThePosition)
{
    File file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close());  // nothing open

    ASSERT_TRUE(file.Open("f", kFileOpenWrite));  // completed against the current directory
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("hello world", 11));
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(ReadAll(Path("f")), "hello world");

    ASSERT_TRUE(file.Open(Path("f").c_str(), kFileOpenRead));
    EXPECT_EQ(file.GetFileLength(), 11u);
    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(6, buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    // ReadAt moves the position to the end of what it read, 6 + 5 = 11, and does not put the
    // earlier one back.
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_EQ(file.ReadAt(9, buffer, 8), 2u);  // only two left
    EXPECT_EQ(file.GetPosition(), 11u);

    ASSERT_TRUE(file.Open(Path("f").c_str(), kFileOpenRead));  // reopening starts afresh
    EXPECT_EQ(file.Read(buffer, 5), 5u);
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), " wo");
    EXPECT_EQ(file.GetPosition(), 8u);
}

TEST_F(FileObject, FailedOpenLeavesItClosed)
{
    File file;
    EXPECT_FALSE(file.Open(Path("missing").c_str(), kFileOpenRead));
    EXPECT_FALSE(file.IsOpen());
    // The null buffer is acceptable only because nothing is open: the read has to answer 0 without
    // touching it.
    EXPECT_EQ(file.Read(nullptr, 4), 0u);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Lock(kFileLockExclusive));
    EXPECT_EQ(file.GetFileLength(), 0u);
}

TEST_F(FileObject, WriteIsTrueOnlyWhenEveryByteWent)
{
    FaultInjectingHandler handler(Path("short/"));
    Mount(handler);
    MakeFolder("short");
    handler.ShortenWrites(true);
    File file;
    ASSERT_TRUE(file.Open(Path("short/f").c_str(), kFileOpenWrite));
    EXPECT_FALSE(file.Write("abcd", 4));
    // Two of the four bytes went through, so a false from Write does not mean that nothing was
    // written; the position tells how much was.
    EXPECT_EQ(file.GetPosition(), 2u);  // what did go
}

TEST_F(FileObject, AFailingCloseIsLogged)
{
    FaultInjectingHandler handler(Path("faulty/"));
    Mount(handler);
    MakeFolder("faulty");
    handler.FailNth(FaultInjectingHandler::kClose, 1);
    LogCapture capture;
    {
        // The inner block ends the object's life before the log is counted, so a second message
        // from its destructor would show up.
        File file;
        ASSERT_TRUE(file.Open(Path("faulty/f").c_str(), kFileOpenWrite));
        EXPECT_FALSE(file.Close());
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(capture.Count(kLogTypeError, "Closing file " + Path("faulty/f")), 1);
    EXPECT_EQ(capture.entries.size(), 1u);  // the destructor has nothing left to close
}

TEST_F(FileObject, LocksThroughItsOwnEntry)
{
    MakeFile("locked", "x");
    File first;
    File second;
    ASSERT_TRUE(first.Open(Path("locked").c_str(), kFileOpenRead));
    ASSERT_TRUE(second.Open(Path("locked").c_str(), kFileOpenRead));
    EXPECT_TRUE(first.Lock(kFileLockExclusive));
    EXPECT_FALSE(second.Lock(kFileLockExclusive));
    EXPECT_TRUE(first.Lock(kFileLockRelease));
    EXPECT_TRUE(second.Lock(kFileLockExclusive));
    // Closing with the lock still held gives it up.
    EXPECT_TRUE(second.Close());
    EXPECT_TRUE(first.Lock(kFileLockExclusive));
}

TEST_F(SlowOpenFile, RetriesFiveTimesWithTheFlag)
{
    m_Handler->FailFirstOpens(4);
    File file;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(file.Open(Path("slow/f").c_str(), kFileOpenRead, kFileOpenRetry));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(m_Handler->Calls(FaultInjectingHandler::kOpen), 5);
    // The bound is 4 * 0.2 - 0.01 = 0.79 seconds. There is no upper bound, since a busy machine
    // may pause longer.
    EXPECT_GE(waited, 4 * 0.2 - 0.01);  // four pauses between five attempts
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 4u);
}

TEST_F(SlowOpenFile, GivesUpAfterTheFifthAttempt)
{
    m_Handler->FailFirstOpens(5);
    File file;
    EXPECT_FALSE(file.Open(Path("slow/f").c_str(), kFileOpenRead, kFileOpenRetry));
    // Only five failures are set up, so a sixth attempt would have succeeded; the false answer and
    // the count both show there was none.
    EXPECT_EQ(m_Handler->Calls(FaultInjectingHandler::kOpen), 5);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(SlowOpenFile, WithoutTheFlagOneAttempt)
{
    m_Handler->FailFirstOpens(1);
    File file;
    EXPECT_FALSE(file.Open(Path("slow/f").c_str(), kFileOpenRead));
    EXPECT_EQ(m_Handler->Calls(FaultInjectingHandler::kOpen), 1);
    // The one failure is used up, and the same object opens normally: a failed Open leaves it fit
    // for another.
    EXPECT_TRUE(file.Open(Path("slow/f").c_str(), kFileOpenRead));
}

}  // namespace file_tests
