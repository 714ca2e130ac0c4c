// The engine core's start-up and shut-down order, as the process entry runs it: static
// registrations, the command line, the launch walk of the registrar, module
// initialisation, then module clean-up and the registrar's clean-ups in reverse.
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"

// The module objects of this scenario's stand-in module.
class IAudio { public: int volume = 3; };
class IVRDevice { public: int eyes = 2; };

namespace
{
    int s_Failures = 0;

    // A failed check only prints and counts, so the run goes on and main can report every failure
    // it meets. Code after a failed pointer check must therefore guard against null itself.
    void Check(bool condition, const char* what, int line)
    {
        if (!condition)
        {
            printf("FAILED (line %d): %s\n", line, what);
            ++s_Failures;
        }
    }
#define CHECK(condition) Check((condition), #condition, __LINE__)

    // The order of events, as one character each.
    char s_Events[64];
    // Appends at the first zero byte. s_Events has static storage and so starts zeroed, before any
    // constructor runs. The last byte is never written, which keeps the text terminated: after 63
    // characters further events are dropped.
    void Record(char c)
    {
        const size_t n = strlen(s_Events);
        if (n + 1 < sizeof(s_Events))
            s_Events[n] = c;
    }
    void Init(void* userData) { Record(*static_cast<const char*>(userData)); }
    // Records the upper-case form of the letter, so a clean-up can be told from its
    // initialisation: 'b' gives 'b' - 'a' + 'A' = 'B'.
    void Cleanup(void* userData) { Record((char)(*static_cast<const char*>(userData) - 'a' + 'A')); }

    const char kA = 'a', kB = 'b', kC = 'c', kD = 'd';
    // The order numbers 1, -1, 0 and 2 deliberately disagree with the order of declaration, so
    // "abc" can only come from sorting by number. The user data points at constants with static
    // storage, which outlive the clean-up calls in main.
    InitializeAndCleanupRegistrar s_Third(&Init, &Cleanup, 1, (void*)&kC);
    InitializeAndCleanupRegistrar s_First(&Init, &Cleanup, -1, (void*)&kA);
    InitializeAndCleanupRegistrar s_Second(&Init, &Cleanup, 0, (void*)&kB);
    // With no initialisation function, 'd' must never show up in lower case. Its order number is
    // the highest, so its clean-up comes first, as 'D'.
    InitializeAndCleanupRegistrar s_CleanupOnly(nullptr, &Cleanup, 2, (void*)&kD);

    bool AllSlotsEmpty()
    {
        return GetIAnimation() == nullptr && GetIAnimationStateNetworkProvider() == nullptr && GetIAudio() == nullptr &&
               GetICloth() == nullptr && GetIEnlighten() == nullptr && GetIIMGUI() == nullptr &&
               GetIParticleSystem() == nullptr && GetIPhysics() == nullptr && GetIPhysics2D() == nullptr &&
               GetIRaycast() == nullptr && GetITerrainManager() == nullptr && GetITerrainPhysics() == nullptr &&
               GetTextRenderingModule() == nullptr && GetIUmbra() == nullptr && GetIVRDevice() == nullptr &&
               GetIVehicles() == nullptr && GetIVideo() == nullptr;
    }
    // Read during static initialisation, before any engine code has run.
    const bool s_SlotsEmptyAtStaticInit = AllSlotsEmpty();

    // A stand-in module: fills two slots when started, empties them when stopped.
    void ModuleStart()
    {
        SetIAudio(MORVA_NEW(IAudio, kMemAudio)());
        SetIVRDevice(MORVA_NEW(IVRDevice, kMemVR)());
    }
    void ModuleLoad() {}
    void ModuleStop()
    {
        // The slot is the only place that holds the pointer, so the object is deleted before the
        // slot is cleared. The memory label matches the one used in ModuleStart.
        MORVA_DELETE(GetIAudio(), kMemAudio);
        SetIAudio(nullptr);
        MORVA_DELETE(GetIVRDevice(), kMemVR);
        SetIVRDevice(nullptr);
    }
    int s_ModulesInitializedCalls = 0;
    void OnModulesInitialized(GlobalCallbacks&) { ++s_ModulesInitializedCalls; }
}

int main(int argc, char** argv)
{
    CHECK(s_SlotsEmptyAtStaticInit);
    // Constructing the registrars must only enter them in the table; no callback may run before
    // ExecuteInitializations.
    CHECK(strcmp(s_Events, "") == 0);

    // Launch.
    SetupArgv(argc, argv);
    MemoryManager& memory = GetMemoryManager();
    memory.AttachThread(1024 * 1024);
    ExecuteInitializations();
    CHECK(strcmp(s_Events, "abc") == 0);

    // Engine initialisation: the module registers its hooks, the engine starts modules.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.initializeModules.Register(&ModuleStart);
    callbacks.loadModules.Register(&ModuleLoad);
    callbacks.cleanupModules.Register(&ModuleStop);
    callbacks.modulesInitialized.Register(&OnModulesInitialized);
    // Registering hooks must not call them, so ModuleStart has not filled its slots yet.
    CHECK(AllSlotsEmpty());
    InitializeModules(callbacks);
    CHECK(s_ModulesInitializedCalls == 1);
    CHECK(strcmp(s_Events, "abc") == 0);  // nothing new to initialise
    callbacks.initializeModules.Invoke();
    CHECK(GetIAudio() != nullptr && GetIAudio()->volume == 3);
    CHECK(GetIVRDevice() != nullptr && GetIVRDevice()->eyes == 2);

    SetSystemCopyBuffer(core::string("text copied while the engine ran"));
    // The holders are fetched while their objects are alive and kept, so the same records can be
    // read again after ExecuteCleanup.
    const RegisteredStaticData* callbacksHolder = GetInitializeAndCleanupTable().FindRegisteredStatic("GlobalCallbacks");
    const RegisteredStaticData* copyBufferHolder = GetInitializeAndCleanupTable().FindRegisteredStatic("SystemCopyBuffer");
    CHECK(callbacksHolder != nullptr && callbacksHolder->object == &callbacks);
    CHECK(copyBufferHolder != nullptr && copyBufferHolder->object != nullptr);

    // Engine shut-down.
    InitializeModules(callbacks);
    // The second InitializeModules call must not notify again, so the count stays at 1.
    CHECK(s_ModulesInitializedCalls == 1);
    // The module hooks have to run before ExecuteCleanup, which takes away the GlobalCallbacks
    // object; the callbacks reference must not be used after that.
    callbacks.cleanupModules.Invoke();
    CHECK(AllSlotsEmpty());
    ExecuteCleanup();
    // Clean-ups run from the highest order number down, 2, 1, 0, -1, which appends "DCBA" to the
    // "abc" of the launch.
    CHECK(strcmp(s_Events, "abcDCBA") == 0);
    CHECK(callbacksHolder != nullptr && callbacksHolder->object == nullptr);
    CHECK(copyBufferHolder != nullptr && copyBufferHolder->object == nullptr);
    CHECK(AllSlotsEmpty());
    memory.OnFrameEnd(true);
    memory.DetachThread();

    if (s_Failures != 0)
    {
        printf("%d check(s) failed\n", s_Failures);
        return 1;
    }
    printf("start-up and shut-down: all checks passed\n");
    return 0;
}
