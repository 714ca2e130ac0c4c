/*
 * Keeps one lazily created cache manager for the process and clears out unfinished download
 * folders when it starts. The first GetCachingManager call builds the object and runs Initialize
 * while holding s_ManagerLock, so a second caller waits and receives a finished manager. The
 * registrar's clean-up destroys it under the same lock.
 */
#include "Runtime/Core/Objects/CachingManager.h"

#include "Runtime/Core/Managers/DataFolders.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileOperations.h"

namespace
{
    Mutex s_ManagerLock;
    CachingManager* s_CachingManager;

    void CleanupCachingManager(void*) { DestroyCachingManager(); }
    InitializeAndCleanupRegistrar s_CachingManagerCleanup(nullptr, CleanupCachingManager, 0);

    // Downloads a previous run left unfinished. One whose "__lock" another process still
    // holds is in progress there and stays.
    void DeleteAbandonedDownloads()
    {
        const core::string root = GetCachingRootFolder();
        if (root.empty())
            return;
        const core::string temp = AppendPathName(root, core::string("Temp"));
        if (!IsDirectoryCreated(temp.c_str()))
            return;
        FolderContents members;
        GetFolderContentsAtPath(temp.c_str(), members, kFolderContentsFullPath);
        for (const core::string& member : members)
        {
            if (!IsDirectoryCreated(member.c_str()))
                continue;
            const core::string lockFile = AppendPathName(member, core::string("__lock"));
            if (!IsFileCreated(lockFile.c_str()) || !IsFileLocked(member.c_str()))
                DeleteFileOrDirectory(member.c_str());
        }
    }
}

CachingManager::CachingManager() : m_CurrentCache(nullptr), m_Ready(false), m_CompressionEnabled(true) {}

CachingManager::~CachingManager()
{
    MORVA_DELETE(m_CurrentCache, kMemFile);
}

void CachingManager::Initialize()
{
    MORVA_DELETE(m_CurrentCache, kMemFile);
    m_CurrentCache = MORVA_NEW(CacheFolder, kMemFile)();
    m_CurrentCache->SetMaximumBytes(CacheFolder::kUnlimitedBytes);
    m_CurrentCache->Open(GetSharedCacheFolderName().c_str(), true);
    DeleteAbandonedDownloads();
    // The release store pairs with the acquire load in IsReady: a thread that reads true there
    // also sees the cache folder pointer and everything else written before this line, so the
    // store has to stay last.
    __atomic_store_n(&m_Ready, true, __ATOMIC_RELEASE);
}

bool CachingManager::IsReady() const
{
    return __atomic_load_n(&m_Ready, __ATOMIC_ACQUIRE);
}

void CachingManager::UnmarkInUse(const core::string& entryPath)
{
    m_CurrentCache->UnmarkInUse(entryPath);
}

CachingManager& GetCachingManager()
{
    Mutex::AutoLock lock(s_ManagerLock);
    if (s_CachingManager == nullptr)
    {
        s_CachingManager = MORVA_NEW(CachingManager, kMemFile)();
        s_CachingManager->Initialize();
    }
    // The lock ends with this return while the reference lives on, so callers must not keep it
    // across DestroyCachingManager.
    return *s_CachingManager;
}

void DestroyCachingManager()
{
    Mutex::AutoLock lock(s_ManagerLock);
    MORVA_DELETE(s_CachingManager, kMemFile);
    // A null pointer is what makes the next GetCachingManager build a new manager.
    s_CachingManager = nullptr;
}
