// The global file system: resolution, mounting and its lock, the memory file system's
// count, path completion, Delete and Enumerate.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/Tests/FileSystemTestSupport.h"

namespace file_system_tests
{

using fstest::ScriptedHandler;
using threads_test::WaitUntil;
using threads_test::Watchdog;

class FileSystemTest : public fstest::TempFolderFixture {};

// [SECTION] Resolution and mounting

TEST_F(FileSystemTest, MountedHandlersAreAskedNewestFirstElseTheRoot)
{
    FileSystem& fs = *GetFileSystem();
    std::vector<std::string> journal;
    // Both prefixes fit "x:/new/file", so the handler asked first wins, and that is the one
    // mounted last. "x:/old/file" fails Newer's prefix and falls to Older.
    ScriptedHandler older("Older", &journal, "x:");
    ScriptedHandler newer("Newer", &journal, "x:/new");
    MountForTest(older);
    MountForTest(newer);

    EXPECT_EQ(&newer, fs.GetHandlerForPath("x:/new/file"));
    EXPECT_EQ(&older, fs.GetHandlerForPath("x:/old/file"));
    EXPECT_EQ(fs.GetRootHandler(), fs.GetHandlerForPath("/plain/file"));
    EXPECT_EQ(static_cast<FileSystemHandler*>(fs.GetLocalHandler()), fs.GetRootHandler());
    EXPECT_EQ(static_cast<FileSystemHandler*>(fs.GetLocalHandler()), fs.GetHandlerForPath(""));

    journal.clear();
    fs.GetHandlerForPath("x:/old/file");
    EXPECT_EQ((std::vector<std::string>{ "Newer.IsPathHandled", "Older.IsPathHandled" }), journal);
}

TEST_F(FileSystemTest, MountRefusesNullAndRepeatsUnmountKeepsTheOthersOrder)
{
    FileSystem& fs = *GetFileSystem();
    std::vector<std::string> journal;
    ScriptedHandler a("A", &journal, "m:"), b("B", &journal, "m:"), c("C", &journal, "m:");
    EXPECT_FALSE(fs.Mount(nullptr));
    EXPECT_FALSE(fs.Unmount(nullptr));
    MountForTest(a);
    MountForTest(b);
    MountForTest(c);
    EXPECT_FALSE(fs.Mount(&b)) << "already mounted";

    // Takes out the middle of A, B, C, so the journal below shows whether the other two keep their
    // order. TearDown tries b and c again later and ignores the refusal.
    EXPECT_TRUE(fs.Unmount(&b));
    EXPECT_FALSE(fs.Unmount(&b)) << "no longer mounted";
    journal.clear();
    EXPECT_EQ(fs.GetRootHandler(), fs.GetHandlerForPath("none"));  // nobody claims it: all are asked
    EXPECT_EQ((std::vector<std::string>{ "C.IsPathHandled", "A.IsPathHandled" }), journal);

    EXPECT_TRUE(fs.Unmount(&c));
    EXPECT_EQ(&a, fs.GetHandlerForPath("m:/x"));
}

TEST_F(FileSystemTest, MemoryFileSystemIsCountedPerAcquire)
{
    FileSystem& fs = *GetFileSystem();
    // The counts are compared with this start value, while the last check also needs it to be 0,
    // since any other holder would keep the handler mounted. Three acquires and two releases leave
    // before + 1; the third release leaves before.
    const int before = fs.GetMemoryFileSystemAcquireCount();
    fs.AcquireMemoryFileSystem();
    fs.AcquireMemoryFileSystem();
    EXPECT_EQ(before + 2, fs.GetMemoryFileSystemAcquireCount());
    FileSystemHandler* memory = fs.AcquireMemoryFileSystem();
    ASSERT_NE(nullptr, memory);
    EXPECT_STREQ("Memory", memory->GetName());
    EXPECT_EQ(memory, fs.GetHandlerForPath("mem:/x"));
    fs.ReleaseMemoryFileSystem();
    fs.ReleaseMemoryFileSystem();
    EXPECT_EQ(memory, fs.GetHandlerForPath("mem:/x")) << "still held once";
    fs.ReleaseMemoryFileSystem();
    EXPECT_EQ(before, fs.GetMemoryFileSystemAcquireCount());
    // Created with the file system, but not mounted while nobody holds it.
    EXPECT_EQ(fs.GetRootHandler(), fs.GetHandlerForPath("mem:/x"));
}

// [SECTION] The mounted list's lock, seen through resolution

namespace
{
    // True when the kernel reports the thread as sleeping.
    bool ThreadIsSleeping(pid_t tid)
    {
        char path[64];
        snprintf(path, sizeof(path), "/proc/self/task/%d/stat", (int)tid);
        FILE* file = fopen(path, "r");
        if (file == nullptr)
            return false;
        char buffer[512] = {};
        const size_t length = fread(buffer, 1, sizeof(buffer) - 1, file);
        fclose(file);
        buffer[length] = 0;
        // The text reads like "12 (name) S 1". The name may itself hold spaces or brackets, so the
        // state is looked up behind the last closing bracket: in "12 (a) b) S" the first one would
        // give 'b'.
        const char* close = strrchr(buffer, ')');
        return close != nullptr && close[1] == ' ' && close[2] == 'S';
    }

