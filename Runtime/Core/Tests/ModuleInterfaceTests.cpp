/*
 * Checks that each module interface has a slot of its own and that module initialisation acts once
 * per record. The slot test walks a table of getters and setters, while the callback tests
 * register counting functions and read the counters afterwards. Those counters live for the whole
 * process and are not reset, so the expected numbers count from its start. The first callback test
 * works on a record of its own, which leaves the process-wide record untouched for the last test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

namespace module_interface_tests
{

namespace
{
    // One interface behind untyped functions, so that a single loop can drive interfaces of
    // unrelated types.
    struct Slot
    {
        const char* name;
        void* (*get)();
        void (*set)(void*);
    };

// SLOT(IAudio) becomes the name "IAudio" with calls to GetIAudio and SetIAudio. The lambdas
// capture nothing, which lets them convert to the plain function pointers in Slot.
#define SLOT(Interface)                                                   \
    {                                                                     \
        #Interface, []() -> void* { return Get##Interface(); },          \
            [](void* p) { Set##Interface(static_cast<Interface*>(p)); } \
    }
    const Slot kSlots[] = {
        SLOT(IAnimation),      SLOT(IAnimationStateNetworkProvider), SLOT(IAudio),
        SLOT(ICloth),          SLOT(IEnlighten),                     SLOT(IIMGUI),
        SLOT(IParticleSystem), SLOT(IPhysics),                       SLOT(IPhysics2D),
        SLOT(IRaycast),        SLOT(ITerrainManager),                SLOT(ITerrainPhysics),
        SLOT(TextRenderingModule), SLOT(IUmbra),                     SLOT(IVRDevice),
        SLOT(IVehicles),       SLOT(IVideo),
    };
#undef SLOT
    // The test below repeats 17 for its array and loops, so a new slot means changing those
    // numbers as well.
    static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == 17);
}

// No module exists in this binary, so every slot is empty; each setter reaches its own
// slot only.
TEST(ModuleInterfaces, EachSlotIsEmptyWithoutItsModuleAndHoldsOnlyItsOwnObject)
{
    for (const Slot& s : kSlots)
        EXPECT_EQ(nullptr, s.get()) << s.name;

    // The slots just store these addresses, and nothing is called through them, so distinct chars
    // can stand in for the objects.
    char objects[17];
    for (int i = 0; i < 17; ++i)
    {
        SCOPED_TRACE(kSlots[i].name);
        kSlots[i].set(&objects[i]);
        // Reading back all 17 slots after each set shows a setter that writes to a neighbour's
        // slot as well as one that misses its own.
        for (int j = 0; j < 17; ++j)
            EXPECT_EQ(i == j ? &objects[i] : nullptr, kSlots[j].get()) << kSlots[j].name;
        // The slot is emptied again because the next round expects null in it.
        kSlots[i].set(nullptr);
        EXPECT_EQ(nullptr, kSlots[i].get());
    }
}

namespace
{
    int s_ModulesInitializedCalls = 0;
    GlobalCallbacks* s_ModulesInitializedRecord = nullptr;
    int s_ModuleInitHookCalls = 0;
    int s_FirstEntryRuns = 0;
    int s_SecondEntryRuns = 0;

    void OnModulesInitialized(GlobalCallbacks& record)
    {
        ++s_ModulesInitializedCalls;
        s_ModulesInitializedRecord = &record;
    }
    void ModuleInitHook() { ++s_ModuleInitHookCalls; }
    void FirstEntry(void*) { ++s_FirstEntryRuns; }
    void SecondEntry(void*) { ++s_SecondEntryRuns; }
}

TEST(GlobalCallbacks, InitializeModulesActsOnceAndHandsTheRecordToItsHooks)
{
    auto record = std::make_unique<GlobalCallbacks>();
    record->modulesInitialized.Register(&OnModulesInitialized);
    record->initializeModules.Register(&ModuleInitHook);
    // The entry goes into a process-wide list, not into the record, and has no cleanup function.
    RegisterInitializeAndCleanup(&FirstEntry, nullptr);

    InitializeModules(*record);
    EXPECT_TRUE(record->initialized);
    EXPECT_EQ(1, s_ModulesInitializedCalls);
    EXPECT_EQ(record.get(), s_ModulesInitializedRecord);
    EXPECT_EQ(1, s_FirstEntryRuns);  // registered after launch: run by this walk
    EXPECT_EQ(0, s_ModuleInitHookCalls);  // the engine invokes those itself afterwards

    // Registered after the record was initialised, this entry shows that the second call does not
    // walk the list again: its counter stays at 0.
    RegisterInitializeAndCleanup(&SecondEntry, nullptr);
    InitializeModules(*record);
    EXPECT_EQ(1, s_ModulesInitializedCalls);
    EXPECT_EQ(1, s_FirstEntryRuns);
    EXPECT_EQ(0, s_SecondEntryRuns);
}

TEST(GlobalCallbacks, ProcessRecordIsMadeOnceAndStartsEmpty)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    EXPECT_EQ(&callbacks, &GetGlobalCallbacks());
    // The record's address must be a multiple of 16.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&callbacks) % 16);
    // No modules in this binary: nothing registered, modules not initialised yet.
    EXPECT_FALSE(callbacks.initialized);
    EXPECT_EQ(0u, callbacks.initializeModules.GetNumRegistered());
    EXPECT_EQ(0u, callbacks.loadModules.GetNumRegistered());
    EXPECT_EQ(0u, callbacks.cleanupModules.GetNumRegistered());
    EXPECT_EQ(0u, callbacks.modulesInitialized.GetNumRegistered());
}

}  // namespace module_interface_tests
