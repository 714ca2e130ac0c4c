#pragma once
// [SECTION] The hooks by which engine modules start and stop.
// Each module registers an initialisation, a load and a clean-up hook; the engine invokes
// the initialisation hooks once during its initialisation (after InitializeModules) and
// the clean-up hooks at shut-down. Main thread only.

#include "Runtime/Core/Startup/CallbackArray.h"

struct ManagedScriptCache;  // the scripting bridge's per-class record of a script class
class Camera;              // a camera of the rendering library

struct GlobalCallbacks
{
    CallbackArray<> initializeModules;
    // Every module registers a hook here; nothing invokes them.
    CallbackArray<> loadModules;
    CallbackArray<> cleanupModules;
    // Invoked once, with this record, at the end of InitializeModules.
    CallbackArray<GlobalCallbacks&> modulesInitialized;
    // Every newly built script cache, in registration order (any thread that builds one).
    CallbackArray<ManagedScriptCache*> scriptCacheCreated;
    // A camera rendered on request (a script's render call) runs these with itself just
    // before it renders; the canvas module hands it its canvases here.
    CallbackArray<Camera&> cameraRenderOnRequest;
    bool initialized = false;
};

// The process record, made on first use (label Manager) and freed by the registrar's
// clean-up at shut-down.
GlobalCallbacks& GetGlobalCallbacks();

// Once per record: the modules register their hooks, the registrar runs the initialisers
// registered since launch, then the record's modulesInitialized hooks run. Later calls do
// nothing.
void InitializeModules(GlobalCallbacks& callbacks);

// The engine modules' type registrations, in their fixed order.
void RegisterModuleClasses();

// The module list and the modules' class lists name classes above the core: the library
// that holds them installs them from a static initialiser. InitializeModules runs the
// first with its record, RegisterModuleClasses the second; unset, they do nothing.
typedef void (*ModuleHookListFunction)(GlobalCallbacks& callbacks);
typedef void (*ModuleClassListFunction)();
void SetModuleLists(ModuleHookListFunction registerModuleHooks, ModuleClassListFunction registerModuleClasses);
