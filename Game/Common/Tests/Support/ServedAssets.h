#pragma once
// Assets served from the fake engine's in-memory bundles as the bundle manager looks them up:
// each path in the bundle the manager derives from it (names in lower case), one bundle per
// name, kept in the manager's loaded-bundle table (the test clears it).

#include <string>

#include "Game/Common/baseFun/BundleManager.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Game/Tests/GameTestSupport.h"

namespace game_test
{
    inline void ServeAsset(const std::string& path, Ref<MorvaEngine::Object> asset)
    {
        using game::BundleManager;
        const Ref<System::String> normal = BundleManager::NormalizeAssetPath(Ref<System::String>(QuoraxStringNew(path.c_str())));
        const Ref<System::String> bundleName = BundleManager::BundleNameForPath(normal, true);
        Ref<game::BundleEntry> entry;
        if (!BundleManager::LoadedBundles()->TryGetValue(bundleName, entry))
        {
            entry = New<game::BundleEntry>();
            entry->bundle = Ref<MorvaEngine::AssetBundle>::FromObject(fake_engine::AddFakeBundle(Utf8(bundleName).c_str()));
            BundleManager::LoadedBundles()->set_Item(bundleName, entry);
        }
        fake_engine::SetBundleAsset(entry->bundle.GetObject(), Utf8(normal).c_str(), asset.GetObject());
    }
}
