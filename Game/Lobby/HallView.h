#pragma once
// [SECTION] HallView and ClientUi: the lobby hall's view and its scene pages. First cuts:
//   - HallView: the hall screen's controller with its avatar image; OpenScenePage sends the
//     text page's call (its one argument the integer as text) to the panel registered under
//     the object's name, then loads the page's scene (mode 1, no follow-up).
//   - ClientUi.NotifyPanelAndLoadScene: the reward call with its three values to the panel
//     registered under the object's name, then the reward page's scene (mode 1).

#include "Game/Games/Mahjong136/ControllerBase.h"

namespace game
{
    class GameImage;

    class HallView : public ControllerBase
    {
        QUORAX_CLASS(HallView, "", "HallView", ControllerBase)

    public:
        static constexpr const char* kScenePage = "HallTextPage";

        HallView() {}
        static void OpenScenePage(Ref<MorvaEngine::GameObject> target, int32_t argument);

        Ref<GameImage> avatarImage;
    };

    class ClientUi final : public System::Object
    {
        QUORAX_CLASS(ClientUi, "", "ClientUi", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kRewardCall = "ShowReward";
        static constexpr const char* kRewardScene = "HallRewardPage";

        static void NotifyPanelAndLoadScene(Ref<MorvaEngine::GameObject> target, int32_t amount, Ref<System::String> title,
                                            Ref<System::Object> rewards);
    };
}
