#pragma once
// [SECTION] NavMeshProjectSettings (class 126, game-manager slot 15): the project's
// navigation areas and agent types.
// Names the 32 areas with their traversal costs and lists one NavMeshBuildSettings per agent
// type with its name. Loaded once with the global managers and only read at run time:
// agents take their area costs from it, the navigation manager the sizes of agent types.
//
// Stored form (class version 2): "areas" (a sequence of name and cost, 32 when written by
// this class; entries past the 32nd are dropped on reading), m_LastAgentTypeID, m_Settings,
// m_SettingNames. Every kind but the reference remap normalises the live object after its
// fields: an area 0 named exactly "Default" becomes "Walkable", the names are never left
// empty nor their first one, and m_Settings always starts with agent type 0 (a record with
// climb 0.75 is put in front when it does not). A write therefore stores the values from
// before the normalisation. m_SettingNames may hold fewer names than m_Settings records.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/NavMesh/Data/NavMeshBuildSettings.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

struct NavMeshAreaData
{
    core::string name;
    float cost = 1.0f;

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(cost, "cost");
    }
};

class NavMeshProjectSettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(NavMeshProjectSettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 126 };
    enum { kAreaCount = 32 };
    typedef LabelledVector<NavMeshBuildSettings, kMemAI> SettingsList;
    typedef LabelledVector<core::string, kMemAI> NameList;

    NavMeshProjectSettings(MemLabelIdentifier label, CreationMode mode);

    // Areas 0 to 2 "Walkable" 1, "Not Walkable" 1, "Jump" 2; the others cost 1 and keep their
    // names. One agent type, "Humanoid", with climb 0.75.
    void Reset() override;

    // The cost of area 0 to 31; anything else logs "Index out of bounds" and answers 0.
    float GetAreaCost(int32_t areaIndex) const;
    const NavMeshAreaData& GetArea(int32_t areaIndex) const { return m_Areas[areaIndex]; }
    NavMeshAreaData& GetArea(int32_t areaIndex) { return m_Areas[areaIndex]; }

    int32_t GetSettingsCount() const { return (int32_t)m_Settings.size(); }
    // Null for a negative index or one past the last.
    const NavMeshBuildSettings* GetSettingsByIndex(int32_t index) const;
    // The first agent type with that ID, or null.
    const NavMeshBuildSettings* FindSettingsByAgentTypeID(int32_t agentTypeID) const;

    SettingsList& GetSettings() { return m_Settings; }
    NameList& GetSettingNames() { return m_SettingNames; }
    const NameList& GetSettingNames() const { return m_SettingNames; }
    int32_t GetLastAgentTypeID() const { return m_LastAgentTypeID; }
    void SetLastAgentTypeID(int32_t id) { m_LastAgentTypeID = id; }

protected:
    ~NavMeshProjectSettings() override {}

private:
    void Normalize();

    NavMeshAreaData m_Areas[kAreaCount];
    int32_t m_LastAgentTypeID;
    SettingsList m_Settings;
    NameList m_SettingNames;
};

// The project settings of slot 15, or null.
NavMeshProjectSettings* GetNavMeshProjectSettings();
