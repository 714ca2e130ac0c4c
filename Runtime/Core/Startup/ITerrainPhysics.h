#pragma once
// [SECTION] ITerrainPhysics: what the terrain module asks of the terrain physics module (the
// slot of ModuleInterfaces.h, GetITerrainPhysics; null while the module is absent, so a new
// terrain then goes without collider). Main thread.

class Collider;
class GameObject;
class TerrainData;

class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() {}

    // Adds a TerrainCollider to the game object; given terrain data it differs from, the
    // collider takes it and makes its shape. The collider, or null when none could be added.
    virtual Collider* CreateTerrainCollider(GameObject& gameObject, TerrainData* terrainData) = 0;
};
