/*
 * Runs the asset cache against a real folder tree and checks what is left on disk, in the index
 * and in the log. The AssetCache fixture points the library folder below the test folder and
 * installs a clock that the test sets, then takes the caching manager down before undoing either.
 * Tests of the start-up sweep and of the scan lay out their files and locks before they first ask
 * for the manager, because both act on what they find then. The eviction tests open a CacheFolder
 * of their own without a scan, so its index holds just the entries they add.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "FileOperationsTestSupport.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace cache_folder_tests
{

namespace
{
    using filetest::PathExists;
    using filetest::ReadAll;

    // In seconds (86400), the unit of the fake clock and of the times in the info files.
    const int64_t kDay = 24 * 60 * 60;
    // Atomic so that code on another thread may read the clock while a test sets it.
    std::atomic<int64_t> s_Now{ 1700000000 };
    int64_t FakeNow() { return s_Now.load(); }

    // Another process holding an exclusive flock on a file (created when missing) until
    // destroyed, when it is killed. The child makes only async-signal-safe calls: this
    // process has threads.
    class LockHolder
    {
    public:
        // Blocks until the child has answered, so IsHeld() is settled when the constructor returns
        // and no test has to sleep or poll for the lock.
        explicit LockHolder(const std::string& path)
        {
            int ready[2];
            // On this early return m_Child is still -1, so the destructor has nothing to kill and
            // IsHeld() answers false.
            if (pipe(ready) != 0)
                return;
            m_Child = fork();
            if (m_Child == 0)
            {
                close(ready[0]);
                // Creates the file but not its folder, which has to exist already. The descriptor
                // stays open on purpose: closing it would give up the lock.
                const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
                // Without LOCK_NB this waits for a lock somebody else holds, and the parent waits
                // along with it. An 'n' therefore means that the open or the flock failed, not
                // that the file was busy.
                const char answer = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
                (void)!write(ready[1], &answer, 1);
                // Pausing for good keeps the descriptor and so the lock. It also keeps the child
                // from returning into the test body, which would then run in two processes.
                for (;;)
                    pause();
            }
            // With the parent's copy of the write end closed, a child that dies before answering
            // makes the read below return 0 instead of blocking forever.
            close(ready[1]);
            char answer = 'n';
            m_Held = m_Child > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
            close(ready[0]);
        }
        ~LockHolder()
        {
            // Covers a failed pipe and a failed fork alike; both leave -1 here. The test matters
            // because kill(-1, ...) would signal every process this user may signal.
            if (m_Child <= 0)
                return;
            kill(m_Child, SIGKILL);
            int status;
            // Reaps the child and makes sure it has ended, so its descriptor is closed and the
            // lock is gone once the destructor returns.
            waitpid(m_Child, &status, 0);
        }
        // A copy would kill and wait for the same process id a second time.
        LockHolder(const LockHolder&) = delete;
        LockHolder& operator=(const LockHolder&) = delete;
        bool IsHeld() const { return m_Held; }

    private:
        pid_t m_Child = -1;
        bool m_Held = false;
    };

    // A library folder of our own below the test folder, a clock the test moves, and no
    // manager left behind.
    class AssetCache : public filetest::FileOperationsFixture
    {
    protected:
        void SetUp() override
        {
            filetest::FileOperationsFixture::SetUp();
            // Set again for each test, since a test may move the clock and the variable outlives
            // the fixture.
            s_Now = 1700000000;
            SetCachingClockForTests(&FakeNow);
            ASSERT_TRUE(HostStandInSetFolders("/x/App", Path("Library").c_str(), nullptr));
            m_Cache = Path("Library/MorvaCache/Shared");
        }
        void TearDown() override
        {
            // The manager goes first, while the clock, the library folder and the files it may use
            // are still in place.
            DestroyCachingManager();
            SetCachingClockForTests(nullptr);
            HostStandInResetFolders();
            filetest::FileOperationsFixture::TearDown();
        }

        // An entry folder with a data file of that size and, unless written is null, an
        // info file with that time. Answers the entry's path.
        std::string MakeEntry(const std::string& name, const int64_t* written, size_t dataSize)
        {
            // Has to name the same folder as m_Cache; it is spelled out because MakeFile takes a
            // path relative to the test folder.
            const std::string relative = "Library/MorvaCache/Shared/" + name;
            MakeFile(relative + "/__data", std::string(dataSize, 'd'));
            // The info file has one item per line: a negative number, the time, the number of
            // files, then their names. For a time of 1700000000 that is 3 + 11 + 2 + 7 = 23 bytes.
            if (written != nullptr)
                MakeFile(relative + "/__info", "-1\n" + std::to_string(*written) + "\n1\n__data\n");
            return Path(relative);
        }
        std::string MakeEntryAt(const std::string& name, int64_t written, size_t dataSize)
        {
            return MakeEntry(name, &written, dataSize);
        }

        std::string m_Cache;
    };

    core::string S(const std::string& text) { return core::string(text.c_str()); }

    int64_t EntryTime(CacheFolder& cache, const std::string& path)
    {
        // Starts from a value no test expects, so a time that FindEntry did not write cannot pass
        // for the 0 of an entry without an info file.
        int64_t time = -12345;
        cache.FindEntry(S(path), &time, nullptr);
        return time;
    }
}

TEST_F(AssetCache, LocationsFollowTheLibraryFolder)
{
    EXPECT_EQ(std::string(GetCachingRootFolder().c_str()), Path("Library/MorvaCache"));
    CacheFolder& cache = GetCachingManager().GetCurrentCache();
    EXPECT_TRUE(GetCachingManager().IsReady());
    EXPECT_STREQ(cache.GetName().c_str(), "Shared");
    EXPECT_EQ(cache.GetMaximumBytes(), INT64_MAX);
    EXPECT_EQ(cache.GetExpirationDelay(), 150 * kDay);
    EXPECT_EQ(std::string(cache.GetPath("", false).c_str()), m_Cache);
    // The second argument says whether to create the folder. With false the path is only put
    // together, as the PathExists check shows; with true missing parents are made too.
    EXPECT_EQ(std::string(cache.GetPath("abc", false).c_str()), m_Cache + "/abc");
    EXPECT_FALSE(PathExists(m_Cache + "/abc"));
    EXPECT_EQ(std::string(cache.GetPath("abc/def", true).c_str()), m_Cache + "/abc/def");
    EXPECT_TRUE(std::filesystem::is_directory(m_Cache + "/abc/def"));

    // A regular file stands where a parent folder is needed, so the creation has to fail, and the
    // caller gets an empty path rather than one it cannot use.
    MakeFile("Library/MorvaCache/Shared/plain", "x");
    EXPECT_STREQ(cache.GetPath("plain/below", true).c_str(), "") << "a failed creation";
}

TEST_F(AssetCache, WithoutALibraryFolderNothingIsWritten)
{
    // Replaces the folders from SetUp and has to come before the manager is first asked for in
    // this test.
    ASSERT_TRUE(HostStandInSetFolders("/x/App", nullptr, nullptr));
    filetest::LogCapture log;
    EXPECT_STREQ(GetCachingRootFolder().c_str(), "");
    CacheFolder& cache = GetCachingManager().GetCurrentCache();
    // Has to return even though there is no folder to scan.
    cache.WaitForIndex();
    EXPECT_STREQ(cache.GetPath("", false).c_str(), "");
    EXPECT_STREQ(cache.GetPath("entry", true).c_str(), "");
    EXPECT_STREQ(GetCachingTempFolder().c_str(), "");
    EXPECT_EQ(log.Count(kLogTypeError, "Failed to get Caching Temp directory!"), 1);
    EXPECT_FALSE(PathExists(Path("Shared")));  // nothing lands in the current directory
    EXPECT_FALSE(PathExists(Path("Temp")));
    EXPECT_FALSE(PathExists(Path("entry")));
}

TEST_F(AssetCache, TheScanExpiresOldEntriesAndIndexesTheRest)
{
    // The ages lie on both sides of the default delay of 150 days: 151 days is deleted, 149 days
    // is kept.
    const std::string expired = MakeEntryAt("expired", s_Now - 151 * kDay, 10);
    const std::string kept = MakeEntryAt("kept", s_Now - 149 * kDay, 20);
    const std::string recent = MakeEntryAt("recent", s_Now - 2 * kDay, 30);
    MakeFile("Library/MorvaCache/Shared/recent/sub/more", std::string(5, 'm'));  // counted recursively
    MakeFile("Library/MorvaCache/Shared/loose-file", "not an entry");

    CacheFolder& cache = GetCachingManager().GetCurrentCache();
    // The checks below read the index and the disk, so they have to wait for the scan to finish.
    cache.WaitForIndex();
    ASSERT_TRUE(cache.IsIndexComplete());

    EXPECT_FALSE(PathExists(expired));
    // Of the three entry folders two are left; the loose file is not counted as an entry.
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    EXPECT_EQ(EntryTime(cache, kept), s_Now - 149 * kDay);
    int64_t size = 0;
    ASSERT_TRUE(cache.FindEntry(S(recent), nullptr, &size));
    // An entry's size includes its info file. Here that file has 23 bytes, so the size is 30 + 5 +
    // 23 = 58.
    const int64_t recentSize = 30 + 5 + static_cast<int64_t>(ReadAll(recent + "/__info").size());
    EXPECT_EQ(size, recentSize);
    const int64_t keptSize = 20 + static_cast<int64_t>(ReadAll(kept + "/__info").size());
    // 43 for "kept" (20 + 23) plus 58 for "recent" gives 101. The loose file and the cache
    // folder's own info file add nothing.
    EXPECT_EQ(cache.GetUsedBytes(), keptSize + recentSize);

    // The folder's info: expiration (renewed from now: there was none), version, oldest.
    const unsigned long long expiration = static_cast<unsigned long long>(s_Now + 150 * kDay);
    EXPECT_EQ(cache.GetExpirationTime(), static_cast<int64_t>(expiration));
    // With the fixture's clock the three lines are 1712960000 (150 days ahead), 1 and 1687126400
    // (149 days back, the time of "kept").
    EXPECT_EQ(ReadAll(m_Cache + "/__info"),
              Format("%llu\n%d\n%llu\n", expiration, 1, static_cast<unsigned long long>(s_Now - 149 * kDay)).c_str());
}

TEST_F(AssetCache, InfoFilesAreReadAsSixtyFourBitNumbers)
{
    // Times past 2038: the clock and an entry just beyond 2^31.
    s_Now = (int64_t(1) << 31) + 100;
    // 2147483653, which a signed 32-bit number cannot hold. It is 95 seconds before the clock, so
    // the scan has no reason to expire it.
    const std::string late = MakeEntryAt("late", (int64_t(1) << 31) + 5, 1);
    const std::string bare = MakeEntry("bare", nullptr, 1);
    // The time in this file is a valid one, so an answer of 0 below can only come from the
    // rejected first line.
    MakeFile("Library/MorvaCache/Shared/not-negative/__info", "1\n" + std::to_string(s_Now - 1) + "\n0\n");
    // Larger than 2^32 as well: cut to 32 bits it would read as 705032704.
    MakeFile("Library/MorvaCache/Shared/__info", "5000000000\n1\n0\n");

    CacheFolder& cache = GetCachingManager().GetCurrentCache();
    // Checked before WaitForIndex: the expiration is known as soon as the folder is open and does
    // not depend on the scan.
    EXPECT_EQ(cache.GetExpirationTime(), 5000000000LL) << "taken from the folder's info file";
    cache.WaitForIndex();
    EXPECT_EQ(EntryTime(cache, late), (int64_t(1) << 31) + 5);
    EXPECT_EQ(EntryTime(cache, bare), 0) << "no info file";
    EXPECT_EQ(EntryTime(cache, Path("Library/MorvaCache/Shared/not-negative")), 0) << "first line must be negative";
    EXPECT_EQ(ReadAll(m_Cache + "/__info"), "5000000000\n1\n0\n");

    // Renewing writes from the clock again, and the file is excluded from device backup.
    HostStandInClearBackupExclusionCalls();
    // Calls made while the folder was opened have been cleared above, so call 0 below belongs to
    // this write.
    cache.WriteInfo(true);
    EXPECT_EQ(cache.GetExpirationTime(), s_Now + 150 * kDay);
    // The oldest time is 0 although "late" has a real one: entries without a usable time are
    // indexed with 0 and take part in the minimum.
    EXPECT_EQ(ReadAll(m_Cache + "/__info"), std::to_string(s_Now + 150 * kDay) + "\n1\n0\n");
    HostBackupExclusionCall call;
    ASSERT_TRUE(HostStandInGetBackupExclusionCall(0, call));
    EXPECT_EQ(std::string(call.path), m_Cache + "/__info");
    EXPECT_TRUE(call.exclude);
}

TEST_F(AssetCache, WriteInfoNeedsTheFolder)
{
    CacheFolder cache;
    // Opening without a scan does not create the folder, and the index counts as complete at once
    // because there is nothing to wait for.
    cache.Open("Shared", false);
    EXPECT_TRUE(cache.IsIndexComplete()) << "no scan requested";
    cache.WriteInfo(true);
    EXPECT_FALSE(PathExists(m_Cache)) << "a missing folder is not written to";
}

// Gives each test a CacheFolder of its own with a limit of 1000 bytes and no scan. Three entries
// of 300 bytes fit and leave 100 free, so the expected numbers are easy to follow.
class AssetCacheEviction : public AssetCache
{
protected:
    void SetUp() override
    {
        // Has to run first: Open finds its location through the library folder that the base sets.
        AssetCache::SetUp();
        m_Folder.Open("Shared", false);
        m_Folder.SetMaximumBytes(1000);
    }
    // Entries of 300 bytes each (their info file included), indexed as stored downloads are.
    std::string Add(const std::string& name, int64_t age)
    {
        const std::string path = MakeEntryAt(name, s_Now - age, 0);
        const std::string info = ReadAll(path + "/__info");
        // The entry is first written with no data, to learn how long its info file is, and then
        // filled up. With 23 bytes of info the data gets 277, so the size on disk matches the 300
        // given to AddEntry.
        filetest::WriteAll(path + "/__data", std::string(300 - info.size(), 'd'));
        m_Folder.AddEntry(S(path), 300);
        return path;
    }

    CacheFolder m_Folder;
};

TEST_F(AssetCacheEviction, FreeSpaceEvictsOldestFirstSkipsProtectedAndStopsWhenEnough)
{
    // Has no time of its own, which puts it before all dated entries in the eviction order.
    const std::string bare = MakeEntry("bare", nullptr, 300);
    m_Folder.AddEntry(S(bare), 300);
    const std::string a = Add("a", 40);
    const std::string inUse = Add("in-use", 30);
    const std::string locked = Add("locked", 20);
    const std::string d = Add("d", 10);
    // Adding goes past the limit of 1000 without evicting anything; making room is left to
    // FreeSpace.
    ASSERT_EQ(m_Folder.GetUsedBytes(), 1500);
    m_Folder.MarkInUse(S(inUse));
    // A lock held by another process on the data file protects an entry just as MarkInUse does
    // within this one.
    LockHolder holder(locked + "/__data");
    ASSERT_TRUE(holder.IsHeld());

    // 1000 - 1500 < 0: the entry without an info file goes first, then "a" brings it to 100.
    EXPECT_TRUE(m_Folder.FreeSpace(100));
    EXPECT_FALSE(PathExists(bare));
    EXPECT_FALSE(PathExists(a));
    EXPECT_TRUE(PathExists(inUse));
    EXPECT_TRUE(PathExists(d)) << "stopped as soon as enough was free";
    EXPECT_EQ(m_Folder.GetUsedBytes(), 900);

    // 100 bytes are free. "in-use" and "locked" are older than "d" but are passed over, so "d"
    // goes and 1000 - 600 = 400 are free.
    EXPECT_TRUE(m_Folder.FreeSpace(400));
    EXPECT_TRUE(PathExists(inUse));
    EXPECT_TRUE(PathExists(locked));
    EXPECT_FALSE(PathExists(d));
    EXPECT_EQ(m_Folder.GetUsedBytes(), 600);

    EXPECT_FALSE(m_Folder.FreeSpace(500)) << "only protected entries are left";
    EXPECT_EQ(m_Folder.GetEntryCount(), 2u);

    m_Folder.UnmarkInUse(S(inUse));
    // Without its mark the entry can go: 1000 - 300 = 700 covers the 500 asked for, and "locked"
    // still stays.
    EXPECT_TRUE(m_Folder.FreeSpace(500));
    EXPECT_FALSE(PathExists(inUse));
    EXPECT_TRUE(PathExists(locked));
}

TEST_F(AssetCacheEviction, EnsureAvailableSpaceCountsFromTheAvailableSpace)
{
    const std::string a = Add("a", 30);
    const std::string b = Add("b", 20);
    const std::string c = Add("c", 10);
    EXPECT_EQ(m_Folder.GetAvailableSpace(), 100);
    m_Folder.MarkInUse(S(a));

    EXPECT_TRUE(m_Folder.EnsureAvailableSpace(100)) << "enough already";
    EXPECT_EQ(m_Folder.GetEntryCount(), 3u);
    // 250 bytes short. "a" is the oldest but in use, so "b" goes instead, and the 400 then
    // available are enough to spare "c".
    EXPECT_TRUE(m_Folder.EnsureAvailableSpace(350));
    EXPECT_TRUE(PathExists(a));
    EXPECT_FALSE(PathExists(b));
    EXPECT_TRUE(PathExists(c));
    EXPECT_EQ(m_Folder.GetAvailableSpace(), 400);

    m_Folder.SetMaximumBytes(100);  // over the maximum
    // 600 bytes are used of 100 allowed; the answer stops at 0 instead of going negative.
    EXPECT_EQ(m_Folder.GetAvailableSpace(), 0);
    // More than the limit could ever give. The answer is false, yet "c" has been evicted on the
    // way, so a failure does not mean that nothing was deleted.
    EXPECT_FALSE(m_Folder.EnsureAvailableSpace(1000));
    EXPECT_FALSE(PathExists(c));
}

TEST_F(AssetCacheEviction, TouchingAnEntryRefilesIt)
{
    const std::string a = Add("a", 20);
    const std::string b = Add("b", 10);
    // Makes "a" the newest entry. The index is ordered by time, so the entry has to change its
    // place there and not just its time.
    m_Folder.TouchEntry(S(a), s_Now);
    EXPECT_EQ(EntryTime(m_Folder, a), s_Now);
    m_Folder.TouchEntry(S(Path("unknown")), s_Now);  // nothing
    EXPECT_EQ(m_Folder.GetEntryCount(), 2u);

    // 600 bytes are used, so reaching 700 free takes one eviction, and the order decides which
    // entry it is.
    EXPECT_TRUE(m_Folder.FreeSpace(1000 - 300));
    EXPECT_TRUE(PathExists(a));
    EXPECT_FALSE(PathExists(b));
    int64_t size = 0;
    ASSERT_TRUE(m_Folder.FindEntry(S(a), nullptr, &size));
    EXPECT_EQ(size, 300);
}

TEST_F(AssetCacheEviction, AnEntryRemovedFromOutsideGivesItsBytesBack)
{
    const std::string a = Add("a", 20);
    Add("b", 10);
    std::filesystem::remove_all(a);
    // The index still counts 600 bytes. Dropping the vanished "a" gives its 300 back, which is
    // enough, so "b" is not touched.
    EXPECT_TRUE(m_Folder.FreeSpace(700));
    EXPECT_EQ(m_Folder.GetUsedBytes(), 300);
    EXPECT_EQ(m_Folder.GetEntryCount(), 1u);
}

TEST_F(AssetCache, StartUpDeletesAbandonedDownloadsAndKeepsLockedOnes)
{
    MakeFile("Library/MorvaCache/Temp/abandoned/__data", "partial");
    // The lock file exists but nobody holds it: what protects a download is the held lock, not the
    // file.
    MakeFile("Library/MorvaCache/Temp/released/__lock", "");
    MakeFile("Library/MorvaCache/Temp/released/__data", "partial");
    MakeFile("Library/MorvaCache/Temp/elsewhere/__data", "partial");
    MakeFile("Library/MorvaCache/Temp/a-file", "stays");
    MakeFolder("Library/MorvaCache/Temp/active");
    // Creates "__lock" itself, which is why the folder is made beforehand.
    LockHolder active(Path("Library/MorvaCache/Temp/active/__lock"));
    ASSERT_TRUE(active.IsHeld());
    LockHolder noLockFile(Path("Library/MorvaCache/Temp/elsewhere/__data"));
    ASSERT_TRUE(noLockFile.IsHeld());

    // Asking for the manager runs the sweep, and it is finished when this returns: the checks
    // follow without any wait.
    ASSERT_TRUE(GetCachingManager().IsReady());
    EXPECT_FALSE(PathExists(Path("Library/MorvaCache/Temp/abandoned")));
    EXPECT_FALSE(PathExists(Path("Library/MorvaCache/Temp/released")));
    EXPECT_FALSE(PathExists(Path("Library/MorvaCache/Temp/elsewhere"))) << "a lock counts only with \"__lock\"";
    EXPECT_TRUE(PathExists(Path("Library/MorvaCache/Temp/active/__lock")));
    EXPECT_TRUE(PathExists(Path("Library/MorvaCache/Temp/a-file")));
}

TEST_F(AssetCache, TemporaryDownloadFolders)
{
    const std::string first = GetCachingTempFolder().c_str();
    const std::string second = GetCachingTempFolder().c_str();
    const std::string prefix = Path("Library/MorvaCache/Temp/");
    ASSERT_EQ(first.compare(0, prefix.size(), prefix), 0) << first;
    EXPECT_GT(first.size(), prefix.size());
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::is_directory(first));
    EXPECT_TRUE(std::filesystem::is_empty(first));

    // A file in place of the parent folder makes every creation below it fail.
    std::filesystem::remove_all(Path("Library/MorvaCache/Temp"));
    MakeFile("Library/MorvaCache/Temp", "a file in the way");
    filetest::LogCapture log;
    EXPECT_STREQ(GetCachingTempFolder().c_str(), "");
    EXPECT_EQ(log.Count(kLogTypeError, "Failed to get Caching Temp directory!"), 1);
}

TEST_F(AssetCache, EntryNamesHashTheFileNameAndTheVersionHash)
{
    // Never opened: the name is built from the address and the hash alone. Folders before the file
    // name and everything from the "?" on are left out.
    CacheFolder cache;
    // SHA-1 of "b.bundle".
    EXPECT_STREQ(BuildCacheEntryName(cache, "http://host/path/b.bundle?v=3&x=1", Hash128()).c_str(),
                 "1b716248875c4cab50aba469df288f575096e7af");
    EXPECT_STREQ(BuildCacheEntryName(cache, "b.bundle", Hash128()).c_str(), "1b716248875c4cab50aba469df288f575096e7af");
    // SHA-1 of "b.bundle" + "efcdab89674523011032547698badcfe".
    EXPECT_STREQ(BuildCacheEntryName(cache, "http://host/b.bundle", Hash128(0x0123456789abcdefULL, 0xfedcba9876543210ULL)).c_str(),
                 "096925afd01cd628bc8716144e466aab83402fc1");
}

TEST_F(AssetCache, EntryInfoListsTheFilesWithTheTime)
{
    MakeFolder("entry");
    const core::string names[] = { core::string("__data"), core::string("extra.bin") };
    const size_t written = WriteCacheEntryInfo(S(Path("entry")), names, 2);
    const std::string expected = "-1\n" + std::to_string(s_Now) + "\n2\n__data\nextra.bin\n";
    EXPECT_EQ(ReadAll(Path("entry/__info")), expected);
    // The result is the number of bytes written: 3 + 11 + 2 + 7 + 10 = 33 with the fixture's
    // clock.
    EXPECT_EQ(written, expected.size());

    // A missing folder is not an error that stops anything; the answer is just 0 bytes.
    EXPECT_EQ(WriteCacheEntryInfo(S(Path("missing")), names, 2), 0u);
    // With no files the count line is "0", so the 6 fixed bytes are "-1\n", the line end after the
    // time and "0\n".
    EXPECT_EQ(WriteCacheEntryInfo(S(Path("entry")), nullptr, 0), 6u + std::to_string(s_Now).size());
}

TEST_F(AssetCache, MovingADownloadIntoPlace)
{
    filetest::FaultInjectingHandler handler(Path("moves"));
    Mount(handler);
    MakeFile("moves/download/__data", "bytes");
    MakeFile("moves/taken/__data", "other");
    filetest::LogCapture log;

    const core::string from = S(Path("moves/download"));
    EXPECT_FALSE(MoveCacheFolder(from, S(Path("moves/taken"))));
    EXPECT_EQ(log.Count(kLogTypeError, "Unable to move cache folder '" + Path("moves/download") + "' to '" +
                                           Path("moves/taken") + "': destination exists"), 1);

    // Set for the handler's first Move, and it still fires here: the attempt on "taken" was
    // refused before the handler was asked to move anything.
    handler.FailNth(filetest::FaultInjectingHandler::kMove, 1, kFileErrorAccessDenied);
    EXPECT_FALSE(MoveCacheFolder(from, S(Path("moves/entry"))));
    EXPECT_EQ(log.Count(kLogTypeError, "Unable to move cache folder '" + Path("moves/download") + "' to '" +
                                           Path("moves/entry") + "': error code - 9"), 1);
    EXPECT_FALSE(MoveCacheFolder(S(Path("moves/nothing")), S(Path("moves/entry"))));
    EXPECT_EQ(log.Count(kLogTypeError, "Unable to move cache folder '" + Path("moves/nothing") + "' to '" +
                                           Path("moves/entry") + "': error code - 1"), 1);
    // Flags are changed only after a move has succeeded, so three failures leave no call.
    EXPECT_TRUE(handler.flagCalls.empty());

    EXPECT_TRUE(MoveCacheFolder(from, S(Path("moves/entry"))));
    EXPECT_EQ(ReadAll(Path("moves/entry/__data")), "bytes");
    EXPECT_FALSE(PathExists(Path("moves/download")));
    ASSERT_EQ(handler.flagCalls.size(), 1u);
    EXPECT_EQ(handler.flagCalls[0].path, Path("moves/entry"));
    // A mask of 1 with values of 0 asks for the lowest flag bit to be cleared and names no other.
    EXPECT_EQ(handler.flagCalls[0].mask, 1u);
    EXPECT_EQ(handler.flagCalls[0].values, 0u);
    // One message for each of the three failures, and none from the successful move.
    EXPECT_EQ(log.CountType(kLogTypeError), 3);
}

}  // namespace cache_folder_tests