    // A thread that announces itself and then does one call that may wait in the lock.
    struct Waiter
    {
        // Stays 0 until the thread has stored its own id, so IsBlocked cannot ask about a thread
        // that has not started.
        std::atomic<pid_t> tid{0};
        std::atomic<bool> done{false};
        std::thread thread;
        bool IsBlocked() const
        {
            const pid_t id = tid.load();
            return id != 0 && !done.load() && ThreadIsSleeping(id);
        }
    };

    // Claims nothing; every question waits at a gate until the test opens it, counting
    // who is inside.
    class GatedHandler : public ScriptedHandler
    {
    public:
        GatedHandler() : ScriptedHandler("Gate", nullptr, "") {}
        bool IsPathHandled(const char*) const override
        {
            inside.fetch_add(1);
            maxInside.store(std::max(maxInside.load(), inside.load()));
            WaitUntil([this] { return open.load(); }, 20.0);
            inside.fetch_sub(1);
            // Declining sends the lookup on to older handlers and the root, so the gate delays an
            // answer without changing it.
            return false;
        }
        mutable std::atomic<int> inside{0};
        mutable std::atomic<int> maxInside{0};
        std::atomic<bool> open{false};
    };

    // Claims every path, without waiting.
    class ClaimAllHandler : public ScriptedHandler
    {
    public:
        // The empty prefix makes the inherited IsPathHandled accept any path. Without a journal,
        // lookups from several threads do not write to a shared vector.
        explicit ClaimAllHandler(const char* name) : ScriptedHandler(name, nullptr, "") {}
    };
}

TEST_F(FileSystemTest, ResolutionsRunTogether)
{
    Watchdog watchdog("ResolutionsRunTogether", threads_test::kStressSeconds);
    GatedHandler gate;
    MountForTest(gate);

    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([] { GetFileSystem()->GetHandlerForPath("p"); });
    // With the gate shut nobody leaves, so the count reaches 3 if lookups share the lock; were
    // they exclusive, it would stay at 1. A failed EXPECT still goes on to open the gate, which
    // the joins below need.
    EXPECT_TRUE(WaitUntil([&] { return gate.inside.load() == 3; })) << "three resolutions inside at once";
    gate.open = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(3, gate.maxInside.load());
}

// Builds a queue in a known order: a lookup inside, a mount, two lookups, a second mount. Each
// step waits until the one before it is seen in place, as starting threads alone would not fix who
// reaches the lock first. Opening the gate then lets the queue run, and the answers show between
// which mounts the lookups ran.
TEST_F(FileSystemTest, AWaitingMountQueuesNewResolutionsAndReleasesThemAllBeforeTheNextMount)
{
    Watchdog watchdog("WaitingMountQueuesResolutions", threads_test::kStressSeconds);
    FileSystem& fs = *GetFileSystem();
    GatedHandler gate;
    MountForTest(gate);
    ClaimAllHandler first("First"), second("Second");

    // One resolution holds the lock for reading, inside the gate.
    std::thread holder([&] { fs.GetHandlerForPath("p"); });
    ASSERT_TRUE(WaitUntil([&] { return gate.inside.load() == 1; }));

    // The Waiter is taken by reference and must stay in place until joined. The id is stored
    // inside the new thread because gettid answers for its caller, and done is set after the body.
    auto start = [](Waiter& w, auto body) {
        w.thread = std::thread([&w, body] {
            w.tid = gettid();
            body();
            w.done = true;
        });
    };
    // A mount waits for it...
    Waiter mountFirst;
    start(mountFirst, [&] { fs.Mount(&first); });
    ASSERT_TRUE(WaitUntil([&] { return mountFirst.IsBlocked(); }));

    // ...and resolutions arriving now queue behind the mount, never reaching the gate.
    FileSystemHandler* answers[2] = {};
    Waiter queued[2];
    // The index is captured by value, since the loop changes it while the threads run; each thread
    // writes its own slot, read after the joins.
    for (int i = 0; i < 2; ++i)
        start(queued[i], [&, i] { answers[i] = fs.GetHandlerForPath("p"); });
    for (Waiter& w : queued)
        ASSERT_TRUE(WaitUntil([&] { return w.IsBlocked(); }));
    // Still just the holder: if lookups could overtake the waiting mount, these two would be in
    // the gate as well, making it 3.
    EXPECT_EQ(1, gate.inside.load());

    // A second mount also waits.
    Waiter mountSecond;
    start(mountSecond, [&] { fs.Mount(&second); });
    ASSERT_TRUE(WaitUntil([&] { return mountSecond.IsBlocked(); }));

    gate.open = true;
    holder.join();
    for (Waiter& w : queued)
        w.thread.join();
    mountFirst.thread.join();
    mountSecond.thread.join();

    // Which waiting mount goes first is up to the semaphore; the queued resolutions run
    // after that one and before the other.
    FileSystemHandler* last = fs.GetHandlerForPath("p");
    ASSERT_TRUE(last == &first || last == &second);
    FileSystemHandler* earlier = last == &first ? static_cast<FileSystemHandler*>(&second) : &first;
    // If First got in first, both queued lookups answer First and last is Second. Lookups run
    // before either mount would have given the root handler, and after both they would have given
    // last.
    EXPECT_EQ(earlier, answers[0]);
    EXPECT_EQ(earlier, answers[1]);
    // These were mounted without MountForTest, so they are recorded here for TearDown to unmount.
    m_Mounted.push_back(&first);
    m_Mounted.push_back(&second);
}

TEST_F(FileSystemTest, ResolutionsStayConsistentWhileHandlersComeAndGo)
{
    Watchdog watchdog("ResolutionsWhileMounting", threads_test::kStressSeconds);
    FileSystem& fs = *GetFileSystem();
    std::vector<std::string> unused;
    // The prefixes do not overlap, so each path has at most two right answers: its own handler
    // while mounted, or the root.
    ScriptedHandler handlers[4] = {
        ScriptedHandler("A", nullptr, "a:"), ScriptedHandler("B", nullptr, "b:"),
        ScriptedHandler("C", nullptr, "c:"), ScriptedHandler("D", nullptr, "d:"),
    };
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back([&, r] {
            const char* paths[] = { "a:x", "b:x", "c:x", "d:x", "/local" };
            while (!stop.load())
            {
                for (int p = 0; p < 5; ++p)
                {
                    FileSystemHandler* h = fs.GetHandlerForPath(paths[(p + r) % 5]);
                    const int index = (p + r) % 5;
                    // For "b:x" the index is 1, and the root or &handlers[1] is accepted. Index 4
                    // is "/local", which no handler claims; testing for it first also avoids
                    // indexing past the four handlers.
                    if (h != fs.GetRootHandler() && (index == 4 || h != &handlers[index]))
                        wrong.fetch_add(1);
                }
            }
        });
    }
    // The added 10 keeps a small scale from leaving no rounds: a scale of 0.5 gives 1010, and even
    // 0 mounts each handler at least twice.
    const int rounds = static_cast<int>(2000 * threads_test::kStressScale) + 10;
    for (int round = 0; round < rounds; ++round)
    {
        ScriptedHandler& h = handlers[round % 4];
        EXPECT_TRUE(fs.Mount(&h));
        EXPECT_TRUE(fs.Unmount(&h));
    }
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(0, wrong.load());
}

