#pragma once
// [SECTION] Game managers: the engine-wide objects that exist once, by slot number.
// Settings and services that exist once (player, input, tags, audio, physics, quality,
// time ...) are GameManager objects held in a fixed table of 29 slots, so any code reaches
// them by slot without a search. Slots 0 to 24 hold global managers (one per project,
// loaded from the build's global managers file at start-up, GameManagerLoading.h); slots 25
// to 28 the level managers of the active scene, installed by the scene code.
//
// Sections: classes, slots, the table, accessors.
//
// A destroyed manager empties every slot that names it (GameManager::CleanupBeforeDestroy),
// so a slot may become null at any time: callers of GetGameManagerIfExists test for null.
// The table is main-thread state and takes no lock.

#include <stdint.h>

#include "Runtime/Objects/BaseObjects/Object.h"

// [SECTION] Classes
// The three bases add no field: their transfers are Object's (the type tree's root "Base"
// only); each concrete manager transfers its fields after Super::Transfer.
class GameManager : public Object
{
    MORVA_OBJECT_CLASS(GameManager, Object)
public:
    GameManager(MemLabelIdentifier label, CreationMode mode) : Object(label, mode) {}

    // Removes the manager from every slot that refers to it. Overriders call it.
    void CleanupBeforeDestroy() override;

    // Whether the manager has content to offer; scene managers whose data reference no
    // longer resolves answer false.
    virtual bool HasContent() const { return true; }
    // At application quit: network managers close their connections and clear their state.
    virtual void NetworkQuitCleanup() {}
    // Once per frame while the world plays: network managers process their traffic.
    virtual void NetworkFrameUpdate() {}

protected:
    ~GameManager() override {}
};

// One per project, stored in the build's global managers file.
class GlobalGameManager : public GameManager
{
    MORVA_OBJECT_CLASS(GlobalGameManager, GameManager)
public:
    GlobalGameManager(MemLabelIdentifier label, CreationMode mode) : GameManager(label, mode) {}

    // The class name (managers have no name of their own).
    const char* GetName() const override;

protected:
    ~GlobalGameManager() override {}
};

// One per scene; the active scene's are installed in slots 25 to 28.
class LevelGameManager : public GameManager
{
    MORVA_OBJECT_CLASS(LevelGameManager, GameManager)
public:
    LevelGameManager(MemLabelIdentifier label, CreationMode mode) : GameManager(label, mode) {}

    // The class name.
    const char* GetName() const override;

protected:
    ~LevelGameManager() override {}
};

// [SECTION] Slots
// In the global managers file the manager of slot N is the object of local ID N + 1.
enum GameManagerSlot : int
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kManagedManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshProjectSettingsSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kMorvaAdsManagerSlot = 17,
    kClusterInputManagerSlot = 18,
    kRuntimeInitializeOnLoadManagerSlot = 19,
    kCloudWebServicesManagerSlot = 20,
    kMorvaAnalyticsManagerSlot = 21,
    kMorvaConnectSettingsSlot = 22,
    kCrashReportManagerSlot = 23,
    kPerformanceReportingManagerSlot = 24,
    kOcclusionCullingSettingsSlot = 25,
    kRenderSettingsSlot = 26,
    kLightmapSettingsSlot = 27,
    kNavMeshSettingsSlot = 28,

    kGlobalGameManagerSlotCount = 25,
    kFirstLevelGameManagerSlot = 25,
    kGameManagerSlotCount = 29,
};

// The class name each slot expects (what InitializeGameManagerTypes looks up).
const char* GetGameManagerSlotClassName(int slot);

// [SECTION] The table
// Zero in static storage from the start: no manager loaded, no type known.
struct GameManagerTable
{
    GameManager* managers[kGameManagerSlotCount];
    // The class expected in each slot; null when the build does not register it.
    const TypeRecord* types[kGameManagerSlotCount];
};
GameManagerTable& GetGameManagerTable();

// Once, after every class has registered: clears the expected classes and looks each
// slot's class up by its exact name in the type registry.
void InitializeGameManagerTypes();

// [SECTION] Accessors (main thread; slot is one of the 29, not range-checked)
inline GameManager* GetGameManager(int slot) { return GetGameManagerTable().managers[slot]; }
inline GameManager* GetGameManagerIfExists(int slot) { return GetGameManagerTable().managers[slot]; }
inline bool GameManagerExists(int slot) { return GetGameManagerTable().managers[slot] != nullptr; }
void SetGameManager(int slot, GameManager* manager);
