#include "Runtime/Core/Objects/CacheFolder.h"

#include <string.h>
#include <time.h>

#include <map>
#include <set>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/HashStrings.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PlatformPaths.h"

namespace
{
    const char kInfoFileName[] = "__info";
    const int kTempFolderAttempts = 100;

    CachingClockFunction s_Clock;
    Mutex s_CreateFolderMutex;

    int64_t SystemTime() { return static_cast<int64_t>(time(nullptr)); }

    // Line `line` (0-based) of the text, parsed as a decimal number; false when the text
    // has fewer lines.
    bool ReadNumberLine(const core::string& text, int line, int64_t& value)
    {
        const char* p = text.c_str();
        const char* end = p + text.size();
        for (int i = 0; i < line; ++i)
        {
            const char* newline = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
            if (newline == nullptr)
                return false;
            p = newline + 1;
        }
        if (p == end)
            return false;
        value = StringToInt(p);
        return true;
    }

    // An entry's last-used time: its info file's second line when the first is negative;
    // 0 without a readable one.
    int64_t ReadEntryTime(const core::string& entryPath)
    {
        core::string text;
        if (!ReadStringFromFile(text, AppendPathName(entryPath, core::string(kInfoFileName)).c_str()))
            return 0;
        int64_t marker = 0;
        int64_t time = 0;
        if (!ReadNumberLine(text, 0, marker) || marker >= 0 || !ReadNumberLine(text, 1, time))
            return 0;
        return time;
    }

    // Every file below the folder; links are not followed.
    int64_t FolderSize(const core::string& folder)
    {
        FileSystem* fileSystem = GetFileSystem();
        if (fileSystem == nullptr)
            return 0;
        FileEntryInfoList members(kMemFile);
        fileSystem->Enumerate(folder.c_str(), members, true, kEnumerateKeepAll);
        int64_t total = 0;
        for (const FileEntryInfo& member : members)
            if (!member.isDirectory)
                total += static_cast<int64_t>(GetFileLength(member.path));
        return total;
    }
}

struct CacheFolder::Index
{
    struct Entry
    {
        core::string path;
        int64_t size;
    };
    typedef std::multimap<int64_t, Entry> Entries;

    Entries::iterator Find(const core::string& path)
    {
        for (Entries::iterator it = entries.begin(); it != entries.end(); ++it)
            if (it->second.path == path)
                return it;
        return entries.end();
    }

    Entries entries;
    std::set<core::string> inUse;
};

int64_t GetCachingTime()
{
    const CachingClockFunction clock = __atomic_load_n(&s_Clock, __ATOMIC_ACQUIRE);
    return clock != nullptr ? clock() : SystemTime();
}

void SetCachingClockForTests(CachingClockFunction clock)
{
    __atomic_store_n(&s_Clock, clock, __ATOMIC_RELEASE);
}

core::string GetCachingRootFolder()
{
    const char* library = GetLibraryFolderPath();
    if (library[0] == 0)
        return core::string();
    return AppendPathName(core::string(library), core::string("MorvaCache"));
}

// [SECTION] CacheFolder

CacheFolder::CacheFolder()
    : m_ExpirationTime(kNeverExpires), m_UsedBytes(0), m_MaximumBytes(kUnlimitedBytes),
      m_ExpirationDelay(kDefaultExpirationDelay), m_IndexComplete(true), m_Index(nullptr)
{
    m_Index = MORVA_NEW(Index, kMemFile)();
    m_IndexReader.SetName("ReadCacheIndex");
}

CacheFolder::~CacheFolder()
{
    StopIndexScan();
    MORVA_DELETE(m_Index, kMemFile);
}

void CacheFolder::StopIndexScan()
{
    __atomic_store_n(&m_IndexComplete, true, __ATOMIC_RELEASE);
    m_IndexReader.WaitForExit(true);
}

void CacheFolder::Open(const char* name, bool scanIndex)
{
    StopIndexScan();
    m_Name = name != nullptr ? name : "";

    int64_t expiration = GetCachingTime() + m_ExpirationDelay;
    core::string text;
    const core::string folder = GetPath("", false);
    if (!folder.empty() &&
        ReadStringFromFile(text, AppendPathName(folder, core::string(kInfoFileName)).c_str()))
        ReadNumberLine(text, 0, expiration);
    {
        Mutex::AutoLock lock(m_Lock);
        m_ExpirationTime = expiration;
    }

    if (!scanIndex)
        return;
    {
        Mutex::AutoLock lock(m_Lock);
        __atomic_store_n(&m_IndexComplete, false, __ATOMIC_RELEASE);
        m_Index->entries.clear();
        m_UsedBytes = 0;
    }
    if (!m_IndexReader.Run(&CacheFolder::ReadIndexThread, this))
        __atomic_store_n(&m_IndexComplete, true, __ATOMIC_RELEASE);
}

