#include "Game/Common/AppMain.h"

#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    AppMain::AppMain()
    {
        handlers = Array<Ref<LaunchHandler>>::New(kHandlerCount);
        periodicCallbacks = Array<Ref<System::Action<>>>::New(kPeriodicCount);
    }

    void AppMain::InvokePeriodic(int32_t slot)
    {
        if (slot < 0 || slot >= periodicCallbacks->get_Length())
            return;
        if (Ref<System::Action<>> callback = periodicCallbacks->at(slot); callback.Get() != nullptr)
            callback->Invoke();
    }

    Ref<AppMain> AppMain::get_Instance()
    {
        Ref<AppMain> instance = s_Instance;
        return MorvaEngine::Object::op_Implicit(instance) ? instance : Ref<AppMain>();
    }

    void AppMain::Awake()
    {
        if (!get_Instance())
            s_Instance = Ref<AppMain>(this);
    }

    void AppMain::RunAfter(Ref<System::Action<>> action, float delay)
    {
        if (action.Get() != nullptr)
            StartCoroutine(RunAfterRoutine(action, delay));
    }

    Ref<System::Collections::IEnumerator> AppMain::RunAfterRoutine(Ref<System::Action<>> action, float delay)
    {
        co_yield New<MorvaEngine::WaitForSeconds>(delay);
        action->Invoke();
    }
}

QUORAX_REGISTER(game::LaunchHandler, game::kGameImage) {}

QUORAX_REGISTER(game::AppMain, game::kGameImage)
{
    QUORAX_FIELD(handlers);
    QUORAX_FIELD(periodicCallbacks);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(RunAfter);
    QUORAX_METHOD(InvokePeriodic);
    QUORAX_METHOD(RunAfterRoutine, QUORAX_PRIVATE);
}
