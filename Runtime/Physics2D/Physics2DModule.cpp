/*
 * Ties the 2D physics manager to engine start-up and shut-down. Registration adds three hooks; the
 * initialise hook creates and publishes the manager, and the clean-up hook withdraws and frees it.
 */
#include "Runtime/Physics2D/Physics2DModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Physics2D/Contacts/Collision2DScripting.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Scripting/Behaviour/ScriptMessages.h"

namespace
{
    void LoadPhysics2DModule() {}
}

void RegisterPhysics2DModule(GlobalCallbacks& callbacks)
{
    // The empty load hook doubles as the marker that all three hooks are already in.
    if (callbacks.loadModules.IsRegistered(&LoadPhysics2DModule))
        return;
    callbacks.loadModules.Register(&LoadPhysics2DModule);
    callbacks.initializeModules.Register(&InitializePhysics2DModule);
    callbacks.cleanupModules.Register(&CleanupPhysics2DModule);
}

void InitializePhysics2DModule()
{
    if (GetIPhysics2D() != nullptr)
        return;
    SetIPhysics2D(MORVA_NEW(Physics2DManager, kMemPhysics2D)());
    SetCollision2DConverter(&ConvertCollision2DForScripts);
}

void CleanupPhysics2DModule()
{
    // Fetched before null is published, because afterwards the getter could not find the object to
    // delete.
    Physics2DManager* manager = GetPhysics2DManager();
    SetCollision2DConverter(nullptr);
    SetIPhysics2D(nullptr);
    MORVA_DELETE(manager, kMemPhysics2D);
}
