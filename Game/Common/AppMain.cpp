#include "Game/Common/AppMain.h"

#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    AppMain::AppMain()
    {
        handlers = Array<Ref<LaunchHandler>>::New(kHandlerCount);
        callbacks = Array<Ref<System::MulticastDelegate>>::New(kCallbackSlots);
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
    QUORAX_FIELD(logSetting);
    QUORAX_FIELD(callbacks);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(RunAfter);
    QUORAX_METHOD(RunAfterRoutine, QUORAX_PRIVATE);
}
