#pragma once
// [SECTION] GraphicsSettings: the project's graphics settings.
// Global game manager, class ID 30, slot 6 of the game-manager table. A first cut: it can
// be produced and read; its fields come with its own work.

#include "Runtime/Objects/GameManagers/GameManager.h"

class GraphicsSettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 30 };
    GraphicsSettings(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}

protected:
    ~GraphicsSettings() override {}
};
