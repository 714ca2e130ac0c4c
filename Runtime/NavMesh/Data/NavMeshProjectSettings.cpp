/*
 * Keeps the project-wide navigation settings: a fixed table of areas with names and costs, and a
 * list of build settings per agent type with a list of names. Reset fills in the values of a new
 * project, while Transfer reads or writes the stored ones and ends in Normalize, which makes sure
 * a default agent type with ID 0 leads the list. The lookups rely on that state and only read it.
 */
#include "Runtime/NavMesh/Data/NavMeshProjectSettings.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(NavMeshProjectSettings, 126);

namespace navmesh_project_settings
{
    constexpr int kVersion = 2;
    // The agent type ID counter's value in a new project.
    constexpr uint32_t kInitialLastAgentTypeID = 0xcb1ab31fu;
    // Shared by Reset and DefaultAgentType, so a reset project and a repaired list start with the
    // same climb instead of the 0.4 of NavMeshBuildSettings.
    constexpr float kDefaultAgentClimb = 0.75f;

    NavMeshBuildSettings DefaultAgentType()
    {
        NavMeshBuildSettings settings;
        settings.agentClimb = kDefaultAgentClimb;
        return settings;
    }
}

// Null when the slot is empty or holds an object of another class, so callers have to check the
// result.
NavMeshProjectSettings* GetNavMeshProjectSettings()
{
    GameManager* manager = GetGameManagerIfExists(kNavMeshProjectSettingsSlot);
    return manager != nullptr && manager->Is<NavMeshProjectSettings>() ? static_cast<NavMeshProjectSettings*>(manager) : nullptr;
}

NavMeshProjectSettings::NavMeshProjectSettings(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_LastAgentTypeID(0)
{
}

void NavMeshProjectSettings::Reset()
{
    Super::Reset();
    m_Areas[0].name = "Walkable";
    m_Areas[0].cost = 1.0f;
    m_Areas[1].name = "Not Walkable";
    m_Areas[1].cost = 1.0f;
    m_Areas[2].name = "Jump";
    m_Areas[2].cost = 2.0f;
    // Only the cost is set here; the names of these areas stay as they are.
    for (int i = 3; i < kAreaCount; ++i)
        m_Areas[i].cost = 1.0f;
    m_Settings.resize(1);
    m_Settings[0].agentClimb = navmesh_project_settings::kDefaultAgentClimb;
    m_SettingNames.resize(1);
    m_SettingNames[0] = "Humanoid";
    // The constant exceeds the signed range, so the stored counter is negative: -887442657.
    m_LastAgentTypeID = (int32_t)navmesh_project_settings::kInitialLastAgentTypeID;
}

float NavMeshProjectSettings::GetAreaCost(int32_t areaIndex) const
{
    // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295 and fails like
    // any index that is too large.
    FAIL_IF_RET((uint32_t)areaIndex >= (uint32_t)kAreaCount, 0.0f, "Index out of bounds");
    return m_Areas[areaIndex].cost;
}

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByIndex(int32_t index) const
{
    if (index < 0 || index >= GetSettingsCount())
        return nullptr;
    // Points into m_Settings, so it must not be kept across a Reset, a Transfer or anything else
    // that can resize the list.
    return &m_Settings[(size_t)index];
}

// The first match wins if an ID occurs twice, and the pointer is as short-lived as that of
// GetSettingsByIndex.
const NavMeshBuildSettings* NavMeshProjectSettings::FindSettingsByAgentTypeID(int32_t agentTypeID) const
{
    for (const NavMeshBuildSettings& settings : m_Settings)
    {
        if (settings.agentTypeID == agentTypeID)
            return &settings;
    }
    return nullptr;
}

// Running it again changes nothing. A list with IDs {5, 7} becomes {0, 5, 7}.
void NavMeshProjectSettings::Normalize()
{
    if (m_SettingNames.empty())
        m_SettingNames.resize(1);
    if (m_SettingNames[0].empty())
        m_SettingNames[0] = "Humanoid";
    if (m_Settings.empty() || m_Settings[0].agentTypeID != 0)
        m_Settings.insert(m_Settings.begin(), navmesh_project_settings::DefaultAgentType());
}

template<class TransferFunction>
void NavMeshProjectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The class holds no reference: the remap visits nothing and normalises nothing.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(navmesh_project_settings::kVersion);

    // The fixed table travels as a sequence.
    LabelledVector<NavMeshAreaData, kMemAI> areas(m_Areas, m_Areas + kAreaCount);
    transfer.Transfer(areas, "areas");
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.DidReadLastField())
        {
            // A stored list of 3 areas overwrites entries 0 to 2 and leaves the others alone;
            // entries beyond the table are dropped.
            const size_t count = areas.size() < (size_t)kAreaCount ? areas.size() : (size_t)kAreaCount;
            for (size_t i = 0; i < count; ++i)
                m_Areas[i] = areas[i];
        }
    }
    // Exactly "Default": no other case, nothing before or after it.
    const core::string& first = m_Areas[0].name;
    if (first.size() == 7 && memcmp(first.c_str(), "Default", 7) == 0)
        m_Areas[0].name = "Walkable";

    transfer.Transfer(m_LastAgentTypeID, "m_LastAgentTypeID");
    transfer.Transfer(m_Settings, "m_Settings");
    transfer.Transfer(m_SettingNames, "m_SettingNames");
    // Has to follow both lists, since it inspects their first entries.
    Normalize();
}

MORVA_IMPLEMENT_TRANSFERS(NavMeshProjectSettings)
