#pragma once
// [SECTION] TimedSignalComponent: a component that signals the begin and the end of a timed
// span to whoever listens. First cut: the two static events (add and remove retry until the
// handler list is swapped) and its three hooks, which do nothing.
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
    class TimedSignalComponent : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TimedSignalComponent, "", "TimedSignalComponent", MorvaEngine::ManagedBehaviour)

    public:
        TimedSignalComponent() {}
        static void add_Began(Ref<System::Action<>> handler) { Began.Add(handler); }
        static void remove_Began(Ref<System::Action<>> handler) { Began.Remove(handler); }
        static void add_Ended(Ref<System::Action<>> handler) { Ended.Add(handler); }
        static void remove_Ended(Ref<System::Action<>> handler) { Ended.Remove(handler); }
        void FirstHook() {}
        void SecondHook() {}
        void ThirdHook() {}

        static inline Event<System::Action<>> Began;
        static inline Event<System::Action<>> Ended;
    };
}
