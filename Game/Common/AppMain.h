#pragma once
// [SECTION] AppMain: the application start-up behaviour. First cut: the instance (the first
// that wakes), the launch-event handler array of 20 slots (element 0: the start-up form's
// handler, cleared after the hand-over; other subsystems combine their handlers into the
// slot of their number, the room screen into 11) and RunAfter, a coroutine on this behaviour that waits the
// delay and then calls the action; logSetting, the package launch's log switch; and the
// periodic-callback table (periodic listeners combine into slot 13; running the slots at
// their periods comes with the scene helpers).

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
        static constexpr int32_t kCallbackSlots = 16;

        AppMain();
        static Ref<AppMain> get_Instance();
        void Awake();
        // The action after delay seconds (a coroutine on this behaviour); null does nothing.
        void RunAfter(Ref<System::Action<>> action, float delay);

        Ref<Array<Ref<LaunchHandler>>> handlers;
        int32_t logSetting;  // 1 or more: the package launch logs its size sums
        Ref<Array<Ref<System::MulticastDelegate>>> callbacks;

    private:
        static Ref<System::Collections::IEnumerator> RunAfterRoutine(Ref<System::Action<>> action, float delay);
        static inline Ref<AppMain> s_Instance;
    };
}
