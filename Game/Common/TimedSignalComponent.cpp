#include "Game/Common/TimedSignalComponent.h"

#include "Platform/ClassLibrary/Action.h"

QUORAX_REGISTER(game::TimedSignalComponent, game::kGameImage)
{
    QUORAX_FIELD(Began);
    QUORAX_FIELD(Ended);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(add_Began);
    QUORAX_METHOD(remove_Began);
    QUORAX_METHOD(add_Ended);
    QUORAX_METHOD(remove_Ended);
    QUORAX_METHOD(FirstHook);
    QUORAX_METHOD(SecondHook);
    QUORAX_METHOD(ThirdHook);
}
