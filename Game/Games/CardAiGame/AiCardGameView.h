#pragma once
// [SECTION] AiCardGameView: the table view of the AI card table. First cut (issue 205
// completes it in place): the constructor, the seat count and the operations the rules
// call, each recording its call in CallRecord ("AiCardGameView.PlayHand(1, 3,17, throw)"),
// and the home places of the three played rows, which the deal result reads.
//   - View index = view position - 1: 0 the user, 1 the next seat, 2 the previous one.
//   - GetResultLayout gives slot j's home local position and Euler angles of the row of view
//     position 2 or 3; false for another position or a slot past the row's homes.
// Main thread only.

#include "Game/Requests/TableViewBase.h"

namespace game::aicard
{
    class AiCardGameView : public TableViewBase
    {
        QUORAX_CLASS(AiCardGameView, "AiCard", "AiCardGameView", TableViewBase)

    public:
        using Vectors = Ref<Array<MorvaEngine::Vector3>>;
        static constexpr int32_t kSeats = 3;
        static constexpr const char* kThrowParameter = "throw";

        AiCardGameView();

        int32_t SeatCount() override { return kSeats; }
        void OnRecordReceived() override;
        virtual void PlaySeatEffect(ObjectRef roleIcon);
        virtual void PlayHand(int32_t viewIndex, StringRef cards, StringRef throwKind);
        virtual void ShowHandEffect(int32_t handType, int32_t viewIndex);
        virtual void ShowResultBanner(bool special, bool userIsLandlord, bool landlordWon);
        virtual void ShowSeatTimer(int32_t position, int32_t kind, int32_t turnOrVariant);  // is-turn as 1 or 0, or a pass's seat variant
        virtual void StartCountdown();
        virtual void ContinueGame();
        bool GetResultLayout(int32_t position, int32_t slot, MorvaEngine::Vector3& localPosition, MorvaEngine::Vector3& localEuler);

        int32_t throwAnimParam;
        Vectors tweenTargets;
        Vectors rowHomePosSelf, rowHomePosNext, rowHomePosPrev;
        Vectors rowHomeEulerSelf, rowHomeEulerNext, rowHomeEulerPrev;
    };
}
