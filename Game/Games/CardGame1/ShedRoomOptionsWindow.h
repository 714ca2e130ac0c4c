#pragma once
// [SECTION] ShedRoomOptionsWindow: the room-creation window of card table game 1's two-seat
// variant. Its readers turn the toggle groups into the numbers of the room request:
//   count     base count (RoundsStep) with the first count toggle, twice it with the second,
//             four times it with neither
//   mode      0 first mode toggle, 1 second, 3 neither
//   rule      1 with the second rule toggle, else 0
//   extra     1 with the first extra toggle, else 0
//   pair rule 0 while pairGroup is hidden; else bit 0 the first pair toggle, bit 1 the second
// FillRules writes the five-character option text (mode, rule, the two pair bits, extra;
// each character '0' + value) and the count; mode 1 sets both player counts to 4, mode 0 to 3.
// Main thread only.

#include "Game/Session/Room/RoomOptionHelper.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class ShedRoomOptionsWindow : public RoomOptionHelper
    {
        QUORAX_CLASS(ShedRoomOptionsWindow, "Shed2", "ShedRoomOptionsWindow", RoomOptionHelper)

    public:
        using ToggleRef = Ref<MorvaEngine::UI::Toggle>;
        using Toggles = Ref<Array<ToggleRef>>;
        static constexpr int32_t kOptionTextLength = 5;
        static constexpr int32_t kModeFirst = 0;
        static constexpr int32_t kModeSecond = 1;
        static constexpr int32_t kModeOther = 3;
        static constexpr int32_t kPairFirst = 1;
        static constexpr int32_t kPairSecond = 2;
        static constexpr int32_t kPlayersModeFirst = 3;
        static constexpr int32_t kPlayersModeSecond = 4;

        ShedRoomOptionsWindow() { Variant = 1; }

        int32_t GetCount();
        int32_t GetMode();
        int32_t GetRule();
        int32_t GetExtra();
        int32_t GetPairRule();
        StringRef BuildOptionText();
        bool FillRules(Ref<RoomRule>& rules) override;

        Toggles countToggles;
        Toggles modeToggles;
        Toggles ruleToggles;
        Toggles extraToggles;
        Toggles pairToggles;
        Ref<MorvaEngine::GameObject> pairGroup;

    private:
        static bool IsOn(const Toggles& toggles, int32_t index);
    };
}
