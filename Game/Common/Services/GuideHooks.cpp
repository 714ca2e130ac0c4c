/*
 * Runs a two-step timer as a coroutine whenever the component is enabled, raising one static event
 * after each wait. Handlers belong to the class, so they hear the timer of whichever guide is
 * enabled.
 */
#include "Game/Common/Services/GuideHooks.h"

#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    void GuideHooks::OnEnable() { StartCoroutine(Timer()); }

    Ref<System::Collections::IEnumerator> GuideHooks::Timer()
    {
        // Holds the component for as long as the coroutine lives, across both waits.
        Ref<GuideHooks> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(self->firstDelay);
        RaiseFirstTimer();
        // Read after the first wait; by default SecondTimer comes 0.5 + 6.0 = 6.5 seconds after
        // enabling.
        co_yield New<MorvaEngine::WaitForSeconds>(self->secondDelay);
        RaiseSecondTimer();
    }

    void GuideHooks::RaiseFirstTimer() { FirstTimer.Invoke(); }
    void GuideHooks::RaiseSecondTimer() { SecondTimer.Invoke(); }
}

QUORAX_REGISTER(game::GuideHooks, game::kGameImage)
{
    QUORAX_FIELD(FirstTimer, QUORAX_PRIVATE);
    QUORAX_FIELD(SecondTimer, QUORAX_PRIVATE);
    QUORAX_FIELD(firstDelay);
    QUORAX_FIELD(secondDelay);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Step);
    QUORAX_METHOD(Finish);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(Timer);
    QUORAX_METHOD(add_FirstTimer);
    QUORAX_METHOD(remove_FirstTimer);
    QUORAX_METHOD(add_SecondTimer);
    QUORAX_METHOD(remove_SecondTimer);
    QUORAX_METHOD(RaiseFirstTimer);
    QUORAX_METHOD(RaiseSecondTimer);
}