core::string CacheFolder::GetPath(const char* name, bool create)
{
    const core::string root = GetCachingRootFolder();
    if (root.empty())
        return core::string();
    core::string path = AppendPathName(AppendPathName(root, m_Name), core::string(name != nullptr ? name : ""));
    if (create && !IsDirectoryCreated(path.c_str()))
    {
        Mutex::AutoLock lock(s_CreateFolderMutex);
        if (!IsDirectoryCreated(path.c_str()) && !CreateDirectoryRecursive(path.c_str()))
            return core::string();
    }
    return path;
}

void CacheFolder::MarkInUse(const core::string& entryPath)
{
    Mutex::AutoLock lock(m_Lock);
    m_Index->inUse.insert(entryPath);
}

void CacheFolder::UnmarkInUse(const core::string& entryPath)
{
    Mutex::AutoLock lock(m_Lock);
    m_Index->inUse.erase(entryPath);
}

void CacheFolder::AddEntry(const core::string& entryPath, int64_t size)
{
    const int64_t time = ReadEntryTime(entryPath);
    if (time > 0 && time < GetCachingTime() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(entryPath.c_str());
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    m_UsedBytes += size;
    m_Index->entries.insert(Index::Entries::value_type(time, Index::Entry{ entryPath, size }));
}

void CacheFolder::TouchEntry(const core::string& entryPath, int64_t time)
{
    Mutex::AutoLock lock(m_Lock);
    Index::Entries::iterator it = m_Index->Find(entryPath);
    if (it == m_Index->entries.end())
        return;
    Index::Entry entry = it->second;
    m_Index->entries.erase(it);
    m_Index->entries.insert(Index::Entries::value_type(time, entry));
}

bool CacheFolder::TryEvict(const core::string& entryPath)
{
    if (m_Index->inUse.count(entryPath) != 0)
        return false;
    // Gone already (removed from outside): its bytes no longer count, so it leaves the
    // index rather than holding them for ever.
    if (!IsDirectoryCreated(entryPath.c_str()))
        return true;
    if (IsFileLocked(entryPath.c_str()))
        return false;
    return DeleteFileOrDirectory(entryPath.c_str());
}

bool CacheFolder::FreeSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    Index::Entries& entries = m_Index->entries;
    for (Index::Entries::iterator it = entries.begin(); m_MaximumBytes - m_UsedBytes < bytes && it != entries.end();)
    {
        if (!TryEvict(it->second.path))
        {
            ++it;
            continue;
        }
        m_UsedBytes -= it->second.size;
        it = entries.erase(it);
    }
    return m_MaximumBytes - m_UsedBytes >= bytes;
}

int64_t CacheFolder::GetAvailableSpace()
{
    Mutex::AutoLock lock(m_Lock);
    int64_t available = m_MaximumBytes > m_UsedBytes ? m_MaximumBytes - m_UsedBytes : 0;
    const core::string folder = GetPath("", true);
    uint64_t volumeFree = 0;
    FileSystem* fileSystem = GetFileSystem();
    if (!folder.empty() && fileSystem != nullptr && fileSystem->GetAvailableSpace(folder.c_str(), volumeFree) &&
        volumeFree < static_cast<uint64_t>(available))
        available = static_cast<int64_t>(volumeFree);
    return available;
}

bool CacheFolder::EnsureAvailableSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    int64_t available = GetAvailableSpace();
    Index::Entries& entries = m_Index->entries;
    for (Index::Entries::iterator it = entries.begin(); available < bytes && it != entries.end();)
    {
        if (!TryEvict(it->second.path))
        {
            ++it;
            continue;
        }
        m_UsedBytes -= it->second.size;
        available += it->second.size;
        it = entries.erase(it);
    }
    return available >= bytes;
}

void CacheFolder::WriteInfo(bool renewExpiration)
{
    Mutex::AutoLock lock(m_Lock);
    const core::string folder = GetPath("", false);
    if (folder.empty() || !IsDirectoryCreated(folder.c_str()))
        return;
    if (renewExpiration)
        m_ExpirationTime = GetCachingTime() + m_ExpirationDelay;
    const int64_t oldest = m_Index->entries.empty() ? 0 : m_Index->entries.begin()->first;
    const core::string text = Format("%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpirationTime), 1,
                                     static_cast<unsigned long long>(oldest));
    const core::string path = AppendPathName(folder, core::string(kInfoFileName));
    File file;
    if (!file.Open(path.c_str(), kFileOpenWrite))
        return;
    SetFileFlags(path.c_str(), 10, 10);
    file.Write(text.c_str(), text.size());
    file.Close();
}

int64_t CacheFolder::GetExpirationTime()
{
    Mutex::AutoLock lock(m_Lock);
    return m_ExpirationTime;
}

int64_t CacheFolder::GetMaximumBytes()
{
    Mutex::AutoLock lock(m_Lock);
    return m_MaximumBytes;
}

void CacheFolder::SetMaximumBytes(int64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    m_MaximumBytes = bytes;
}

int64_t CacheFolder::GetUsedBytes()
{
    Mutex::AutoLock lock(m_Lock);
    return m_UsedBytes;
}

