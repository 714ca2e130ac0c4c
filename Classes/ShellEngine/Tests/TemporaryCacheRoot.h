#pragma once
// The asset cache below a folder of the test's own, made afresh, so a test neither scans
// nor writes the user's library folder. Tearing down stops the cache's index reader.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Platform/Host/HostPathsStandIn.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"

class TemporaryCacheRoot
{
public:
    // Points the library folder below a new folder and opens the cache there, its index read.
    ::testing::AssertionResult Make()
    {
        char pattern[] = "/tmp/morva_streamed_cache_XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return ::testing::AssertionFailure() << "no temporary folder";
        m_Root = pattern;
        if (!HostStandInSetFolders("/x/App", (m_Root + "/Library").c_str(), nullptr))
            return ::testing::AssertionFailure() << "folders refused";
        DestroyCachingManager();
        GetCachingManager().GetCurrentCache().WaitForIndex();
        return ::testing::AssertionSuccess();
    }

    void Remove()
    {
        DestroyCachingManager();
        HostStandInResetFolders();
        if (m_Root.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
        m_Root.clear();
    }

    const std::string& GetRoot() const { return m_Root; }

private:
    std::string m_Root;
};
