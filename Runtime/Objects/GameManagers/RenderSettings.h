#pragma once
// [SECTION] RenderSettings: the scene's render settings.
// Level game manager, class ID 104, one per scene; the active scene's sits in its slot of the
// game-manager table. A first cut: it can be produced and read; its fields come with its
// own work. Its class hook after the graphics start-up runs the function the rendering
// library installs (the built-in textures are made there); its clean-up hook runs the
// matching clean-up, so a program that only starts and stops the object model gives back
// what start-up made.

#include "Runtime/Objects/GameManagers/GameManager.h"

class RenderSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(RenderSettings, LevelGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 104 };
    RenderSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}

    static void PostInitializeClass();
    // Null: the hook does nothing.
    typedef void (*PostInitializeFunction)();
    static void SetPostInitializeFunction(PostInitializeFunction function);
    static void CleanupClass();
    // Null: the hook does nothing.
    typedef void (*CleanupFunction)();
    static void SetCleanupFunction(CleanupFunction function);

protected:
    ~RenderSettings() override {}
};
