#pragma once
// [SECTION] DeferredCallButton: a control's way to the deferred-call holder: Run (a button's
// click, no argument) runs the call the lobby left in the holder (the hall's: its slide menu)
// and logs, doing nothing else, while none is there. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class DeferredCallButton : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DeferredCallButton, "", "DeferredCallButton", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kNoCallLog = "DeferredCallButton: no call is waiting";

        DeferredCallButton() {}
        void Run();
    };
}
