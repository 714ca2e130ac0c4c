#pragma once
// [SECTION] ClientUi: the reward and number pages that the UI's panels and the lobby's screens
// open (the lowest layer of its users is the UI's).
//   - NotifyPanelAndLoadScene: the reward call to the panel registered under the object's
//     name, with a number and either an object array or a title and the rewards; then the
//     reward page's scene (mode 1).
//   - LoadSceneWithNumber: the number page's call (its one argument the number as text) to the
//     panel registered under the screen object's name, then that page's scene (mode 1, no
//     follow-up).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ClientUi final : public System::Object
    {
        QUORAX_CLASS(ClientUi, "", "ClientUi", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kRewardCall = "ShowReward";
        static constexpr const char* kRewardScene = "HallRewardPage";
        static constexpr const char* kNumberScene = "HallNumberPage";

        static void NotifyPanelAndLoadScene(Ref<MorvaEngine::GameObject> target, int32_t amount, Ref<System::String> title,
                                            Ref<System::Object> rewards);
        static void NotifyPanelAndLoadScene(Ref<MorvaEngine::GameObject> target, int32_t number, Ref<Array<Ref<System::Object>>> values);
        static void LoadSceneWithNumber(Ref<MorvaEngine::Component> screen, int32_t number);
    };
}
