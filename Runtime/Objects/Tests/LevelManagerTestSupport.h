#pragma once
// The occlusion, lightmap, render and navigation settings are built in the rendering and
// navigation libraries, above the object model: the scene tests make and find these
// producible stand-ins under their rows (classes 29, 157, 104 and 196, attached in
// GameManagerTests.cpp).

#include "Runtime/Objects/GameManagers/GameManager.h"

class OcclusionCullingSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(OcclusionCullingSettings, LevelGameManager)
public:
    OcclusionCullingSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}
};

class LightmapSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(LightmapSettings, LevelGameManager)
public:
    LightmapSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}
};

class RenderSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(RenderSettings, LevelGameManager)
public:
    RenderSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}
};

class NavMeshSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
public:
    NavMeshSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}
};
