#pragma once
// [SECTION] NavMeshSettings: the scene's navigation settings.
// Level game manager, class ID 196, one per scene; the active scene's sits in its slot of the
// game-manager table. A first cut: it can be produced and read; its fields come with its
// own work.

#include "Runtime/Objects/GameManagers/GameManager.h"

class NavMeshSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 196 };
    NavMeshSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}

protected:
    ~NavMeshSettings() override {}
};
