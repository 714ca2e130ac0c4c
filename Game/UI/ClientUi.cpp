/*
 * Opens the reward and number pages in two steps: the arguments are packed into an object array
 * and sent to a panel through ScreenCalls, then GameRoot loads the page's scene. No state is kept
 * here, so the order and element types of the array are all that the receiving panel has to go by.
 */
#include "Game/UI/ClientUi.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/ScreenCalls.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void ClientUi::NotifyPanelAndLoadScene(Ref<MorvaEngine::GameObject> target, int32_t amount, Ref<String> title, Ref<System::Object> rewards)
    {
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(3);
        arguments->at(0) = Box(amount);
        arguments->at(1) = title;
        arguments->at(2) = rewards;
        ScreenCalls::SendToPanel(target, game::Text(kRewardCall), arguments);
        GameRoot::LoadScene(game::Text(kRewardScene), 1, String::Empty());
    }

    void ClientUi::NotifyPanelAndLoadScene(Ref<MorvaEngine::GameObject> target, int32_t number, Ref<Array<Ref<System::Object>>> values)
    {
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(2);
        arguments->at(0) = Box(number);
        // The array goes in as one element, so the call carries two arguments however many values
        // there are.
        arguments->at(1) = values;
        ScreenCalls::SendToPanel(target, game::Text(kRewardCall), arguments);
        GameRoot::LoadScene(game::Text(kRewardScene), 1, String::Empty());
    }

    void ClientUi::LoadSceneWithNumber(Ref<MorvaEngine::Component> screen, int32_t number)
    {
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
        // Sent as text, unlike the boxed number of the reward calls: 12 goes out as "12".
        // kNumberScene then serves both as the call's name and as the scene's.
        arguments->at(0) = System::ToString(number);
        ScreenCalls::SendToPanel(screen->get_gameObject(), game::Text(kNumberScene), arguments);
        GameRoot::LoadScene(game::Text(kNumberScene), 1, String::Empty());
    }
}

QUORAX_REGISTER(game::ClientUi, game::kGameImage)
{
    QUORAX_OVERLOAD(NotifyPanelAndLoadScene, void(Ref<MorvaEngine::GameObject>, int32_t, Ref<System::String>, Ref<System::Object>));
    QUORAX_OVERLOAD(NotifyPanelAndLoadScene, void(Ref<MorvaEngine::GameObject>, int32_t, Ref<Array<Ref<System::Object>>>));
    QUORAX_METHOD(LoadSceneWithNumber);
}