bool CacheFolder::IsIndexComplete() const
{
    return __atomic_load_n(&m_IndexComplete, __ATOMIC_ACQUIRE);
}

void CacheFolder::WaitForIndex()
{
    m_IndexReader.WaitForExit(false);
}

size_t CacheFolder::GetEntryCount()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Index->entries.size();
}

bool CacheFolder::FindEntry(const core::string& entryPath, int64_t* time, int64_t* size)
{
    Mutex::AutoLock lock(m_Lock);
    Index::Entries::iterator it = m_Index->Find(entryPath);
    if (it == m_Index->entries.end())
        return false;
    if (time != nullptr)
        *time = it->first;
    if (size != nullptr)
        *size = it->second.size;
    return true;
}

void* CacheFolder::ReadIndexThread(void* self)
{
    static_cast<CacheFolder*>(self)->ReadIndex();
    return nullptr;
}

void CacheFolder::ReadIndex()
{
    const core::string folder = GetPath("", false);
    FolderContents members;
    if (!folder.empty())
        GetFolderContentsAtPath(folder.c_str(), members, kFolderContentsFullPath);
    for (const core::string& member : members)
    {
        if (IsIndexComplete() || m_IndexReader.IsQuitSignaled())
            break;
        if (IsDirectoryCreated(member.c_str()))
            AddEntry(member, FolderSize(member));
    }
    Mutex::AutoLock lock(m_Lock);
    WriteInfo(false);
    __atomic_store_n(&m_IndexComplete, true, __ATOMIC_RELEASE);
}

// [SECTION] Entries and downloads

core::string GetCachingTempFolder()
{
    const core::string root = GetCachingRootFolder();
    const core::string temp = AppendPathName(root, core::string("Temp"));
    if (root.empty() || (!IsDirectoryCreated(temp.c_str()) && !CreateDirectoryRecursive(temp.c_str())))
    {
        ErrorString("Failed to get Caching Temp directory!");
        return core::string();
    }
    return CreateTemporaryCacheDirectory((temp + "/").c_str(), kTempFolderAttempts);
}

core::string BuildCacheEntryName(CacheFolder&, const char* url, const Hash128& hash)
{
    const char* text = url != nullptr ? url : "";
    const char* slash = strrchr(text, '/');
    const char* name = slash != nullptr ? slash + 1 : text;
    core::string key(name, strcspn(name, "?"));
    if (hash != Hash128())
        key += Hash128ToString(hash.u64);
    return SHA1ToString(key.c_str(), key.size());
}

size_t WriteCacheEntryInfo(const core::string& entryFolder, const core::string* fileNames, size_t count)
{
    core::string text = Format("-1\n%lld\n%llu\n", static_cast<long long>(GetCachingTime()),
                               static_cast<unsigned long long>(count));
    for (size_t i = 0; i < count; ++i)
    {
        text += fileNames[i];
        text += "\n";
    }
    const core::string path = AppendPathName(entryFolder, core::string(kInfoFileName));
    return WriteBytesToFile(text.c_str(), text.size(), path.c_str()) ? text.size() : 0;
}

bool ReadCacheEntryInfo(const core::string& entryFolder, std::vector<core::string>& fileNames)
{
    fileNames.clear();
    core::string text;
    if (!ReadStringFromFile(text, AppendPathName(entryFolder, core::string(kInfoFileName)).c_str()))
        return false;
    int64_t marker = 0, count = 0;
    if (!ReadNumberLine(text, 0, marker) || marker >= 0 || !ReadNumberLine(text, 2, count) || count < 0)
        return false;
    // The names follow the three number lines, one a line.
    size_t position = 0;
    for (int line = 0; line < 3; ++line)
    {
        const size_t newline = text.find('\n', position);
        if (newline == core::string::npos)
            return count == 0;
        position = newline + 1;
    }
    for (int64_t i = 0; i < count && position < text.size(); ++i)
    {
        size_t newline = text.find('\n', position);
        if (newline == core::string::npos)
            newline = text.size();
        fileNames.push_back(text.substr(position, newline - position));
        position = newline + 1;
    }
    return true;
}

bool MoveCacheFolder(const core::string& from, const core::string& to)
{
    if (IsFileOrDirectoryCreated(to.c_str()))
    {
        ErrorString(Format("Unable to move cache folder '%s' to '%s': destination exists", from.c_str(), to.c_str()).c_str());
        return false;
    }
    FileSystemEntry fromEntry(PathToAbsolutePath(from.c_str()).c_str());
    FileSystemEntry toEntry(PathToAbsolutePath(to.c_str()).c_str());
    if (!MoveFileOrDirectory(fromEntry, toEntry, 0))
    {
        const int32_t code = fromEntry.m_ErrorCode != kFileErrorNone ? fromEntry.m_ErrorCode : toEntry.m_ErrorCode;
        ErrorString(Format("Unable to move cache folder '%s' to '%s': error code - %d", from.c_str(), to.c_str(),
                           static_cast<int>(code)).c_str());
        return false;
    }
    SetFileFlags(to.c_str(), 1, 0);
    return true;
}
