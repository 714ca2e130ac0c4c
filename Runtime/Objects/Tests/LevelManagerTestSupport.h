#pragma once
// The lightmap settings are built in the rendering library, above the object model: the
// scene tests make and find this producible stand-in under its row (class 157, attached in
// GameManagerTests.cpp).

#include "Runtime/Objects/GameManagers/GameManager.h"

class LightmapSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(LightmapSettings, LevelGameManager)
public:
    LightmapSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}
};
