#include "Game/Common/GameRoot.h"

#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Threading/Interlocked.h"

namespace game
{
    using System::Threading::Interlocked;

    GameRoot::GameRoot()
    {
        actionLock = New<System::Object>();
        incomingActions = New<ActionList>();
        runningActions = New<ActionList>();
    }

    Ref<GameRoot> GameRoot::get_Instance() { return System::Threading::Volatile::Read(s_Instance); }

    void GameRoot::Awake()
    {
        if (System::Threading::Volatile::Read(s_Instance).Get() != nullptr)
            return;
        System::Threading::Volatile::Write(s_Instance, Ref<GameRoot>(this));
    }

    void GameRoot::RunOnMainThread(Ref<System::Action<>> action)
    {
        if (action.Get() == nullptr)
            ThrowArgumentNull("action");
        Lock lock(actionLock);
        incomingActions->Add(action);
        __atomic_store_n(&actionsPending, true, __ATOMIC_SEQ_CST);
    }

    void GameRoot::Update()
    {
        if (!__atomic_load_n(&actionsPending, __ATOMIC_SEQ_CST) && runningActions->get_Count() == 0)
            return;
        {
            Lock lock(actionLock);
            for (int32_t i = 0; i < incomingActions->get_Count(); ++i)
                runningActions->Add(incomingActions->get_Item(i));
            incomingActions->Clear();
            __atomic_store_n(&actionsPending, false, __ATOMIC_SEQ_CST);
        }
        while (runningActions->get_Count() > 0)
        {
            Ref<System::Action<>> action = runningActions->get_Item(0);
            runningActions->RemoveAt(0);
            action->Invoke();
        }
    }

    void GameRoot::MarkConnectionLost()
    {
        __atomic_store_n(&connectionState, kStateLost, __ATOMIC_RELEASE);
        __atomic_store_n(&connectionLost, true, __ATOMIC_RELEASE);
    }

    void GameRoot::MarkConnectionEnded() { Interlocked::CompareExchange(connectionState, kStateEnded, kStateNone); }

    void GameRoot::EndDelayedAction() { __atomic_store_n(&connectionState, kStateNone, __ATOMIC_RELEASE); }

    int32_t GameRoot::get_ConnectionState() { return __atomic_load_n(&connectionState, __ATOMIC_ACQUIRE); }
}

QUORAX_REGISTER(game::GameRoot, game::kGameImage)
{
    QUORAX_FIELD(actionLock, QUORAX_PRIVATE);
    QUORAX_FIELD(incomingActions, QUORAX_PRIVATE);
    QUORAX_FIELD(runningActions, QUORAX_PRIVATE);
    QUORAX_FIELD(actionsPending, QUORAX_PRIVATE);
    QUORAX_FIELD(connectionState, QUORAX_PRIVATE);
    QUORAX_FIELD(connectionLost, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(RunOnMainThread);
    QUORAX_METHOD(MarkConnectionLost);
    QUORAX_METHOD(MarkConnectionEnded);
    QUORAX_METHOD(EndDelayedAction);
    QUORAX_METHOD(get_ConnectionState);
}
