#pragma once
// Test support for asset bundles: bundle objects made in memory (container entries with
// their preload slices), a capture of log entries, and a bundle loaded from an archive the
// bundle writer made, mounted and registered as a finished load leaves it.

#include <gtest/gtest.h>

#include <stdarg.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace bundletest
{
    // Every log entry while alive (main thread only), console output silenced.
    class LogCapture
    {
    public:
        LogCapture()
        {
            s_Current = this;
            SetPrintfConsoleHook(&Silence);
            GetEngineCallbacks().logCallbacks.Register(&Record);
        }
        ~LogCapture()
        {
            GetEngineCallbacks().logCallbacks.Unregister(&Record);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        int Count(const std::string& message) const
        {
            int n = 0;
            for (const std::string& m : m_Messages)
                n += m == message ? 1 : 0;
            return n;
        }
        const std::vector<std::string>& Messages() const { return m_Messages; }

    private:
        static bool Silence(int, const char*, va_list) { return false; }
        static void Record(const core::string& message, const core::string&, int, bool)
        {
            if (s_Current != nullptr)
                s_Current->m_Messages.push_back(message.c_str());
        }
        static inline LogCapture* s_Current = nullptr;
        std::vector<std::string> m_Messages;
    };

    // A bundle object deleted at the end of the scope.
    class ScopedBundle
    {
    public:
        ScopedBundle() : m_Bundle(CreateTestObject<AssetBundle>()) {}
        ~ScopedBundle()
        {
            if (m_Bundle != nullptr)
                DeleteObjectInternal(m_Bundle);
        }
        ScopedBundle(const ScopedBundle&) = delete;
        ScopedBundle& operator=(const ScopedBundle&) = delete;

        AssetBundle* operator->() const { return m_Bundle; }
        AssetBundle& operator*() const { return *m_Bundle; }
        AssetBundle* get() const { return m_Bundle; }
        void Forget() { m_Bundle = nullptr; }

        // An entry for the asset with the given preload IDs appended to the table.
        void Add(const char* key, InstanceID asset, const std::vector<InstanceID>& preloads = {})
        {
            AssetInfo info;
            info.preloadIndex = (int32_t)m_Bundle->m_PreloadTable.size();
            info.preloadSize = (int32_t)preloads.size();
            info.asset = PPtr<Object>::FromInstanceID(asset);
            for (InstanceID id : preloads)
                m_Bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(id));
            m_Bundle->m_Container.insert(AssetBundle::AssetMap::value_type(core::string(key), info));
            m_Bundle->RebuildDerivedTables();
        }
        void SetName(const char* name) { m_Bundle->m_AssetBundleName.AssignText(name, kMemBaseObject); }
        void AddDependency(const char* name)
        {
            SharedString s;
            s.AssignText(name, kMemBaseObject);
            m_Bundle->m_Dependencies.push_back(s);
        }

    private:
        AssetBundle* m_Bundle;
    };

    // The asset IDs of a lookup, in order.
    inline std::vector<InstanceID> AssetsOf(const AssetBundle::AssetInfoList& list)
    {
        std::vector<InstanceID> ids;
        for (const AssetInfo* info : list)
            ids.push_back(info->asset.GetInstanceID());
        return ids;
    }

    inline std::vector<InstanceID> ToVector(const dynamic_array<InstanceID>& ids)
    {
        return std::vector<InstanceID>(ids.begin(), ids.end());
    }
}
