#pragma once
// [SECTION] TickRelay: turns frames into two events that carry the connection's main-thread
// work (SocketClient hooks DispatchReceived to TickA and Tick to TickB): the per-frame
// TickA, and TickB raised by the engine's repeated invocation of RaiseB (0.5 s after waking,
// then every 0.01 s). The first relay that wakes becomes the instance and lets the
// connection hook its ticks; a later one logs an error with its object and still raises.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class TickRelay : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TickRelay, "", "TickRelay", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kRaiseDelay = 0.5f;
        static constexpr float kRaisePeriod = 0.01f;

        static Ref<TickRelay> get_Instance();  // the live instance, or null

        // Engine messages (called by name).
        void Awake();
        void Update();  // TickA, once a frame

        void add_TickA(Ref<System::Action<>> handler);
        void remove_TickA(Ref<System::Action<>> handler);
        void add_TickB(Ref<System::Action<>> handler);
        void remove_TickB(Ref<System::Action<>> handler);
        void RaiseA();  // nothing without handlers
        void RaiseB();

        Event<System::Action<>> TickA;
        Event<System::Action<>> TickB;

    private:
        static inline Ref<TickRelay> s_Instance;
    };
}