// [SECTION] Paths

TEST_F(FileSystemTest, PathsAnyMountedHandlerCallsAbsoluteStayAsTheyAre)
{
    FileSystem& fs = *GetFileSystem();
    FileSystem::SetCurrentDirectory("/data");
    EXPECT_STREQ("/data/rel/x", fs.ToAbsolutePath("rel/x").c_str());
    EXPECT_STREQ("/abs", fs.ToAbsolutePath("/abs").c_str());
    // No mounted handler calls this absolute yet; the same question turns true after the mount
    // below.
    EXPECT_FALSE(fs.IsAbsolutePath("mem:/x"));

    class Prefixed : public ScriptedHandler
    {
    public:
        Prefixed() : ScriptedHandler("Mem", nullptr, "mem:") {}
        bool IsAbsolutePath(const char* path) override { return strncmp(path, "mem:", 4) == 0; }
    } memory;
    MountForTest(memory);
    EXPECT_STREQ("mem:/x", fs.ToAbsolutePath("mem:/x").c_str());
    EXPECT_TRUE(fs.IsAbsolutePath("mem:/x"));
    EXPECT_TRUE(fs.IsAbsolutePath("/x"));
    EXPECT_FALSE(fs.IsAbsolutePath("x"));
}

TEST_F(FileSystemTest, CurrentDirectoryIsCutAndSetAnswersThePrevious)
{
    EXPECT_EQ(m_Root, FileSystem::SetCurrentDirectory("/one").c_str());
    EXPECT_STREQ("/one", FileSystem::SetCurrentDirectory("/two").c_str());
    const std::string longPath = "/" + std::string(1200, 'd');
    FileSystem::SetCurrentDirectory(longPath.c_str());
    // Of the 1201 characters the first 1039 are kept, the slash and 1038 letters; the rest is
    // dropped.
    EXPECT_EQ(std::string(longPath, 0, 1039), FileSystem::GetCurrentDirectory().c_str());
}

