#pragma once
// [SECTION] HandAnimator: the hand-animation component of a drawn tile piece. Play starts the
// pick-up and reports its stages through the callback (0 not picked up yet, 1 carried, 2 put
// down); Finish puts the tile down. This base has no animation of its own: it reports each
// stage at once. The variants' components replace both. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class HandAnimator : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HandAnimator, "", "HandAnimator", MorvaEngine::ManagedBehaviour)

    public:
        using StageCallback = System::Action<int32_t>;
        static constexpr int32_t kStageWaiting = 0;
        static constexpr int32_t kStageCarried = 1;
        static constexpr int32_t kStagePutDown = 2;

        HandAnimator() {}
        virtual void Play(Ref<StageCallback> callback);
        virtual void Finish();

        Ref<StageCallback> onStage;
    };

    // The stage a hand-carried tile move waits on: the component's callback stores it, the two
    // waits copy "still at stage 0" and "still at stage 1" into the wait routines' flag.
    class HandMoveStage final : public System::Object
    {
        QUORAX_CLASS(HandMoveStage, "", "HandMoveStage", System::Object)

    public:
        HandMoveStage() { stage = HandAnimator::kStageWaiting; }
        void SetStage(int32_t value) { stage = value; }
        void WhileStage0();
        void WhileStage1();

        int32_t stage;
    };
}
