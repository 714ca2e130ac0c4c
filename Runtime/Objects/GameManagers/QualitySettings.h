#pragma once
// [SECTION] QualitySettings: the project's quality levels.
// Global game manager, class ID 47, slot 11 of the game-manager table. A first cut: it can
// be produced and read; its fields come with its own work. Until its levels are read, the
// current level's anti-aliasing (the sample count the shell asks for) is a plain value.

#include "Runtime/Objects/GameManagers/GameManager.h"

class QualitySettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(QualitySettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 47 };
    QualitySettings(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}

    int GetCurrentLevelAntiAliasing() const { return m_CurrentLevelAntiAliasing; }
    void SetCurrentLevelAntiAliasing(int samples) { m_CurrentLevelAntiAliasing = samples; }

protected:
    ~QualitySettings() override {}

private:
    int m_CurrentLevelAntiAliasing = 0;
};
