// The animation module's start-up and shut-down: it registers itself during static
// initialisation (the library is linked whole); the engine's initialisers install its
// player-loop entries and its clean-up nulls them again.
#include "Runtime/Animation/Director/DirectorPlayerLoop.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace
{
    void InitializeAnimationModule(void*)
    {
        RegisterDirectorPlayerLoopSlots();
    }

    void CleanupAnimationModule(void*)
    {
        UnregisterDirectorPlayerLoopSlots();
    }

    InitializeAndCleanupRegistrar s_AnimationModuleRegistrar(&InitializeAnimationModule, &CleanupAnimationModule);
}
