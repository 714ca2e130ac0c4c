// Streamed downloads decoded by the engine's bundle load: a bundle fed in pieces is taken
// on the main thread with its assets, a corrupt stream fails with the load's text.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "Classes/ShellEngine/AssetBundleStreamLoader.h"
#include "Classes/ShellEngine/StreamedBundleLoad.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

namespace
{
    class AssetBundleStreamLoaderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallAssetBundleStreamLoader();
            GetFileSystem()->AcquireMemoryFileSystem();
        }
        void TearDown() override
        {
            PlatformEventQueueDeliver();
            StreamedBundleLoad::ReleaseAll();
            SetStreamedBundleOperationFactory(nullptr);
            for (Object* object : m_Sources)
                DeleteObjectInternal(object);
            GetFileSystem()->ReleaseMemoryFileSystem();
        }

        std::vector<uint8_t> SampleBundle()
        {
            TextAsset* text = static_cast<TextAsset*>(
                Object::CreateInstanceOfType(TypeOf<TextAsset>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            text->SetName("Readme");
            text->SetScript(core::string("streamed"));
            m_Sources.push_back(text);
            AssetBundleWriter writer("streamed");
            writer.AddObject(*text);
            writer.AddAsset("assets/readme.txt", *text, {});
            std::vector<uint8_t> bytes;
            EXPECT_TRUE(writer.WriteToMemory(bytes));
            return bytes;
        }

        static StreamedBundleLoad* Download()
        {
            StreamedBundleLoad* record = StreamedBundleLoad::Create("http://bundles.test/streamed.bundle", Hash128(), 0, false);
            record->AddRef();
            return record;
        }

        std::vector<Object*> m_Sources;
    };
}

TEST_F(AssetBundleStreamLoaderTest, ABundleFedInPiecesIsTakenWithItsAssets)
{
    const std::vector<uint8_t> bytes = SampleBundle();
    ASSERT_FALSE(bytes.empty());
    StreamedBundleLoad* record = Download();
    const size_t piece = 4099;
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        const size_t count = std::min(piece, bytes.size() - at);
        record->Feed(bytes.data() + at, count, at + count == bytes.size());
    }
    ASSERT_FALSE(record->IsFailed()) << record->GetError().c_str();
    PlatformEventQueueDeliver();
    EXPECT_TRUE(record->IsDone());

    const int32_t id = record->TakeBundle();
    ASSERT_NE(0, id);
    EXPECT_EQ(id, record->TakeBundle());
    AssetBundle* bundle = PPtr<AssetBundle>::FromInstanceID(id).Get();
    ASSERT_NE(nullptr, bundle);
    AssetBundle::AssetInfoList found(kMemTempAlloc);
    bundle->GetAssetsForName("readme", found);
    ASSERT_EQ(1u, found.size());
    TextAsset* loaded = PPtr<TextAsset>::FromInstanceID(found[0]->asset.GetInstanceID()).Get();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ("streamed", std::string(loaded->GetScript().c_str()));
    record->Release();
    UnloadAssetBundleFiles(*bundle, true);
}

TEST_F(AssetBundleStreamLoaderTest, ACorruptStreamFailsWithTheLoadsText)
{
    std::vector<uint8_t> bytes = SampleBundle();
    ASSERT_GT(bytes.size(), 64u);
    bytes.resize(64);  // the header promises far more than arrives
    StreamedBundleLoad* record = Download();
    record->Feed(bytes.data(), bytes.size(), true);
    EXPECT_TRUE(record->IsFailed());
    EXPECT_TRUE(record->IsDone());
    EXPECT_FALSE(record->GetError().empty());
    EXPECT_EQ(0, record->TakeBundle());
    record->Release();
}
