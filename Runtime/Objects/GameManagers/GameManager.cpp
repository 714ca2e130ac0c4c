#include "Runtime/Objects/GameManagers/GameManager.h"

#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

MORVA_ATTACH_CLASS(GameManager, 9);
MORVA_ATTACH_CLASS(GlobalGameManager, 6);
MORVA_ATTACH_CLASS(LevelGameManager, 3);

namespace
{
constinit GameManagerTable s_GameManagerTable{};

const char* const kSlotClassNames[] = {
    "PlayerSettings",                  // 0
    "InputManager",                    // 1
    "TagManager",                      // 2
    "AudioManager",                    // 3
    "ScriptMapper",                    // 4
    "ManagedManager",                  // 5
    "GraphicsSettings",                // 6
    "TimeManager",                     // 7
    "DelayedCallManager",              // 8
    "PhysicsManager",                  // 9
    "BuildSettings",                   // 10
    "QualitySettings",                 // 11
    "ResourceManager",                 // 12
    "NetworkManager",                  // 13
    "MasterServerInterface",           // 14
    "NavMeshProjectSettings",          // 15
    "Physics2DSettings",               // 16
    "MorvaAdsManager",                 // 17
    "ClusterInputManager",             // 18
    "RuntimeInitializeOnLoadManager",  // 19
    "CloudWebServicesManager",         // 20
    "MorvaAnalyticsManager",           // 21
    "MorvaConnectSettings",            // 22
    "CrashReportManager",              // 23
    "PerformanceReportingManager",     // 24
    "OcclusionCullingSettings",        // 25
    "RenderSettings",                  // 26
    "LightmapSettings",                // 27
    "NavMeshSettings",                 // 28
};
static_assert(sizeof(kSlotClassNames) / sizeof(kSlotClassNames[0]) == kGameManagerSlotCount);
}  // namespace

GameManagerTable& GetGameManagerTable()
{
    return s_GameManagerTable;
}

const char* GetGameManagerSlotClassName(int slot)
{
    if ((unsigned)slot >= (unsigned)kGameManagerSlotCount)
        return "";
    return kSlotClassNames[slot];
}

void InitializeGameManagerTypes()
{
    TypeRegistry& registry = GetTypeRegistry();
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        s_GameManagerTable.types[slot] = registry.FindTypeByName(kSlotClassNames[slot]);
}

void SetGameManager(int slot, GameManager* manager)
{
    s_GameManagerTable.managers[slot] = manager;
}

void GameManager::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    for (GameManager*& entry : s_GameManagerTable.managers)
    {
        if (entry == this)
            entry = nullptr;
    }
}

const char* GlobalGameManager::GetName() const
{
    return GetTypeRecord()->className;
}

const char* LevelGameManager::GetName() const
{
    return GetTypeRecord()->className;
}
