#include "Game/Common/Services/DelayedStartEvents.h"

#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    Ref<System::Collections::IEnumerator> DelayedStartEvents::Start()
    {
        co_yield New<MorvaEngine::WaitForSeconds>(firstDelay);
        FirstDelayElapsed.Invoke();
        co_yield New<MorvaEngine::WaitForSeconds>(secondDelay);
        SecondDelayElapsed.Invoke();
    }
}

QUORAX_REGISTER(game::DelayedStartEvents, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(firstDelay);
    QUORAX_FIELD(secondDelay);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(add_FirstDelayElapsed);
    QUORAX_METHOD(remove_FirstDelayElapsed);
    QUORAX_METHOD(add_SecondDelayElapsed);
    QUORAX_METHOD(remove_SecondDelayElapsed);
    QUORAX_METHOD(OnSettingA);
    QUORAX_METHOD(OnSettingB);
    QUORAX_METHOD(OnSettingC);
}
