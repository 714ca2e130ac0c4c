#pragma once
// [SECTION] The asset cache folder.
// Downloaded asset bundles and generated texture data are kept between runs in
// <Library>/MorvaCache/Shared, one subfolder per entry. Layout:
//   MorvaCache/Shared/__info          the folder's info: "%llu\n%d\n%llu\n" = expiration
//                                     time, version 1, oldest indexed entry's time (or 0)
//   MorvaCache/Shared/<entry>/__info  "-1", time of writing, file count n, n file names,
//                                     one a line (each ended by "\n")
//   MorvaCache/Temp/<unique>/         downloads being assembled, guarded by "__lock"
// Times are seconds since 1970, read back as 64-bit numbers.
//
// The index of entries is ordered by last use, oldest first. It is built when the folder
// is opened with a scan, by the "ReadCacheIndex" thread: entries unused for longer than the
// expiration delay (150 days) are deleted, the rest indexed with their total size. Entries
// without a readable info file get time 0: never expired, first to be evicted. Eviction
// skips entries marked in use and entries holding a locked file.
//
// Threads: the lock guards used bytes, the index and the in-use set; the scan adds entries
// under it while other threads mark, touch and evict.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"

struct Hash128;

// [SECTION] Time
// "Now" for the cache, in seconds since 1970: the C time function unless a test set a
// clock (null puts the C time function back).
int64_t GetCachingTime();
typedef int64_t (*CachingClockFunction)();
void SetCachingClockForTests(CachingClockFunction clock);

// [SECTION] Locations
// The library folder joined with "MorvaCache"; "" when the platform has no library folder.
// Without a root nothing is read or written: paths below it are "" too.
core::string GetCachingRootFolder();

class CacheFolder
{
public:
    enum : int64_t
    {
        kNeverExpires = 2147483647,
        kUnlimitedBytes = INT64_MAX,
    };
    enum : int32_t { kDefaultExpirationDelay = 12960000 };  // 150 days

    CacheFolder();
    // Ends a running scan, waits for its thread and frees the index.
    ~CacheFolder();
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

    // Takes the folder of that name below the root. The expiration time becomes now plus
    // the delay, or the first line of the folder's info file when it can be read. With
    // scanIndex the index is emptied and the "ReadCacheIndex" thread rebuilds it.
    void Open(const char* name, bool scanIndex);

    // Root, folder name and name joined by single "/"s (empty parts add nothing). With
    // create, a missing folder is made with its parents; "" when that fails.
    core::string GetPath(const char* name, bool create);

    void MarkInUse(const core::string& entryPath);
    void UnmarkInUse(const core::string& entryPath);

    // Indexes the entry at the time its info file gives (0 without one), or deletes it
    // when that time is older than now minus the expiration delay.
    void AddEntry(const core::string& entryPath, int64_t size);
    // Re-files the first entry of that path under the new time; nothing without one.
    void TouchEntry(const core::string& entryPath, int64_t time);

    // Evicts entries, oldest first, until the maximum less the used bytes reaches bytes.
    // True when it did.
    bool FreeSpace(int64_t bytes);
    // The maximum less the used bytes (0 when over), no more than the volume holding the
    // folder has free; the folder is made first when missing.
    int64_t GetAvailableSpace();
    // As FreeSpace, measured with GetAvailableSpace.
    bool EnsureAvailableSpace(int64_t bytes);

    // Writes the folder's info file when the folder exists; with renewExpiration the
    // expiration time becomes now plus the delay first. Failures are silent.
    void WriteInfo(bool renewExpiration);

    const core::string& GetName() const { return m_Name; }
    int64_t GetExpirationTime();
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    int64_t GetMaximumBytes();
    void SetMaximumBytes(int64_t bytes);
    int64_t GetUsedBytes();

    // False while the scan runs.
    bool IsIndexComplete() const;
    // Blocks until a running scan has finished.
    void WaitForIndex();
    size_t GetEntryCount();
    // The last-used time and size of the first entry of that path; false when not indexed.
    bool FindEntry(const core::string& entryPath, int64_t* time, int64_t* size);

private:
    struct Index;  // the entries by time and the in-use set

    static void* ReadIndexThread(void* self);
    void ReadIndex();
    void StopIndexScan();
    // Under the lock: whether the entry may go, deleting its folder when it may.
    bool TryEvict(const core::string& entryPath);

    core::string m_Name;
    int64_t m_ExpirationTime;
    int64_t m_UsedBytes;
    int64_t m_MaximumBytes;
    int32_t m_ExpirationDelay;
    Thread m_IndexReader;
    Mutex m_Lock;
    bool m_IndexComplete;  // atomic: setting it ends a running scan
    Index* m_Index;
};

// [SECTION] Entries and downloads
// A new, uniquely named, empty folder inside the root's "Temp" (made when missing). When
// "Temp" cannot be made: "Failed to get Caching Temp directory!" and "".
core::string GetCachingTempFolder();

// The SHA-1 (40 lower-case hex digits) of the url's last component cut before its first
// "?", followed by the hash's 32 hex digits unless the hash is zero.
core::string BuildCacheEntryName(CacheFolder& cache, const char* url, const Hash128& hash);

// Writes the entry's info file with the current time and the names. The bytes written, or
// 0 when the file could not be written.
size_t WriteCacheEntryInfo(const core::string& entryFolder, const core::string* fileNames, size_t count);
// The file names an entry's info file lists; false (and none) when it cannot be read.
bool ReadCacheEntryInfo(const core::string& entryFolder, std::vector<core::string>& fileNames);

// Moves a finished download into place. False, and logged, when the destination exists or
// the move fails (with the file system's error code). On success the destination's
// temporary flag (1) is cleared.
bool MoveCacheFolder(const core::string& from, const core::string& to);
