#include "Game/Common/AssetLoader.h"

#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void AssetLoader::Configure(bool flag2, int32_t n1, int32_t n2, Ref<System::String> text, bool flag1, Ref<System::Object> form,
                                Ref<System::Action<>> callback)
    {
        BundleManager::offlineMode = flag2;
        BundleManager::loadMode = n1;
        BundleManager::logLevel = n2;
        BundleManager::launchTag = text;
        BundleManager::useResourceLoader = flag1;
        launchForm = form;
        launchCallback = callback;
    }

    Ref<MorvaEngine::Object> AssetLoader::Load(Ref<System::String> name, Ref<System::Object>, int32_t)
    {
        Ref<AssetRequest> request = New<AssetRequest>();
        BundleManager::LoadAsset(name, request);
        if (!MorvaEngine::Object::op_Implicit(request->asset))
        {
            LevelLog::Error(System::String::Concat(QUORAX_STR("AssetLoader: nothing loads as "), name));
            return nullptr;
        }
        return request->asset;
    }
}

QUORAX_REGISTER(game::AssetLoader, game::kGameImage)
{
    QUORAX_METHOD(Configure);
    QUORAX_METHOD(Load);
    QUORAX_FIELD(launchForm);
    QUORAX_FIELD(launchCallback);
}
