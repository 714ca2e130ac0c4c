/*
 * Fetches the waiting callback from the shared holder and either invokes it or logs that there is
 * none.
 */
#include "Game/Common/DeferredCallButton.h"

#include "Game/Common/DeferredCallHolder.h"
#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void DeferredCallButton::Run()
    {
        // Run does not clear the slot, so a later click can run the same call again.
        Ref<System::Action<>> call = DeferredCallHolder::get_Instance()->callback;
        if (call.Get() == nullptr)
        {
            LevelLog::Info(game::Text(kNoCallLog));
            return;
        }
        call->Invoke();
    }
}

QUORAX_REGISTER(game::DeferredCallButton, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Run);
}
