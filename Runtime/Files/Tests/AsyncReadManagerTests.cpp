/*
 * Runs the asynchronous file reader on files in a temporary folder. A request is submitted to a
 * queue, read by the reader thread or by the thread that waits for it, and judged by its status
 * and the bytes in the caller's buffer. The fixture creates the manager for each test and destroys
 * it before its base class cleans up. The process's open descriptors show which files the reader's
 * cache holds. To observe requests that are still queued, tests hold the reader thread back,
 * either through a test hook or with a file system handler whose opens block.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileOperationsTestSupport.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace async_read_manager_tests
{

namespace
{
    // Deterministic contents, different for every file and position.
    std::string Pattern(size_t size, unsigned seed)
    {
        std::string bytes(size, '\0');
        uint32_t state = seed * 2654435761u + 1;
        for (char& c : bytes)
        {
            // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on
            // every run. The top byte is used because the low bits of such a generator repeat
            // after short cycles.
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(state >> 24);
        }
        return bytes;
    }

    // The files of this process's open descriptors that lie below the folder.
    std::set<std::string> OpenFilesBelow(const std::string& folder)
    {
        // A set, so a file open through several descriptors counts once. The names are relative to
        // the folder, which must be passed without a slash at its end.
        std::set<std::string> open;
        DIR* directory = opendir("/proc/self/fd");
        if (directory == nullptr)
            return open;
        while (dirent* member = readdir(directory))
        {
            char target[PATH_MAX];
            const std::string link = std::string("/proc/self/fd/") + member->d_name;
            // readlink does not terminate what it writes, so one byte is kept free for the zero
            // added below. The "." and ".." members are not links; the call fails for them and
            // they are skipped.
            const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
            if (length <= 0)
                continue;
            target[length] = 0;
            // The slash after the prefix has to be there too: for the folder /tmp/a, a file in
            // /tmp/ab shares the prefix but does not lie below it.
            if (strncmp(target, folder.c_str(), folder.size()) == 0 && target[folder.size()] == '/')
                open.insert(target + folder.size() + 1);
        }
        closedir(directory);
        return open;
    }

    class AsyncRead : public filetest::FileOperationsFixture
    {
    protected:
        void SetUp() override
        {
            filetest::FileOperationsFixture::SetUp();
            CreateAsyncReadManager();
            ASSERT_TRUE(AsyncReadManager::IsRunning());
        }
        void TearDown() override
        {
            // The reverse order of SetUp: the manager goes first, while what the base fixture set
            // up is still there.
            DestroyAsyncReadManager();
            filetest::FileOperationsFixture::TearDown();
        }

        // Submits and waits; the status.
        int32_t Read(const std::string& path, uint64_t offset, uint64_t size, void* buffer)
        {
            // The request lives on this stack frame and the queue works on it by reference, so the
            // function must not return before the wait has ended.
            FileReadRequest request;
            request.path = path.c_str();
            request.offset = offset;
            request.size = size;
            request.buffer = buffer;
            AsyncReadManager::Submit(request);
            AsyncReadManager::WaitForCompletion(request);
            return request.GetStatus();
        }
        int32_t ReadByte(const std::string& path)
        {
            char byte;
            return Read(path, 0, 1, &byte);
        }
        // Submits a request of any kind without a buffer or a range, for the kinds that close
        // cached files, and answers its status.
        int32_t Run(int32_t kind, const std::string& path = "")
        {
            FileReadRequest request;
            request.kind = kind;
            request.path = path.c_str();
            AsyncReadManager::Submit(request);
            AsyncReadManager::WaitForCompletion(request);
            return request.GetStatus();
        }
    };

    // A local handler for the paths below a prefix whose opens wait until the test lets
    // them go, so the reader thread can be held inside a request.
    class GateHandler : public LocalFileSystemPosix
    {
    public:
        explicit GateHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}

        bool IsPathHandled(const char* path) const override
        {
            return path != nullptr && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
        }
        bool Open(FileSystemEntry& entry, int mode, uint32_t options) override
        {
            // Announces the arrival and then waits. The wait gives up the mutex while it sleeps,
            // which lets WaitUntilEntered and Release take it.
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Entered = true;
            m_Changed.notify_all();
            m_Changed.wait(lock, [this] { return m_Released; });
            // The real open runs without the mutex, so no other caller of the gate has to wait for
            // the disk.
            lock.unlock();
            return LocalFileSystemPosix::Open(entry, mode, options);
        }
        void WaitUntilEntered()
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // The flag stays set, so it does not matter whether the open came before this call:
            // the condition is tested before sleeping and no notification can be missed.
            m_Changed.wait(lock, [this] { return m_Entered; });
        }
        void Release()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Never set back: once released, the gate lets later opens straight through.
            m_Released = true;
            m_Changed.notify_all();
        }

    private:
        std::string m_Prefix;
        std::mutex m_Mutex;
        std::condition_variable m_Changed;
        bool m_Entered = false;
        bool m_Released = false;
    };
}

TEST_F(AsyncRead, ReadsTheRangeAndFailsShortReads)
{
    const std::string contents = Pattern(10000, 1);
    MakeFile("data.bin", contents);
    const std::string path = Path("data.bin");

    std::string buffer(3000, '\0');
    EXPECT_EQ(Read(path, 1234, 3000, buffer.data()), kFileReadComplete);
    EXPECT_EQ(buffer, contents.substr(1234, 3000));
    EXPECT_EQ(Read(path, 7000, 3000, buffer.data()), kFileReadComplete) << "up to the last byte";
    EXPECT_EQ(buffer, contents.substr(7000));
    // Bytes 7001 to 9999 are 2999, one fewer than asked, and a partly filled buffer counts as a
    // failure, not as a shorter success.
    EXPECT_EQ(Read(path, 7001, 3000, buffer.data()), kFileReadFailed) << "one byte past the end";
    EXPECT_EQ(Read(path, 20000, 1, buffer.data()), kFileReadFailed) << "starting past the end";
    EXPECT_EQ(Read(path, 10000, 0, buffer.data()), kFileReadComplete) << "nothing asked, nothing missing";
}

// With the reader thread held back, a waiter can only finish by reading its request itself.
TEST_F(AsyncRead, AWaiterReadsItsOwnRequestWhenItIsFirstInTheQueue)
{
    const std::string contents = Pattern(10000, 3);
    MakeFile("data.bin", contents);
    const std::string path = Path("data.bin");
    AsyncReadManagerTestAccess::HoldReaderThread(true);
    struct Release
    {
        // Lets the reader thread go however the test body ends, also after a failed assertion, and
        // before TearDown destroys the manager.
        ~Release() { AsyncReadManagerTestAccess::HoldReaderThread(false); }
    } release;
    // Each read on a helper thread, so that a waiter left waiting fails the test instead of
    // hanging it.
    auto readDirectly = [this](const std::string& file, uint64_t offset, uint64_t size, char* buffer) {
        // The lambda refers to the arguments of this call, which is sound because both ways out
        // collect the result before returning.
        auto result = std::async(std::launch::async, [&] { return Read(file, offset, size, buffer); });
        if (result.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
            return result.get();
        // After the timeout the reader thread is let go so that it can serve the request. Without
        // this the get below would block for as long as the waiter does.
        AsyncReadManagerTestAccess::HoldReaderThread(false);
        ADD_FAILURE() << "the waiter did not read its own request";
        return result.get();
    };

    std::string buffer(3000, '\0');
    EXPECT_EQ(readDirectly(path, 1234, 3000, buffer.data()), kFileReadComplete);
    EXPECT_EQ(buffer, contents.substr(1234, 3000)) << "straight into the caller's buffer";
    std::string shortRead(3000, 'x');
    EXPECT_EQ(readDirectly(path, 7001, 3000, shortRead.data()), kFileReadFailed) << "a short read fails";
    // Only the 2999 bytes that exist are compared; nothing is expected of the last byte of the
    // buffer.
    EXPECT_EQ(shortRead.substr(0, 2999), contents.substr(7001)) << "with the bytes there were";
    EXPECT_EQ(readDirectly(path, 20000, 1, buffer.data()), kFileReadFailed) << "starting past the end";
    {
        filetest::LogCapture log;
        EXPECT_EQ(readDirectly(Path("missing.bin"), 0, 1, buffer.data()), kFileReadFailed);
        EXPECT_EQ(log.Count(kLogTypeError, "Could not open file " + Path("missing.bin") + " for read"), 1);
    }

    // A request behind another one waits for its turn: the first is read by its waiter, the
    // second stays queued for the reader thread.
    FileReadRequest first, second;
    char firstByte = 0, secondByte = 0;
    first.path = path.c_str();
    first.buffer = &firstByte;
    first.size = 1;
    second.path = path.c_str();
    second.offset = 1;
    second.buffer = &secondByte;
    second.size = 1;
    // The order of submission is what the rest of the test rests on: first is at the head of the
    // queue and second behind it.
    AsyncReadManager::Submit(first);
    AsyncReadManager::Submit(second);
    std::thread secondWaiter([&second] { AsyncReadManager::WaitForCompletion(second); });
    // Gives the second waiter time to start and, if it wrongly could, to read out of turn. The
    // status is expected not to change, so there is no event to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(second.GetStatus(), kFileReadQueued) << "not read before the first";
    AsyncReadManager::WaitForCompletion(first);
    EXPECT_EQ(first.GetStatus(), kFileReadComplete);
    EXPECT_EQ(firstByte, contents[0]);
    // Second is now at the head, but its waiter had already gone to sleep and does not take the
    // reading over when the request ahead completes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(second.GetStatus(), kFileReadQueued) << "its waiter sleeps: the reader thread reads it";
    AsyncReadManagerTestAccess::HoldReaderThread(false);
    // The join comes before the checks, since it marks the point where the reader thread has
    // finished the request.
    secondWaiter.join();
    EXPECT_EQ(second.GetStatus(), kFileReadComplete);
    EXPECT_EQ(secondByte, contents[1]);
}

TEST_F(AsyncRead, WaitReturnsAtOnceUnlessQueuedAndARequestMayRunAgain)
{
    MakeFile("a", "abc");
    FileReadRequest request;
    EXPECT_EQ(request.GetStatus(), kFileReadNotQueued);
    AsyncReadManager::WaitForCompletion(request);  // never queued: would block for ever otherwise
    EXPECT_EQ(request.GetStatus(), kFileReadNotQueued);

    char bytes[3];
    request.path = Path("a").c_str();
    request.buffer = bytes;
    request.size = 3;
    for (int round = 0; round < 3; ++round)
    {
        // Wiped in each round, so bytes left by the round before cannot pass for a new read.
        memset(bytes, 0, sizeof(bytes));
        AsyncReadManager::Submit(request);
        AsyncReadManager::WaitForCompletion(request);
        ASSERT_EQ(request.GetStatus(), kFileReadComplete);
        EXPECT_EQ(std::string(bytes, 3), "abc");
        AsyncReadManager::WaitForCompletion(request);  // complete already
    }
}

TEST_F(AsyncRead, ElevenFilesReuseTheLeastRecentlyUsedSlot)
{
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i)
    {
        names.push_back("f" + std::to_string(i));
        MakeFile(names.back(), "x");
    }
    size_t mostOpen = 0;
    for (const std::string& name : names)
    {
        ASSERT_EQ(ReadByte(Path(name)), kFileReadComplete);
        // Measured after each read and not just at the end, so a cache that grew too large for a
        // while would be noticed.
        mostOpen = std::max(mostOpen, OpenFilesBelow(m_Root).size());
    }
    // The reads of f0 to f9 fill ten slots, and f10 takes over the slot of f0, so the peak is 10
    // and not 11.
    EXPECT_EQ(mostOpen, static_cast<size_t>(kReadFileCacheSlots));
    std::set<std::string> open = OpenFilesBelow(m_Root);
    EXPECT_EQ(open.count("f0"), 0u) << "the least recently used file was closed for the eleventh";
    EXPECT_EQ(open.size(), 10u);

    // f1 is used again, so f2 is now the oldest and goes when f0 comes back.
    ASSERT_EQ(ReadByte(Path("f1")), kFileReadComplete);
    ASSERT_EQ(ReadByte(Path("f0")), kFileReadComplete);
    open = OpenFilesBelow(m_Root);
    EXPECT_EQ(open.count("f2"), 0u);
    EXPECT_EQ(open.count("f1"), 1u);
    EXPECT_EQ(open.count("f0"), 1u);
    EXPECT_EQ(open.size(), 10u);
}

TEST_F(AsyncRead, ClosingCachedFiles)
{
    MakeFile("a", "1");
    MakeFile("b", "2");
    ASSERT_EQ(ReadByte(Path("a")), kFileReadComplete);
    ASSERT_EQ(ReadByte(Path("b")), kFileReadComplete);
    ASSERT_EQ(OpenFilesBelow(m_Root), (std::set<std::string>{ "a", "b" }));

    AsyncReadManager::CloseCachedFile(core::string(Path("a").c_str()));
    EXPECT_EQ(OpenFilesBelow(m_Root), (std::set<std::string>{ "b" })) << "closed before the call returned";
    AsyncReadManager::CloseCachedFile(core::string(Path("never-read").c_str()));  // completes all the same
    // The file was closed above already, and closing it again still completes.
    EXPECT_EQ(Run(kFileReadCloseFile, Path("a")), kFileReadComplete);

    EXPECT_EQ(Run(kFileReadCloseAllFiles), kFileReadComplete);
    EXPECT_TRUE(OpenFilesBelow(m_Root).empty());
    EXPECT_EQ(Run(7), kFileReadFailed) << "an unknown kind";

    // A closed file is opened again on the next read.
    EXPECT_EQ(ReadByte(Path("a")), kFileReadComplete);
}

TEST_F(AsyncRead, AMissingFileIsReportedOnEveryRequest)
{
    filetest::LogCapture log;
    const std::string missing = Path("missing.bin");
    const std::string message = "Could not open file " + missing + " for read";
    EXPECT_EQ(ReadByte(missing), kFileReadFailed);
    EXPECT_EQ(ReadByte(missing), kFileReadFailed);
    // Two requests give two messages: the second must try the open again and not fail silently on
    // a remembered result. The count by type shows that no other error was logged.
    EXPECT_EQ(log.Count(kLogTypeError, message), 2);
    EXPECT_EQ(log.CountType(kLogTypeError), 2);
}

TEST_F(AsyncRead, ConcurrentSubmittersAllGetTheirBytes)
{
    const int kFiles = 12;  // more than the cache holds, so files are reopened under load
    const size_t kFileSize = 64 * 1024;
    std::vector<std::string> contents;
    for (int i = 0; i < kFiles; ++i)
    {
        contents.push_back(Pattern(kFileSize, 100 + i));
        MakeFile("c" + std::to_string(i), contents.back());
    }

    const int kThreads = 8;
    const int kRoundsPerThread = 40;
    const int kBatch = 4;  // requests in flight per thread
    // The threads only count what goes wrong; the expectations are checked once, on the test's own
    // thread after the joins.
    std::atomic<int> mismatches{ 0 };
    std::atomic<int> failures{ 0 };
    std::atomic<bool> go{ false };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Seeded with the thread's index, so each thread asks for the same ranges on every run
            // and only the interleaving differs.
            std::mt19937 random(t);
            std::unique_ptr<FileReadRequest[]> requests(new FileReadRequest[kBatch]);
            std::vector<std::string> buffers(kBatch);
            std::vector<int> files(kBatch);
            // Holds the threads until all have been created, so that their submissions overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < kRoundsPerThread; ++round)
            {
                for (int i = 0; i < kBatch; ++i)
                {
                    files[i] = static_cast<int>(random() % kFiles);
                    const uint64_t size = 1 + random() % 8192;
                    // Keeps the range inside the file, so any failure is a real one. A size of
                    // 8192 allows offsets from 0 to 57344, and 57344 plus 8192 is exactly the
                    // 65536 bytes of the file.
                    const uint64_t offset = random() % (kFileSize - size + 1);
                    // Resizing may move the string's memory. That is allowed only because the
                    // round before waited for this request, and the address is taken after the
                    // resize.
                    buffers[i].assign(size, '\0');
                    requests[i].path = Path("c" + std::to_string(files[i])).c_str();
                    requests[i].buffer = buffers[i].data();
                    requests[i].size = size;
                    requests[i].offset = offset;
                    AsyncReadManager::Submit(requests[i]);
                }
                for (int i = 0; i < kBatch; ++i)
                {
                    // The whole batch is waited for before the next round reuses its requests and
                    // buffers.
                    AsyncReadManager::WaitForCompletion(requests[i]);
                    if (requests[i].GetStatus() != kFileReadComplete)
                        ++failures;
                    else if (buffers[i] != contents[files[i]].substr(requests[i].offset, requests[i].size))
                        ++mismatches;
                }
            }
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(AsyncRead, WithoutAManagerRequestsFailAtOnce)
{
    MakeFile("a", "abc");
    // Takes away the manager that the fixture made; the one created at the end of the test is the
    // one TearDown destroys.
    DestroyAsyncReadManager();
    EXPECT_FALSE(AsyncReadManager::IsRunning());

    char bytes[3];
    EXPECT_EQ(Read(Path("a"), 0, 3, bytes), kFileReadFailed);
    AsyncReadManager::CloseCachedFile(core::string(Path("a").c_str()));  // returns as well

    CreateAsyncReadManager();  // and a new one works
    EXPECT_EQ(Read(Path("a"), 0, 3, bytes), kFileReadComplete);
}

TEST_F(AsyncRead, ShutDownReleasesEveryQueuedWaiterWithAFailure)
{
    GateHandler gate(Path("gated"));
    ASSERT_TRUE(GetFileSystem()->Mount(&gate));
    struct Unmount
    {
        GateHandler* handler;
        // Declared after the gate, so it is destroyed first and the handler is unmounted while it
        // still exists.
        ~Unmount() { GetFileSystem()->Unmount(handler); }
    } unmount{ &gate };
    MakeFile("gated/file", "g");
    MakeFile("plain", "p");

    // The reader thread is held inside the first request...
    FileReadRequest held;
    char heldByte;
    held.path = Path("gated/file").c_str();
    held.buffer = &heldByte;
    held.size = 1;
    AsyncReadManager::Submit(held);
    // Returns once the reader thread is inside the open, so it cannot pick up the requests
    // submitted next.
    gate.WaitUntilEntered();

    // ...while more queue up behind it, most with a caller blocked on them.
    const int kQueued = 6;
    std::unique_ptr<FileReadRequest[]> queued(new FileReadRequest[kQueued]);
    char bytes[kQueued];
    for (int i = 0; i < kQueued; ++i)
    {
        queued[i].path = Path("plain").c_str();
        queued[i].buffer = &bytes[i];
        queued[i].size = 1;
        AsyncReadManager::Submit(queued[i]);
    }
    std::vector<std::thread> waiters;
    // The last request gets no waiter on purpose: shutting down must settle its status too.
    for (int i = 0; i < kQueued - 1; ++i)
        waiters.emplace_back([&queued, i] { AsyncReadManager::WaitForCompletion(queued[i]); });

    // Destroying runs on a thread of its own because it has to wait for the held request, which
    // ends only when this thread opens the gate.
    std::thread destroyer([] { DestroyAsyncReadManager(); });
    // The gate opens only after the manager has stopped running. Opened earlier, the reader thread
    // could go on to read the queued files, and they would complete instead of failing.
    while (AsyncReadManager::IsRunning())
        std::this_thread::yield();
    gate.Release();
    destroyer.join();
    // These joins are the real check that no caller stays blocked; the statuses are read when no
    // other thread touches the requests any more.
    for (std::thread& waiter : waiters)
        waiter.join();

    EXPECT_EQ(held.GetStatus(), kFileReadComplete) << "the request in progress is finished";
    for (int i = 0; i < kQueued; ++i)
        EXPECT_EQ(queued[i].GetStatus(), kFileReadFailed) << i;
}

}  // namespace async_read_manager_tests
