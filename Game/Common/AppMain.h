#pragma once
// [SECTION] AppMain: the application start-up behaviour. First cut: the instance (the first
// that wakes), the launch-event handler array of 20 slots (element 0: the start-up form's
// handler, cleared after the hand-over; other subsystems combine their handlers into the
// slot of their number, the room screen into 11) and RunAfter, a coroutine on this behaviour that waits the
// delay and then calls the action. The periodic-callback table (kPeriodicCount slots): other
// subsystems combine their periodic work into the slot of their number; InvokePeriodic runs
// one slot (an empty slot or one outside the table does nothing). The slots' periods come
// with the start-up behaviour's own issue.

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
    // (event code, argument 1, argument 2) -> result.
    class LaunchHandler final : public System::MulticastDelegate,
                                public quorax::DelegateType<LaunchHandler, int32_t(int32_t, Ref<System::Object>, Ref<System::Object>)>
    {
        QUORAX_CLASS(LaunchHandler, "", "LaunchHandler", System::MulticastDelegate)
    };

    class AppMain : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AppMain, "", "AppMain", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kHandlerCount = 20;
        static constexpr int32_t kPeriodicCount = 20;

        AppMain();
        static Ref<AppMain> get_Instance();
        void Awake();
        // The action after delay seconds (a coroutine on this behaviour); null does nothing.
        void RunAfter(Ref<System::Action<>> action, float delay);
        void InvokePeriodic(int32_t slot);

        Ref<Array<Ref<LaunchHandler>>> handlers;
        Ref<Array<Ref<System::Action<>>>> periodicCallbacks;

    private:
        static Ref<System::Collections::IEnumerator> RunAfterRoutine(Ref<System::Action<>> action, float delay);
        static inline Ref<AppMain> s_Instance;
    };
}
