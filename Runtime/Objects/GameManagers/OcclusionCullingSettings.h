#pragma once
// [SECTION] OcclusionCullingSettings: the scene's occlusion settings.
// Level game manager, class ID 29, one per scene; the active scene's sits in its slot of the
// game-manager table. A first cut: it can be produced and read; its fields come with its
// own work.

#include "Runtime/Objects/GameManagers/GameManager.h"

class OcclusionCullingSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(OcclusionCullingSettings, LevelGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 29 };
    OcclusionCullingSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}

protected:
    ~OcclusionCullingSettings() override {}
};
