#pragma once
// [SECTION] The object lookups by instance ID that the GI meta pass, the light updates and
// the debug views use: null when the ID is unknown or names an object of another class (the
// light lookup matches the class exactly). A terrain is found only while the terrain module
// is linked (its class registered). Main thread.

#include <stdint.h>

class Light;
class MeshRenderer;
class Object;
class Terrain;

Object* FindObjectByInstanceID(int32_t instanceID);
MeshRenderer* GetMeshRendererByInstanceID(int32_t instanceID);
Light* GetLightByInstanceID(int32_t instanceID);
Terrain* GetTerrainByInstanceID(int32_t instanceID);
