/*
 * Start launches Span, which raises Began and then Ended after timed waits. Both events are
 * static, so listeners hear every component's span, not that of one instance.
 */
#include "Game/Common/TimedSignalComponent.h"

#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    void TimedSignalComponent::Start() { StartCoroutine(Span()); }

    Ref<System::Collections::IEnumerator> TimedSignalComponent::Span()
    {
        Ref<TimedSignalComponent> self(this);
        // Each delay is read when its wait begins, so a Began handler can still change
        // secondDelay. By default Ended comes about 1 + 5 = 6 seconds after the start.
        co_yield New<MorvaEngine::WaitForSeconds>(self->firstDelay);
        Began.Invoke();
        co_yield New<MorvaEngine::WaitForSeconds>(self->secondDelay);
        Ended.Invoke();
    }
}

QUORAX_REGISTER(game::TimedSignalComponent, game::kGameImage)
{
    QUORAX_FIELD(Began);
    QUORAX_FIELD(Ended);
    QUORAX_FIELD(firstDelay);
    QUORAX_FIELD(secondDelay);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(add_Began);
    QUORAX_METHOD(remove_Began);
    QUORAX_METHOD(add_Ended);
    QUORAX_METHOD(remove_Ended);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Span);
    QUORAX_METHOD(FirstHook);
    QUORAX_METHOD(SecondHook);
    QUORAX_METHOD(ThirdHook);
}
