#pragma once
// [SECTION] The asset cache's manager: the current cache folder ("Shared", no size limit)
// and the start-up clean-up of unfinished downloads. Created and initialised by the first
// GetCachingManager call; destroyed at shut-down.

#include "Runtime/Core/Utilities/CoreString.h"

class CacheFolder;

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Replaces the current cache folder by "Shared" (its index read by the
    // "ReadCacheIndex" thread) and deletes each "Temp" subfolder that holds no "__lock"
    // file or no file another holder has locked.
    void Initialize();

    CacheFolder& GetCurrentCache() { return *m_CurrentCache; }
    // Set once Initialize has finished.
    bool IsReady() const;
    void UnmarkInUse(const core::string& entryPath);
    // Whether converted downloads are kept as LZ4 chunks (on) or stored (off); on at start.
    bool GetCompressionEnabled() const { return m_CompressionEnabled; }
    void SetCompressionEnabled(bool enabled) { m_CompressionEnabled = enabled; }

private:
    CacheFolder* m_CurrentCache;
    bool m_Ready;
    bool m_CompressionEnabled;
};

// Creates and initialises the manager on the first call.
CachingManager& GetCachingManager();
// Shut-down (registered with the registrar's clean-up): stops the index scan and frees the
// manager; the next GetCachingManager starts afresh.
void DestroyCachingManager();