TEST_F(FileSystemTest, DeleteAsksTheHandlerOfThePath)
{
    MakeFile("dir/inner/file", "x");
    // The folder is not empty, so the non-recursive call has to refuse it and leave it for the
    // recursive one.
    EXPECT_FALSE(GetFileSystem()->Delete(Path("dir").c_str(), false));
    EXPECT_TRUE(GetFileSystem()->Delete(Path("dir").c_str(), true));
    EXPECT_FALSE(OnDisk("dir"));

    // Longer than a stored path can be; acting on the cut text could hit a different file, so the
    // call has to fail.
    const std::string longPath = Path(std::string(1100, 'l'));
    EXPECT_FALSE(GetFileSystem()->Delete(longPath.c_str(), true)) << "no handler for a cut path";
}

TEST_F(FileSystemTest, EnumerateListsThroughTheHandlerWithTheUnconvertedPath)
{
    std::vector<std::string> journal;
    // The prefix holds a backslash: had Enumerate turned it into a slash before the lookup, this
    // handler would not match and its members would not be listed.
    ScriptedHandler scripted("S", &journal, "s:\\");
    scripted.members = { "one", "two" };
    MountForTest(scripted);
    FileEntryInfoList list;
    EXPECT_TRUE(GetFileSystem()->Enumerate("s:\\dir", list, false, 0));
    ASSERT_EQ(2u, list.size());
    EXPECT_STREQ("s:\\dir/one", list[0].path) << "backslashes are kept in the listed entry";

    MakeFile("folder/a");
    list.clear();
    EXPECT_TRUE(GetFileSystem()->Enumerate(Path("folder").c_str(), list, false, 0));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(Path("folder/a"), list[0].path);

    list.clear();
    const std::string longPath = Path(std::string(1100, 'l'));
    EXPECT_FALSE(GetFileSystem()->Enumerate(longPath.c_str(), list, false, 0));
    EXPECT_FALSE(GetFileSystem()->Enumerate(Path("missing").c_str(), list, false, 0));
    EXPECT_EQ(0u, list.size());
}

TEST_F(FileSystemTest, ForwardsTheLocalFolderQuestions)
{
    FileSystem& fs = *GetFileSystem();
    EXPECT_EQ(fs.GetLocalHandler()->GetApplicationContentsPath(), fs.GetApplicationContentsPath());
    EXPECT_STREQ("", fs.GetLastErrorText().c_str());
    // Starts at 0 so that the check below proves the call filled it in.
    uint64_t bytes = 0;
    EXPECT_TRUE(fs.GetAvailableSpace(m_Root.c_str(), bytes));
    EXPECT_GT(bytes, 0u);
}

}  // namespace file_system_tests
