#pragma once
// [SECTION] NavMeshSettings (class 196, game-manager slot 28): the scene's navigation settings.
// A level game manager, one per scene; the active scene's sits in slot 28. Its one field
// names the scene's baked NavMeshData, which the navigation manager loads when the scene's
// load completes. The class's start-up hook brings the navigation module to life (the
// manager, its two player-loop slots and its four scene callbacks) and its shut-down hook
// ends it.
//
// Stored form (class version 2): m_NavMeshData, a PPtr<NavMeshData>.

#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class NavMeshData;

class NavMeshSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 196 };
    NavMeshSettings(MemLabelIdentifier label, CreationMode mode) : LevelGameManager(label, mode) {}

    // The navigation manager with its slots, then the scene callbacks; the reverse.
    static void InitializeClass();
    static void CleanupClass();

    // Whether the data reference resolves (loading the data when needed); false for none.
    bool HasContent() const override;

    const PPtr<NavMeshData>& GetNavMeshData() const { return m_NavMeshData; }
    void SetNavMeshData(const PPtr<NavMeshData>& data) { m_NavMeshData = data; }

protected:
    ~NavMeshSettings() override {}

private:
    PPtr<NavMeshData> m_NavMeshData;
};
