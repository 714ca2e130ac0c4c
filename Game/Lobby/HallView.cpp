#include "Game/Lobby/HallView.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Games/Mahjong136/ScreenCalls.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void HallView::OpenScenePage(Ref<MorvaEngine::GameObject> target, int32_t argument)
    {
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
        arguments->at(0) = System::ToString(argument);
        ScreenCalls::SendToPanel(target, Text(kScenePage), arguments);
        GameRoot::LoadScene(Text(kScenePage), 1, String::Empty());
    }

    void ClientUi::NotifyPanelAndLoadScene(Ref<MorvaEngine::GameObject> target, int32_t amount, Ref<String> title, Ref<System::Object> rewards)
    {
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(3);
        arguments->at(0) = Box(amount);
        arguments->at(1) = title;
        arguments->at(2) = rewards;
        ScreenCalls::SendToPanel(target, Text(kRewardCall), arguments);
        GameRoot::LoadScene(Text(kRewardScene), 1, String::Empty());
    }
}

QUORAX_REGISTER(game::HallView, game::kGameImage)
{
    QUORAX_FIELD(avatarImage);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OpenScenePage);
}

QUORAX_REGISTER(game::ClientUi, game::kGameImage) { QUORAX_METHOD(NotifyPanelAndLoadScene); }
