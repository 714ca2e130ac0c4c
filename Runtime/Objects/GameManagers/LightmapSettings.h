#pragma once
// [SECTION] LightmapSettings: the scene's lightmap settings.
// Level game manager, class ID 157, one per scene; the active scene's sits in its slot of the
// game-manager table. A first cut: it can be produced and read; its fields come with its
// own work.

#include "Runtime/Objects/GameManagers/GameManager.h"

class LightmapSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(LightmapSettings, LevelGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 157 };
    LightmapSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}

protected:
    ~LightmapSettings() override {}
};
