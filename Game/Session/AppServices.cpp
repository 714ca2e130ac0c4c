/*
 * Guards the installation of the message handlers with one static flag, which all components
 * share.
 */
#include "Game/Session/AppServices.h"

#include "Game/Session/MessageRouter.h"

namespace game
{
    void AppServices::Setup()
    {
        if (s_SetUp)
            return;
        // Set before Install, so a nested call returns at once.
        s_SetUp = true;
        MessageRouter::Install();
    }
}

QUORAX_REGISTER(game::AppServices, game::kGameImage)
{
    QUORAX_FIELD(s_SetUp, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Setup);
    QUORAX_METHOD(get_IsSetUp);
    QUORAX_METHOD(Refresh);
}
