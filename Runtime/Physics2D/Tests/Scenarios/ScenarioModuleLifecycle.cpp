// The 2D physics module's hooks: no interface before the module initialisation, the
// manager after it, none again after the clean-up; registering twice adds nothing.
#include <stdio.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"

namespace
{
    // Walks the physics module through registration, start and clean-up, and tests the published
    // interface and manager after the steps. The steps build on one another, so their order is
    // part of the test, and the failures counted here decide the exit code.
    int s_Failures = 0;

    // Reports and counts a failure but does not stop, so the later steps still run and can report
    // theirs.
    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();

    Check(GetIPhysics2D() == nullptr, "no interface before the module starts");
    GlobalCallbacks callbacks;
    RegisterPhysics2DModule(callbacks);
    RegisterPhysics2DModule(callbacks);
    // A count of 2 would mean that one Invoke() starts or cleans up the module twice.
    Check(callbacks.initializeModules.GetNumRegistered() == 1 && callbacks.cleanupModules.GetNumRegistered() == 1, "one hook each");
    Check(GetIPhysics2D() == nullptr, "registering starts nothing");
    callbacks.initializeModules.Invoke();
    Check(GetIPhysics2D() != nullptr && GetIPhysics2D() == GetPhysics2DManager(), "the manager is published");
    callbacks.cleanupModules.Invoke();
    Check(GetIPhysics2D() == nullptr && GetPhysics2DManager() == nullptr, "null after the clean-up");
    // Invoked with the manager already gone, so the hook has to cope with null.
    callbacks.cleanupModules.Invoke();
    Check(GetIPhysics2D() == nullptr, "a second clean-up is harmless");
    if (s_Failures == 0)
        printf("1 passed, 0 failed\n");
    return s_Failures == 0 ? 0 : 1;
}
