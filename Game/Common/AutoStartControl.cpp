#include "Game/Common/AutoStartControl.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void AutoStartControl::Start()
    {
        Running = true;
        CallRecord::Add(QUORAX_STR("AutoStartControl.Start()"));
    }
}

QUORAX_REGISTER(game::AutoStartControl, game::kGameImage)
{
    QUORAX_FIELD(Finished);
    QUORAX_FIELD(Running);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD_NAMED(Start, "StartCountdown");
}
