#include "Game/Common/Services/GuideHooks.h"

#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void GuideHooks::RaiseFirstTimer() { FirstTimer.Invoke(); }

    void GuideHooks::RaiseSecondTimer() { SecondTimer.Invoke(); }
}

QUORAX_REGISTER(game::GuideHooks, game::kGameImage)
{
    QUORAX_FIELD(FirstTimer, QUORAX_PRIVATE);
    QUORAX_FIELD(SecondTimer, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Step);
    QUORAX_METHOD(Finish);
    QUORAX_METHOD(add_FirstTimer);
    QUORAX_METHOD(remove_FirstTimer);
    QUORAX_METHOD(add_SecondTimer);
    QUORAX_METHOD(remove_SecondTimer);
    QUORAX_METHOD(RaiseFirstTimer);
    QUORAX_METHOD(RaiseSecondTimer);
}
