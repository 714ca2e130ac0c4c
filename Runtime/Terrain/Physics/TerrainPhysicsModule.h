#pragma once
// [SECTION] The terrain physics module: ITerrainPhysics, through which the terrain manager gives
// a new terrain game object its TerrainCollider without depending on the physics. Published
// from the module's initialise hook (module number 16), withdrawn by its clean-up. Main thread.

#include "Runtime/Core/Startup/ITerrainPhysics.h"

class TerrainPhysicsModule : public ITerrainPhysics
{
public:
    Collider* CreateTerrainCollider(GameObject& gameObject, TerrainData* terrainData) override;
};

void InitializeTerrainPhysicsModule();
void CleanupTerrainPhysicsModule();
