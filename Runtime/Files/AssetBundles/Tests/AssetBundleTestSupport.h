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

#include <filesystem>
#include <stdlib.h>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

namespace bundletest
{
    // A named run-time object.
    inline ObjectsTestNamed* NewNamed(const char* name)
    {
        ObjectsTestNamed* object = CreateTestObject<ObjectsTestNamed>();
        object->SetName(name);
        return object;
    }
    // A text asset, whose name and text are stored.
    inline TextAsset* NewText(const char* name, const char* text = "")
    {
        TextAsset* asset = CreateTestObject<TextAsset>();
        asset->SetName(name);
        asset->SetScript(core::string(text));
        return asset;
    }

    // A temporary folder for bundle files; every bundle loaded through it is unloaded (with
    // its objects) at the end of the test.
    class BundleFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            char pattern[] = "/tmp/morva_bundles_XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(pattern));
            m_Root = pattern;
        }
        void TearDown() override
        {
            for (InstanceID id : m_Loaded)
            {
                if (AssetBundle* bundle = PPtr<AssetBundle>::FromInstanceID(id).Get())
                    UnloadAssetBundleFiles(*bundle, true);
            }
            for (Object* object : m_Sources)
                DeleteObjectInternal(object);
            std::error_code ignored;
            std::filesystem::remove_all(m_Root, ignored);
        }

        std::string Path(const std::string& name) const { return m_Root + "/" + name; }

        // A source object written into bundles and deleted at the end.
        TextAsset* Source(const char* name)
        {
            TextAsset* object = NewText(name, name);
            m_Sources.push_back(object);
            return object;
        }

        // Opens and integrates as a load operation does; 0 on failure with result's code.
        InstanceID LoadNow(const std::string& path, AssetBundleLoadResult& result, uint32_t crc = 0,
                           bool checks = true, uint64_t offset = 0)
        {
            AssetBundleIntegration integration;
            integration.checkCompatibility = checks;
            const int opened = OpenAssetBundleArchive(path.c_str(), offset, crc, result, integration.archive);
            if (opened != kAssetBundleOpened)
                return kInstanceIDNone;
            const InstanceID id = IntegrateAssetBundle(integration, result);
            if (id != kInstanceIDNone)
                m_Loaded.push_back(id);
            return id;
        }
        InstanceID LoadNow(const std::string& path)
        {
            AssetBundleLoadResult result(path.c_str());
            const InstanceID id = LoadNow(path, result);
            EXPECT_EQ(0, result.GetCode()) << result.GetMessage().c_str();
            return id;
        }

        static AssetBundle* BundleOf(InstanceID id) { return PPtr<AssetBundle>::FromInstanceID(id).Get(); }
        // Unloads now instead of at the end.
        void Unload(InstanceID id, bool all)
        {
            if (AssetBundle* bundle = BundleOf(id))
                UnloadAssetBundleFiles(*bundle, all);
        }

        std::string m_Root;
        std::vector<InstanceID> m_Loaded;
        std::vector<Object*> m_Sources;
    };
}
