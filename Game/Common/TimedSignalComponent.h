#pragma once
// [SECTION] TimedSignalComponent: a component that signals the begin and the end of a timed
// span to whoever listens (the table views show and hide their tip on them).
//   - Began and Ended: static argument-less events; add and remove retry until the handler
//     list is swapped; raising one without handlers does nothing.
//   - At the engine's start the component runs its span (Span, a coroutine): it waits
//     firstDelay seconds, raises Began, waits secondDelay seconds and raises Ended. The
//     delays are scene values (kFirstDelay and kSecondDelay by default); deactivating the
//     component's object stops the span where it is.
//   - FirstHook, SecondHook and ThirdHook are the table views' hooks; they have no effect.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace game
{
    class TimedSignalComponent : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TimedSignalComponent, "", "TimedSignalComponent", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kFirstDelay = 1.0f;
        static constexpr float kSecondDelay = 5.0f;

        TimedSignalComponent() : firstDelay(kFirstDelay), secondDelay(kSecondDelay) {}
        static void add_Began(Ref<System::Action<>> handler) { Began.Add(handler); }
        static void remove_Began(Ref<System::Action<>> handler) { Began.Remove(handler); }
        static void add_Ended(Ref<System::Action<>> handler) { Ended.Add(handler); }
        static void remove_Ended(Ref<System::Action<>> handler) { Ended.Remove(handler); }
        void Start();
        Ref<System::Collections::IEnumerator> Span();
        void FirstHook() {}
        void SecondHook() {}
        void ThirdHook() {}

        static inline Event<System::Action<>> Began;
        static inline Event<System::Action<>> Ended;
        float firstDelay;
        float secondDelay;
    };
}
