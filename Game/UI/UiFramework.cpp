#include "Game/UI/UiFramework.h"

#include "Game/Common/CallRecord.h"
#include "Game/UI/ResourceService.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<System::Object> UiFramework::Config()
    {
        if (config.Get() == nullptr)
            config = New<System::Object>();
        return config;
    }

    Ref<System::Object> UiFramework::GetSharedPanel() { return ResourceService::IsSetUp ? sharedPanel : Ref<System::Object>(); }

    void UiFramework::OpenSharedPanel(Ref<Array<Ref<System::Object>>> arguments)
    {
        const int32_t count = arguments.Get() != nullptr ? arguments->get_Length() : 0;
        CallRecord::Add(System::String::Concat(QUORAX_STR("UiFramework.OpenSharedPanel("), System::ToString(count), QUORAX_STR(")")));
    }
}

QUORAX_REGISTER(game::UiFramework, game::kGameImage)
{
    QUORAX_FIELD(config);
    QUORAX_FIELD(sharedPanel);
    QUORAX_METHOD(GetSharedPanel);
    QUORAX_METHOD(OpenSharedPanel);
    QUORAX_METHOD(Config);
}
