#pragma once
// [SECTION] CheckInPanel: the lobby's daily check-in panel. First slice: the day labels
// coloured by DailyState's streak, the check-in request (60018, only when not checked in
// today) and its answer: the first reply value v is the streak (0..10, a reward in the
// second value goes to the reward panel and the player's coins), v - 10 above that (no
// reward), -1 or another negative a notice. Main thread only.

#include "Game/GameImages.h"
#include "Game/UI/PanelBase.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class PackHead;

    class CheckInPanel final : public PanelBase
    {
        QUORAX_CLASS(CheckInPanel, "", "CheckInPanel", PanelBase)

    public:
        static constexpr int32_t kCheckInId = 60018;  // game 6, code 18
        static constexpr int32_t kRefusedValue = -1;
        static constexpr int32_t kStreakLimit = 11;

        CheckInPanel() {}
        void RefreshDays();
        void RequestCheckIn();
        void OnCheckInReply(Ref<PackHead> reply, Ref<System::String> status);

        Ref<System::Collections::Generic::List<Ref<MorvaEngine::UI::Text>>> dayLabels;
        int32_t selectedTab;
    };
}
