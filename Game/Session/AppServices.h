#pragma once
// [SECTION] AppServices: the application services' component. Setup is the one-time set-up
// (once per process: a static flag; it registers the game's message handlers on the socket
// client); further calls do nothing. Components of the services derive from it and override
// Refresh, which does nothing in the base. Awake runs Setup: the launch scene's services
// object carries one, so the client routes the game server's messages from its start.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class AppServices : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AppServices, "", "AppServices", MorvaEngine::ManagedBehaviour)

    public:
        AppServices() {}

        void Awake() { Setup(); }
        static void Setup();
        static bool get_IsSetUp() { return s_SetUp; }
        virtual void Refresh() {}

    private:
        static inline bool s_SetUp;
    };
}
