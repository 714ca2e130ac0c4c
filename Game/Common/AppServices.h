#pragma once
// [SECTION] AppServices: the application services' component. First cut: the one-time set-up
// (once per process; registers the game's message handlers on the socket client); the rest
// of the services come with their own issue. Components of the services derive from it and
// override Refresh, which does nothing here.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class AppServices : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AppServices, "", "AppServices", MorvaEngine::ManagedBehaviour)

    public:
        AppServices() {}

        static void Setup();
        static bool get_IsSetUp() { return s_SetUp; }
        virtual void Refresh() {}

    private:
        static inline bool s_SetUp;
    };
}
