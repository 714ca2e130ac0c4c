#pragma once
// [SECTION] StatusPanel: the hall's panel of the player's status (sub-panel 5). ShowStatus by
// the player's state (the record's Kind): 110 disables the control, 100 shows the first text,
// 0 the second; any other state changes nothing. Closing hides it, as the hall keeps it (a
// registry record closes it there). Main thread only.

#include "Game/Common/PanelBase.h"

namespace MorvaEngine::UI
{
    class Selectable;
    class Text;
}

namespace game
{
    class StatusPanel : public PanelBase
    {
        QUORAX_CLASS(StatusPanel, "", "StatusPanel", PanelBase)

    public:
        static constexpr int32_t kLockedState = 110;
        static constexpr int32_t kWaitingState = 100;
        static constexpr int32_t kFreeState = 0;
        static constexpr const char* kWaitingText = "正在等待牌桌";
        static constexpr const char* kFreeText = "可以开始游戏";

        StatusPanel() {}
        void ShowStatus();
        void Close() override;

        Ref<MorvaEngine::UI::Selectable> control;
        Ref<MorvaEngine::UI::Text> label;
    };
}
