#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"

#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Core/Object.h"
#include "Game/UI/PanelBase.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace game
{
    using System::String;
    using StringRef = AssetLoader::StringRef;

    void AssetLoader::ToBundlePath(StringRef& name, int32_t kind)
    {
        if (kind < 1 || kind > 3 || name.Get() == nullptr)
            return;
        const int32_t slash = name->LastIndexOf(u'/');
        const StringRef folder = name->Substring(0, slash + 1);
        StringRef file = name->Substring(slash + 1);
        if (kind == 3)
        {
            if (file->StartsWith(Text(kKindOneLead)))
                kind = 1;
            else if (file->StartsWith(Text(kKindTwoLead)))
                kind = 2;
            else
                return;
        }
        if (kind == 2)
            file = String::Concat(Text(kKindTwoMarker), file);
        name = String::Concat(folder, Text(kind == 1 ? kKindOnePrefix : kKindTwoPrefix), file);
    }

    Ref<MorvaEngine::Object> AssetLoader::Load(StringRef name, StringRef assetName, int32_t kind, bool logMiss)
    {
        ToBundlePath(name, kind);
        Ref<AssetRequest> request = New<AssetRequest>();
        request->subAssetName = assetName;
        try
        {
            BundleManager::LoadAsset(name, request);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("AssetLoader: the load failed: "), name));
        }
        Ref<MorvaEngine::Object> asset = request->asset;
        if (kind == 3 && asset.Get() == nullptr)
            asset = Load(name, assetName, 2, false);
        if (asset.Get() == nullptr && logMiss)
            LevelLog::Error(String::Concat(QUORAX_STR("AssetLoader: no asset "), name));
        return asset;
    }

    void AssetLoader::LoadAsync(StringRef name, Ref<AssetRequest> request, int32_t kind)
    {
        ToBundlePath(name, kind);
        request->async = true;
        BundleManager::LoadAsset(name, request);
    }

    Ref<PanelBase> AssetLoader::InstantiateChild(StringRef path, Ref<MorvaEngine::Transform> parent, Ref<System::Object> owner)
    {
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(Load(path, nullptr, 3, false));
        if (!MorvaEngine::Object::op_Implicit(prefab))
        {
            LevelLog::Error(String::Concat(QUORAX_STR("AssetLoader: no prefab "), path));
            return nullptr;
        }
        Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        Ref<MorvaEngine::Transform> transform = clone->get_transform();
        transform->SetParent(parent, false);
        transform->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        transform->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        Ref<PanelBase> panel = clone->GetComponent<PanelBase>();
        if (panel.Get() != nullptr)
            panel->owner = owner;
        return panel;
    }

    Ref<Array<uint8_t>> AssetLoader::LoadTextBytes(StringRef name)
    {
        Ref<MorvaEngine::Object> asset = Load(name, nullptr, 3, false);
        if (asset.Get() == nullptr)
            Throw(New<System::IO::FileNotFoundException>(String::Concat(QUORAX_STR("No text asset "), name), name));
        return Cast<MorvaEngine::TextAsset>(asset)->get_bytes();
    }

    void AssetLoader::Configure(bool flag2, int32_t n1, int32_t n2, StringRef text, bool flag1, Ref<System::Object> form,
                                Ref<System::Action<>> callback)
    {
        BundleManager::offlineMode = flag2;
        BundleManager::loadMode = n1;
        BundleManager::logLevel = n2;
        BundleManager::launchTag = text;
        BundleManager::useResourceLoader = flag1;
        launchForm = form;
        launchCallback = callback;
        if (flag1 && BundleManager::resourceLoader.Get() == nullptr)
            BundleManager::resourceLoader = ResourceLoader::Bind<&AssetLoader::LoadResource>();
    }

    Ref<MorvaEngine::Object> AssetLoader::LoadResource(int32_t mode, StringRef name, StringRef assetName, StringRef)
    {
        const StringRef path = mode == 2 ? assetName : name;
        if (String::IsNullOrEmpty(path))
            return nullptr;
        return MorvaEngine::Resources::Load(path, TypeOf<MorvaEngine::Object>());
    }

}

QUORAX_REGISTER(game::AssetLoader, game::kGameImage)
{
    QUORAX_METHOD(Load);
    QUORAX_METHOD(LoadAsync);
    QUORAX_METHOD(ToBundlePath);
    QUORAX_METHOD(InstantiateChild);
    QUORAX_METHOD(LoadTextBytes);
    QUORAX_METHOD(Configure);
    QUORAX_METHOD(LoadResource);
    QUORAX_FIELD(launchForm);
    QUORAX_FIELD(launchCallback);
    QUORAX_FIELD(currentBundle);
}
