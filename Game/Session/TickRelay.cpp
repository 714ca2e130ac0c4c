/*
 * Turns engine callbacks into two events: Update raises TickA directly, while Awake sets up a
 * repeating timer that raises TickB. Awake also claims the static instance, and only the relay
 * that claims it makes SocketClient hook its ticks.
 */
#include "Game/Session/TickRelay.h"

#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    Ref<TickRelay> TickRelay::get_Instance()
    {
        Ref<TickRelay> instance = s_Instance;
        return instance ? instance : Ref<TickRelay>();
    }

    void TickRelay::Awake()
    {
        if (s_Instance)
        {
            MorvaEngine::Debug::LogError(QUORAX_STR("A second tick relay woke; the first stays the instance."), Ref<TickRelay>(this));
        }
        else
        {
            // Stored before HookTicks runs, so that a get_Instance call from there already finds
            // this relay.
            s_Instance = Ref<TickRelay>(this);
            SocketClient::HookTicks();
        }
        // Runs for a second relay too. The string must match the name of RaiseB and its
        // registration below, since the timer finds the method by name.
        InvokeRepeating(QUORAX_STR("RaiseB"), kRaiseDelay, kRaisePeriod);
    }

    void TickRelay::add_TickA(Ref<System::Action<>> handler) { TickA.Add(handler); }
    void TickRelay::remove_TickA(Ref<System::Action<>> handler) { TickA.Remove(handler); }
    void TickRelay::add_TickB(Ref<System::Action<>> handler) { TickB.Add(handler); }
    void TickRelay::remove_TickB(Ref<System::Action<>> handler) { TickB.Remove(handler); }
    void TickRelay::Update() { RaiseA(); }
    void TickRelay::RaiseA() { TickA.Invoke(); }
    void TickRelay::RaiseB() { TickB.Invoke(); }
}

QUORAX_REGISTER(game::TickRelay, game::kGameImage)
{
    QUORAX_FIELD(TickA, QUORAX_PRIVATE);
    QUORAX_FIELD(TickB, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(add_TickA);
    QUORAX_METHOD(remove_TickA);
    QUORAX_METHOD(add_TickB);
    QUORAX_METHOD(remove_TickB);
    QUORAX_METHOD(RaiseA);
    QUORAX_METHOD(RaiseB);
}
