#include "Game/UI/UiShared.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void UiShared::StaticConstructor()
    {
        namePrefixA = QUORAX_STR("ui/hall/");
        namePrefixB = QUORAX_STR("ui/page/");
        bundlePrefix = QUORAX_STR("ui/");
        availableColor = MorvaEngine::Color(1.0f, 0.8f, 0.2f, 1.0f);
        unavailableColor = MorvaEngine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    }

    void UiShared::OnViewChanged(int32_t code)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("UiShared.OnViewChanged("), System::ToString(code), QUORAX_STR(")")));
        ViewChanged.Invoke(code);
    }
}

QUORAX_REGISTER(game::UiShared, game::kGameImage)
{
    QUORAX_FIELD(namePrefixA);
    QUORAX_FIELD(namePrefixB);
    QUORAX_FIELD(bundlePrefix);
    QUORAX_FIELD(availableColor);
    QUORAX_FIELD(unavailableColor);
    QUORAX_METHOD(OnViewChanged);
    QUORAX_METHOD(add_ViewChanged);
    QUORAX_METHOD(remove_ViewChanged);
}
