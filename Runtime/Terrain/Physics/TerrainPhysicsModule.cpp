/*
 * Publishes one TerrainPhysicsModule object as the terrain physics interface while the module is
 * running, and withdraws it at clean-up. Through it a game object gets a TerrainCollider, with its
 * shape built at once when new terrain data is assigned.
 */
#include "Runtime/Terrain/Physics/TerrainPhysicsModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Physics/TerrainCollider.h"

namespace terrain_physics_module
{
    enum { kTerrainPhysicsModuleNumber = 16 };
    TerrainPhysicsModule* s_Module = nullptr;
}

static ModuleHookAttachment s_TerrainPhysicsModuleHooks(terrain_physics_module::kTerrainPhysicsModuleNumber,
                                                        &InitializeTerrainPhysicsModule, &CleanupTerrainPhysicsModule);

void InitializeTerrainPhysicsModule()
{
    using namespace terrain_physics_module;
    // A repeated initialise keeps the published object, so it is neither leaked nor replaced.
    if (s_Module != nullptr)
        return;
    s_Module = MORVA_NEW(TerrainPhysicsModule, kMemTerrainPhysics)();
    SetITerrainPhysics(s_Module);
}

void CleanupTerrainPhysicsModule()
{
    using namespace terrain_physics_module;
    if (s_Module == nullptr)
        return;
    // Withdraws the interface before deleting the object, so no caller can fetch a dangling
    // pointer, and leaves another implementation in place if one was published since.
    if (GetITerrainPhysics() == s_Module)
        SetITerrainPhysics(nullptr);
    MORVA_DELETE(s_Module, kMemTerrainPhysics);
    s_Module = nullptr;
}

Collider* TerrainPhysicsModule::CreateTerrainCollider(GameObject& gameObject, TerrainData* terrainData)
{
    Morva::Component* component = AddComponentByName(gameObject, "TerrainCollider");
    if (component == nullptr || !component->Is<TerrainCollider>())
        return nullptr;
    TerrainCollider* collider = static_cast<TerrainCollider*>(component);
    // Setting the data stores only its ID, so the shape must be rebuilt explicitly. With null or
    // unchanged data, nothing is rebuilt here.
    if (terrainData != nullptr && terrainData->GetInstanceID() != collider->GetTerrainDataID())
    {
        collider->SetTerrainData(terrainData->GetInstanceID());
        collider->CreateShape(nullptr);
    }
    return collider;
}
