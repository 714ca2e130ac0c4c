#pragma once
// [SECTION] GuideHooks: the hall guide's component. First cut: Start, Step and Finish have no
// effect of their own (virtual: a guide that shows something overrides them); the guide's two
// timer events are static (FirstTimer, SecondTimer), raised by RaiseFirstTimer and
// RaiseSecondTimer; handlers are added and removed with Event's compare-and-exchange loop.
// Main thread only.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class GuideHooks : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GuideHooks, "", "GuideHooks", MorvaEngine::ManagedBehaviour)

    public:
        GuideHooks() {}
        virtual void Start() {}
        virtual void Step() {}
        virtual void Finish() {}
        static void add_FirstTimer(Ref<System::Action<>> handler) { FirstTimer.Add(handler); }
        static void remove_FirstTimer(Ref<System::Action<>> handler) { FirstTimer.Remove(handler); }
        static void add_SecondTimer(Ref<System::Action<>> handler) { SecondTimer.Add(handler); }
        static void remove_SecondTimer(Ref<System::Action<>> handler) { SecondTimer.Remove(handler); }
        static void RaiseFirstTimer();
        static void RaiseSecondTimer();

        static inline quorax::Event<System::Action<>> FirstTimer;
        static inline quorax::Event<System::Action<>> SecondTimer;
    };
}
