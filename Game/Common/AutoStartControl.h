#pragma once
// [SECTION] AutoStartControl: the automatic start's countdown control. First cut: Start
// starts the countdown (Running, and the record "AutoStartControl.Start()"); the countdown
// itself and its display come with the application services, which invoke Finished at its
// end. Start is the control's own entry, not the engine's start message: it is registered
// as "StartCountdown", so a scene start does not begin a countdown.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class AutoStartControl : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AutoStartControl, "", "AutoStartControl", MorvaEngine::ManagedBehaviour)

    public:
        AutoStartControl() {}
        void Start();

        Ref<System::Action<>> Finished;  // the finish callback
        bool Running;
    };
}
