#include "Game/Common/AutoStartControl.h"

#include <math.h>

#include "Managed/Api/Core/Time.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void AutoStartControl::Start()
    {
        remaining = seconds > 0.0f ? seconds : kDefaultSeconds;
        Running = true;
        ShowRemaining();
    }

    void AutoStartControl::Stop() { Running = false; }

    void AutoStartControl::Update()
    {
        if (!Running)
            return;
        remaining -= MorvaEngine::Time::get_deltaTime();
        if (remaining > 0.0f)
        {
            ShowRemaining();
            return;
        }
        remaining = 0.0f;
        Running = false;
        ShowRemaining();
        if (Finished.Get() != nullptr)
            Finished->Invoke();
    }

    void AutoStartControl::ShowRemaining()
    {
        if (MorvaEngine::Object::op_Implicit(label))
            label->set_text(System::ToString((int32_t)ceilf(remaining)));
    }
}

QUORAX_REGISTER(game::AutoStartControl, game::kGameImage)
{
    QUORAX_FIELD(Finished);
    QUORAX_FIELD(Running);
    QUORAX_FIELD(seconds);
    QUORAX_FIELD(label);
    QUORAX_FIELD(remaining);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD_NAMED(Start, "StartCountdown");
    QUORAX_METHOD(Stop);
    QUORAX_METHOD(Update);
}
