#pragma once
// The lightmap and render settings are built in the rendering library, above the object
// model: the scene tests make and find these producible stand-ins under their rows
// (classes 157 and 104, attached in GameManagerTests.cpp).

#include "Runtime/Objects/GameManagers/GameManager.h"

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
